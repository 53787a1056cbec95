#include "ImageFillLayout.h"

#include <QRectF>
#include <QtMath>

namespace {

// Where the first tile starts so that one tile is centred in a length.
qreal firstTileStart(qreal length, qreal tile)
{
    qreal start = std::fmod((length - tile) / 2, tile);
    if (start > 0)
        start -= tile;
    return start;
}

// How much of `spare` room goes before the picture: none, half or all of it.
qreal leadingShare(qreal spare, Qt::Alignment alignment, Qt::Alignment start, Qt::Alignment end)
{
    if (alignment & start)
        return 0;
    if (alignment & end)
        return spare;
    return spare / 2;
}

} // namespace

void ImageFillLayout::apply(engine::Sprite &sprite, const QSizeF &itemSize, int fillMode, Qt::Alignment alignment)
{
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
        sprite.setTextureRect(shown.translated(-at));
        sprite.setScale(1);
        sprite.setPosition(QPointF(shown.x(), -shown.y()));
        break;
    }
    case PreserveAspectCrop: {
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
        const qreal tileScaleX = fillMode == TileVertically ? sx : 1;
        const qreal tileScaleY = fillMode == TileHorizontally ? sy : 1;
        layOutTiles(sprite, itemSize, QSizeF(picture.width() * tileScaleX, picture.height() * tileScaleY));
        break;
    }
    default:
        sprite.setScaleX(sx);
        sprite.setScaleY(sy);
        break;
    }
}

void ImageFillLayout::layOutTiles(engine::Sprite &sprite, const QSizeF &itemSize, const QSizeF &tileSize)
{
    if (tileSize.isEmpty() || itemSize.isEmpty()) {
        sprite.setDrawable(false);
        return;
    }
    // The sprite itself only spans the item; every visible piece of a tile is a sprite of its own.
    sprite.setDrawable(false);
    sprite.setScale(1);
    sprite.setContentSize(itemSize);
    const QSizeF picture(sprite.texture()->size());
    const qreal toPictureX = picture.width() / tileSize.width();
    const qreal toPictureY = picture.height() / tileSize.height();
    const QRectF item(QPointF(), itemSize);
    for (qreal y = firstTileStart(itemSize.height(), tileSize.height()); y < itemSize.height(); y += tileSize.height()) {
        for (qreal x = firstTileStart(itemSize.width(), tileSize.width()); x < itemSize.width(); x += tileSize.width()) {
            const QRectF tile(QPointF(x, y), tileSize);
            const QRectF shown = tile.intersected(item);
            if (shown.isEmpty())
                continue;
            const QRectF inPicture((shown.x() - x) * toPictureX, (shown.y() - y) * toPictureY,
                                   shown.width() * toPictureX, shown.height() * toPictureY);
            engine::SpritePtr piece = engine::Sprite::create(sprite.texture(), inPicture);
            piece->setScaleX(1 / toPictureX);
            piece->setScaleY(1 / toPictureY);
            piece->setAnchorPoint(QPointF(0, 1));
            // The parent's local origin is the item's bottom-left corner.
            piece->setPosition(QPointF(shown.x(), itemSize.height() - shown.y()));
            sprite.addChild(piece, 0, tileTag);
        }
    }
    copyLookToTiles(sprite);
}

void ImageFillLayout::copyLookToTiles(engine::Sprite &sprite)
{
    for (const engine::NodePtr &child : sprite.children()) {
        auto *tile = child->tag() == tileTag ? dynamic_cast<engine::Sprite *>(child.get()) : nullptr;
        if (!tile)
            continue;
        tile->setFlipX(sprite.isFlipX());
        tile->setFlipY(sprite.isFlipY());
        tile->setBlendFunc(sprite.blendFunc());
    }
}

void ImageFillLayout::removeTiles(engine::Sprite &sprite)
{
    while (sprite.childByTag(tileTag))
        sprite.removeChildByTag(tileTag);
}
