/*
 * Turns an item size, fill mode and alignment into a sprite's scale, position and texture
 * rectangle. Given a usable texture, apply() first undoes what an earlier layout left behind, so
 * the same sprite can be laid out again in another mode. Offsets are worked out downwards from the
 * item's top edge while the sprite's y runs upwards, hence the negated y positions. The tiling
 * modes hide the sprite and leave the drawing to a child node found by its tag.
 */
#include "ImageFillLayout.h"

#include "ImageTiles.h"

#include <QRectF>
#include <QtMath>

namespace {

// How much of `spare` room goes before the picture: none, half or all of it.
qreal leadingShare(qreal spare, Qt::Alignment alignment, Qt::Alignment start, Qt::Alignment end)
{
    // The start flag wins if both are set, and neither means centred. `spare` may be negative,
    // which puts the start before the edge.
    if (alignment & start)
        return 0;
    if (alignment & end)
        return spare;
    return spare / 2;
}

} // namespace

void ImageFillLayout::apply(engine::Sprite &sprite, const QSizeF &itemSize, int fillMode, Qt::Alignment alignment)
{
    // Comes before the early returns, so a sprite without a usable texture keeps no old tiles.
    removeTiles(sprite);
    if (!sprite.texture())
        return;
    const QSizeF picture(sprite.texture()->size());
    if (picture.isEmpty())
        return;
    sprite.setDrawable(true);
    sprite.setPosition(QPointF());
    sprite.setTextureRect(QRectF(QPointF(), picture));
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    const qreal sx = w / picture.width();
    const qreal sy = h / picture.height();
    switch (fillMode) {
    case PreserveAspectFit: {
        // The smaller ratio keeps the whole picture inside: 100x50 in a 200x200 item gets scale 2,
        // and centring its height of 100 puts it at y = -50.
        const qreal scale = qMin(sx, sy);
        sprite.setScale(scale);
        sprite.setPosition(
            QPointF(leadingShare(w - scale * picture.width(), alignment, Qt::AlignLeft, Qt::AlignRight),
                    -leadingShare(h - scale * picture.height(), alignment, Qt::AlignTop, Qt::AlignBottom)));
        break;
    }
    case Pad: {
        // The picture at its own size; the part outside the item is not shown.
        const QPointF at(leadingShare(w - picture.width(), alignment, Qt::AlignLeft, Qt::AlignRight),
                         leadingShare(h - picture.height(), alignment, Qt::AlignTop, Qt::AlignBottom));
        const QRectF shown = QRectF(at, picture).intersected(QRectF(0, 0, w, h));
        if (shown.isEmpty()) {
            sprite.setDrawable(false);
            break;
        }
        // Back from item to picture coordinates: a picture 300 wide, centred in an item 100 wide,
        // starts at -100 and shows its columns 100 to 200.
        sprite.setTextureRect(shown.translated(-at));
        sprite.setScale(1);
        sprite.setPosition(QPointF(shown.x(), -shown.y()));
        break;
    }
    case PreserveAspectCrop: {
        // The larger ratio covers the item: 100x50 in a 100x100 item gets scale 2 and shows a
        // 50x50 part, from x = 25 when centred.
        const qreal scale = qMax(sx, sy);
        const QSizeF shown(w / scale, h / scale);
        sprite.setTextureRect(QRectF(QPointF(leadingShare(picture.width() - shown.width(), alignment, Qt::AlignLeft,
                                                          Qt::AlignRight),
                                             leadingShare(picture.height() - shown.height(), alignment, Qt::AlignTop,
                                                          Qt::AlignBottom)),
                                     shown));
        sprite.setScale(scale);
        break;
    }
    case Tile:
    case TileVertically:
    case TileHorizontally: {
        // The axis that does not repeat is stretched to the item's length.
        const qreal tileScaleX = fillMode == TileVertically ? sx : 1;
        const qreal tileScaleY = fillMode == TileHorizontally ? sy : 1;
        layOutTiles(sprite, itemSize, QSizeF(picture.width() * tileScaleX, picture.height() * tileScaleY), alignment);
        break;
    }
    default:
        sprite.setScaleX(sx);
        sprite.setScaleY(sy);
        break;
    }
}

void ImageFillLayout::layOutTiles(engine::Sprite &sprite, const QSizeF &itemSize, const QSizeF &tileSize,
                                  Qt::Alignment alignment)
{
    // The sprite itself only spans the item; the tiles are one child that draws what is on screen.
    sprite.setDrawable(false);
    if (tileSize.isEmpty() || itemSize.isEmpty())
        return;
    // Tiles are measured in item units, so a scale left by another mode must go.
    sprite.setScale(1);
    sprite.setContentSize(itemSize);
    sprite.addChild(std::make_shared<ImageTiles>(sprite.texture(), itemSize, tileSize, alignment), 0, tileTag);
    copyLookToTiles(sprite);
}

ImageTiles *ImageFillLayout::tilesOf(const engine::Sprite &sprite)
{
    return dynamic_cast<ImageTiles *>(sprite.childByTag(tileTag).get());
}

void ImageFillLayout::copyLookToTiles(engine::Sprite &sprite)
{
    if (ImageTiles *tiles = tilesOf(sprite)) {
        tiles->setFlipX(sprite.isFlipX());
        tiles->setFlipY(sprite.isFlipY());
        tiles->setBlendFunc(sprite.blendFunc());
    }
}

void ImageFillLayout::removeTiles(engine::Sprite &sprite)
{
    sprite.removeChildByTag(tileTag);
}
