/*
 * Cuts a picture into columns and rows, pairs them into textured quads and draws those over the
 * node's content size. Setters that affect the geometry mark it dirty, and localQuads() rebuilds
 * it on the next request. draw() then works on a copy, moving it to world space and colouring it,
 * so moves and colour changes need no new layout.
 */
#include "NinePatchNode.h"

#include "Renderer.h"

#include <QtMath>

namespace engine {

NinePatchNodePtr NinePatchNode::create()
{
    return std::make_shared<NinePatchNode>();
}

void NinePatchNode::setTexture(const TexturePtr &texture, const QRectF &sourceRect)
{
    m_texture = texture;
    // An empty rectangle becomes the whole texture here, so a texture whose size changes later
    // needs another call. Without a texture the rectangle is kept as given and rebuild() yields no
    // quads.
    m_sourceRect = sourceRect.isEmpty() && texture ? QRectF(QPointF(), QSizeF(texture->size())) : sourceRect;
    m_dirty = true;
}

void NinePatchNode::setBorders(const QMarginsF &borders)
{
    if (borders == m_borders)
        return;
    m_borders = borders;
    m_dirty = true;
}

void NinePatchNode::setTileModes(TileMode horizontal, TileMode vertical)
{
    if (horizontal == m_horizontalMode && vertical == m_verticalMode)
        return;
    m_horizontalMode = horizontal;
    m_verticalMode = vertical;
    m_dirty = true;
}

void NinePatchNode::setMirrored(bool horizontally, bool vertically)
{
    if (horizontally == m_mirrorHorizontally && vertically == m_mirrorVertically)
        return;
    m_mirrorHorizontally = horizontally;
    m_mirrorVertically = vertically;
    m_dirty = true;
}

void NinePatchNode::setContentSize(const QSizeF &size)
{
    // The comparison must come before the base call, which overwrites the old size.
    if (size != contentSize())
        m_dirty = true;
    Node::setContentSize(size);
}

// Works on one axis at a time, in order from the leading edge. With length 100, source length 50
// and borders of 10, the middle covers 10 to 90 and shows source 10 to 40. Negative borders count
// as 0, and a border of 0 adds no span.
std::vector<NinePatchNode::Span> NinePatchNode::layOut(qreal length, qreal sourceLength, qreal borderStart,
                                                       qreal borderEnd, TileMode mode)
{
    std::vector<Span> spans;
    const qreal start = qMax<qreal>(0, borderStart);
    const qreal end = qMax<qreal>(0, borderEnd);
    if (start > 0)
        spans.push_back({0, start, 0, start});
    const qreal middle = length - start - end;
    const qreal sourceMiddle = sourceLength - start - end;
    // Skips the middle when the borders use up the length or the picture, which also keeps the
    // divisions below away from zero.
    if (middle > 0 && sourceMiddle > 0) {
        const qreal sourceEnd = sourceLength - end;
        if (mode == TileMode::Stretch) {
            spans.push_back({start, start + middle, start, sourceEnd});
        } else {
            // Both start a copy at the middle's leading edge: repeating cuts the last copy, rounding
            // squeezes the copies so that the last one ends at the trailing edge.
            const int copies = qMax(1, qCeil(middle / sourceMiddle));
            // For a middle of 80 and a source middle of 30, both modes make 3 copies: repeating
            // steps by 30, rounding by about 26.67.
            const qreal step = mode == TileMode::Round ? middle / copies : sourceMiddle;
            for (int i = 0; i < copies; ++i) {
                const qreal from = start + i * step;
                const qreal to = qMin(from + step, start + middle);
                // The source span shrinks in proportion to a cut copy, so its scale holds: the
                // last repeated copy runs from 70 to 90 and shows source 10 to 30.
                spans.push_back({from, to, start, start + sourceMiddle * (to - from) / step});
            }
        }
    }
    if (end > 0)
        spans.push_back({length - end, length, sourceLength - end, sourceLength});
    return spans;
}

const std::vector<Quad> &NinePatchNode::localQuads()
{
    if (m_dirty)
        rebuild();
    return m_quads;
}

void NinePatchNode::rebuild()
{
    // Cleared before the early return, so a node with nothing to show keeps its empty list until a
    // setter marks it dirty again.
    m_dirty = false;
    m_quads.clear();
    if (!m_texture || m_texture->width() <= 0 || m_texture->height() <= 0 || m_sourceRect.isEmpty())
        return;
    const QSizeF size = contentSize();
    const std::vector<Span> columns = layOut(size.width(), m_sourceRect.width(), m_borders.left(), m_borders.right(),
                                             m_horizontalMode);
    const std::vector<Span> rows = layOut(size.height(), m_sourceRect.height(), m_borders.top(), m_borders.bottom(),
                                          m_verticalMode);
    const qreal textureWidth = m_texture->width();
    const qreal textureHeight = m_texture->height();
    // A mirrored picture keeps the layout; each piece shows the mirrored picture's span.
    const auto u = [&](qreal x) {
        // Converts picture pixels to a fraction of the texture's width. Mirrored, x = 10 in a
        // picture 50 wide reads from 40.
        return float((m_sourceRect.left() + (m_mirrorHorizontally ? m_sourceRect.width() - x : x)) / textureWidth);
    };
    const auto v = [&](qreal y) {
        return float((m_sourceRect.top() + (m_mirrorVertically ? m_sourceRect.height() - y : y)) / textureHeight);
    };
    m_quads.reserve(columns.size() * rows.size());
    for (const Span &row : rows) {
        // Rows are measured down from the top while the node's y points up: in a height of 100, a
        // row from 0 to 10 lies between y = 100 and y = 90.
        const float top = float(size.height() - row.start);
        const float bottom = float(size.height() - row.end);
        for (const Span &column : columns) {
            const float left = float(column.start);
            const float right = float(column.end);
            Quad quad;
            // Corners go bottom-left, bottom-right, top-left, top-right. The bottom ones take the
            // row's source end because source rows also count downwards; the colour is left for
            // draw().
            quad.corners[0] = Vertex{left, bottom, u(column.sourceStart), v(row.sourceEnd), {}};
            quad.corners[1] = Vertex{right, bottom, u(column.sourceEnd), v(row.sourceEnd), {}};
            quad.corners[2] = Vertex{left, top, u(column.sourceStart), v(row.sourceStart), {}};
            quad.corners[3] = Vertex{right, top, u(column.sourceEnd), v(row.sourceStart), {}};
            m_quads.push_back(quad);
        }
    }
}

void NinePatchNode::draw(Renderer &renderer, const DrawState &state)
{
    const std::vector<Quad> &quads = localQuads();
    if (quads.empty())
        return;
    const Color3B tint = color();
    const uint8_t opacity = state.opacity;
    // Colour is scaled by opacity to suit the default premultiplied blending: a channel of 200 at
    // opacity 128 becomes 100.
    const auto premultiply = [opacity](uint8_t channel) { return uint8_t(channel * opacity / 255); };
    const Color4B vertexColor{premultiply(tint.r), premultiply(tint.g), premultiply(tint.b), opacity};
    // The cached quads must stay in node space for later draws, so the mapping changes this copy,
    // a member whose storage can be reused.
    m_drawn = quads;
    for (Quad &quad : m_drawn) {
        for (Vertex &vertex : quad.corners) {
            const QPointF world = state.nodeToWorld.map(QPointF(vertex.x, vertex.y));
            vertex.x = float(world.x());
            vertex.y = float(world.y());
            vertex.color = vertexColor;
        }
    }
    // Quads exist only if rebuild() found a texture, so the pointer is not null here.
    renderer.drawQuads(m_texture.get(), m_blend, m_drawn.data(), int(m_drawn.size()));
}

} // namespace engine
