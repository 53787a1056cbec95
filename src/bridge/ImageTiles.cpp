/*
 * Draws a picture repeated over an item, making quads only for tiles that meet the visible area.
 * The constructor fixes where the tile grid starts; draw() then maps the renderer's visible
 * rectangle back into the item, has forEachPiece() cut the tiles found there at the item's edges,
 * and turns each piece into a quad in world coordinates. Pieces are measured with y down from the
 * item's top and node coordinates with y up from its bottom, so visibleArea() and quadOf() both
 * flip y.
 */
#include "ImageTiles.h"

#include "engine/Renderer.h"

#include <QtGlobal>
#include <cmath>

namespace {

// Where the first tile starts along a length: one tile starts at the leading edge, ends at the trailing
// one, or sits in the middle, at whole pixels as Qt Quick places it.
qreal firstTileStart(qreal length, qreal tile, Qt::Alignment alignment, Qt::Alignment leading, Qt::Alignment trailing)
{
    qreal aligned = std::ceil((length - tile) / 2);
    if (alignment & leading)
        aligned = 0;
    else if (alignment & trailing)
        aligned = std::ceil(length - tile);
    // Steps back by whole tiles to a start above -tile and at most 0, so the first tile covers the
    // leading edge: a tile of 30 centred in 100 gives 35, then 5, then -25.
    qreal start = std::fmod(aligned, tile);
    if (start > 0)
        start -= tile;
    return start;
}

// The tiles of a row or column that meet [from, to), counted from the one starting at `first`.
struct TileRange
{
    qint64 begin = 0;
    // One past the last tile; equal values mean no tiles.
    qint64 end = 0;
};

TileRange tilesMeeting(qreal from, qreal to, qreal first, qreal tile)
{
    // Written as a negation so that NaN also gives an empty range.
    if (!(to > from))
        return {};
    // With tiles of 30 from -25, the span 0 to 100 gives begin 0 and end 5: the tiles at -25, 5,
    // 35, 65 and 95.
    const qreal begin = std::floor((from - first) / tile);
    const qreal end = std::ceil((to - first) / tile);
    // A span too long for an integer count holds far more than the limit anyway.
    constexpr qreal most = qreal(1) * (qint64(1) << 52);
    // Bounded before the conversion, because casting a floating-point value that does not fit the
    // integer type is undefined.
    return {qint64(qBound(-most, begin, most)), qint64(qBound(-most, end, most))};
}

} // namespace

ImageTiles::ImageTiles(const engine::TexturePtr &texture, const QSizeF &itemSize, const QSizeF &tileSize,
                       Qt::Alignment alignment)
    : m_texture(texture)
    , m_tileSize(tileSize)
    , m_firstTile(firstTileStart(itemSize.width(), tileSize.width(), alignment, Qt::AlignLeft, Qt::AlignRight),
                  firstTileStart(itemSize.height(), tileSize.height(), alignment, Qt::AlignTop, Qt::AlignBottom))
{
    setContentSize(itemSize);
}

std::vector<ImageTiles::Piece> ImageTiles::pieces(const QRectF &area) const
{
    std::vector<Piece> found;
    forEachPiece(area, [&found](const Piece &piece) { found.push_back(piece); });
    return found;
}

bool ImageTiles::forEachPiece(const QRectF &area, const std::function<void(const Piece &)> &take) const
{
    const QRectF item(QPointF(), contentSize());
    const QRectF wanted = area.intersected(item);
    // Nothing to draw counts as complete. The size checks also keep the divisions below from
    // dividing by zero.
    if (wanted.isEmpty() || m_tileSize.isEmpty() || !m_texture || m_texture->size().isEmpty())
        return true;
    // Picture pixels per item unit: a picture 60 wide on tiles of 30 gives 2, so a piece that
    // starts 25 into its tile reads from pixel 50.
    const qreal toPictureX = m_texture->width() / m_tileSize.width();
    const qreal toPictureY = m_texture->height() / m_tileSize.height();
    const TileRange columns = tilesMeeting(wanted.left(), wanted.right(), m_firstTile.x(), m_tileSize.width());
    const TileRange rows = tilesMeeting(wanted.top(), wanted.bottom(), m_firstTile.y(), m_tileSize.height());
    int taken = 0;
    for (qint64 row = rows.begin; row < rows.end; ++row) {
        const qreal y = m_firstTile.y() + qreal(row) * m_tileSize.height();
        for (qint64 column = columns.begin; column < columns.end; ++column) {
            const qreal x = m_firstTile.x() + qreal(column) * m_tileSize.width();
            // Cut at the item's edges, not at the visible area's, so a tile partly off screen is
            // still passed on whole.
            const QRectF shown = QRectF(QPointF(x, y), m_tileSize).intersected(item);
            if (shown.isEmpty())
                continue;
            // Tested before taking a piece, so exactly the limit still counts as complete; false
            // means at least one more was left.
            if (taken == maxTilesPerFrame)
                return false;
            take({shown, QRectF((shown.x() - x) * toPictureX, (shown.y() - y) * toPictureY,
                                shown.width() * toPictureX, shown.height() * toPictureY)});
            ++taken;
        }
    }
    return true;
}

// The part of the item (y down) that the renderer can reach; all of it when the node's transform
// cannot be turned back (a scale of zero draws nothing anyway).
QRectF ImageTiles::visibleArea(const engine::Renderer &renderer, const QTransform &nodeToWorld) const
{
    bool invertible = false;
    const QTransform worldToNode = nodeToWorld.inverted(&invertible);
    if (!invertible)
        return {};
    const QRectF inNode = worldToNode.mapRect(renderer.visibleRect());
    const qreal height = contentSize().height();
    // In an item 100 high, node heights 20 to 50 become the 30 units that start 50 below the top.
    return QRectF(inNode.left(), height - inNode.bottom(), inNode.width(), inNode.height());
}

engine::Quad ImageTiles::quadOf(const Piece &piece, const QTransform &nodeToWorld, uint8_t opacity) const
{
    const qreal height = contentSize().height();
    const qreal left = piece.inItem.left();
    const qreal right = piece.inItem.right();
    const qreal bottom = height - piece.inItem.bottom();
    const qreal top = height - piece.inItem.top();
    float uLeft = float(piece.inPicture.left() / m_texture->width());
    float uRight = float(piece.inPicture.right() / m_texture->width());
    float vTop = float(piece.inPicture.top() / m_texture->height());
    float vBottom = float(piece.inPicture.bottom() / m_texture->height());
    if (m_flipX)
        std::swap(uLeft, uRight);
    if (m_flipY)
        std::swap(vTop, vBottom);
    // Opacity scales the colour channels along with alpha, as in premultiplied colours.
    const engine::Color4B color{opacity, opacity, opacity, opacity};
    // The three arrays share one corner order: bottom left, bottom right, top left, top right.
    const QPointF corners[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    const float us[4] = {uLeft, uRight, uLeft, uRight};
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    engine::Quad quad;
    for (int i = 0; i < 4; ++i) {
        const QPointF world = nodeToWorld.map(corners[i]);
        quad.corners[size_t(i)] = engine::Vertex{float(world.x()), float(world.y()), us[i], vs[i], color};
    }
    return quad;
}

void ImageTiles::draw(engine::Renderer &renderer, const DrawState &state)
{
    if (!m_texture)
        return;
    // Clearing the member keeps its memory for the next frame.
    m_quads.clear();
    const bool complete = forEachPiece(visibleArea(renderer, state.nodeToWorld), [&](const Piece &piece) {
        m_quads.push_back(quadOf(piece, state.nodeToWorld, state.opacity));
    });
    // Warns once per node; a new layout makes a new node, which may warn again.
    if (!complete && !m_warnedOfLimit) {
        m_warnedOfLimit = true;
        qWarning("Image: a tiled picture needs more than %d tiles on screen; the rest are left out "
                 "(a larger picture repeats with fewer tiles)",
                 maxTilesPerFrame);
    }
    if (!m_quads.empty())
        renderer.drawQuads(m_texture.get(), m_blend, m_quads.data(), int(m_quads.size()));
}
