/*
 * Turns a list of points into triangles and draws them with one call, filled or as a thin outline.
 * Changing the points, the fill or the closing only marks the triangles stale; triangles()
 * rebuilds them at the next request, from draw or from outside. Texture, colour and transform are
 * applied in draw each time, so changing them needs no rebuild.
 */
#include "PolygonNode.h"

#include "Renderer.h"
#include "Triangulator.h"

#include <cmath>

namespace engine {

PolygonNodePtr PolygonNode::create(std::vector<QPointF> points, TexturePtr texture, Color4B color, bool fill, bool close)
{
    return std::make_shared<PolygonNode>(std::move(points), std::move(texture), color, fill, close);
}

PolygonNode::PolygonNode(std::vector<QPointF> points, TexturePtr texture, Color4B color, bool fill, bool close)
    : m_points(std::move(points)), m_fillColor(color), m_fill(fill), m_close(close)
{
    setTexture(std::move(texture));
}

void PolygonNode::setPoints(std::vector<QPointF> points)
{
    m_points = std::move(points);
    m_dirty = true;
}

void PolygonNode::setTexture(TexturePtr texture)
{
    // Texture coordinates run outside 0 to 1, so the texture must repeat. The setting is made on
    // the texture object, not on this node.
    m_texture = std::move(texture);
    if (m_texture)
        m_texture->setRepeated(true);
}

void PolygonNode::setFilled(bool fill)
{
    m_fill = fill;
    m_dirty = true;
}

void PolygonNode::setClosed(bool close)
{
    m_close = close;
    m_dirty = true;
}

const std::vector<QPointF> &PolygonNode::triangles() const
{
    if (m_dirty)
        rebuild();
    return m_triangles;
}

// A segment of the outline as a rectangle one unit wide about it; a segment of no length has no direction
// and is left out.
void PolygonNode::appendSegment(std::vector<QPointF> &triangles, const QPointF &from, const QPointF &to) const
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // The negated test also turns away a NaN length.
    if (!(length > 1e-9) || !std::isfinite(length))
        return;
    // From (0, 0) to (10, 0), n is (0, 0.5) and the rectangle spans y from -0.5 to 0.5.
    const QPointF n(-d.y() / length * 0.5, d.x() / length * 0.5);
    triangles.insert(triangles.end(), {from + n, from - n, to + n, to + n, from - n, to - n});
}

void PolygonNode::rebuild() const
{
    m_triangles.clear();
    if (m_fill) {
        m_triangles = Triangulator::triangulate(QPolygonF(QList<QPointF>(m_points.begin(), m_points.end())));
    } else if (m_points.size() >= 2) {
        for (size_t i = 0; i + 1 < m_points.size(); ++i)
            appendSegment(m_triangles, m_points[i], m_points[i + 1]);
        // Two points would get the same segment twice, blending it over itself, so closing needs
        // three.
        if (m_close && m_points.size() > 2)
            appendSegment(m_triangles, m_points.back(), m_points.front());
    }
    m_dirty = false;
}

void PolygonNode::draw(Renderer &renderer, const DrawState &state)
{
    const std::vector<QPointF> &shape = triangles();
    if (shape.empty())
        return;
    const Color3B tint = color();
    // Integer steps that round down: a fill alpha of 128 at opacity 128 gives 64, and a channel of
    // 200 under a white tint then becomes 50.
    const unsigned alpha = unsigned(m_fillColor.a) * state.opacity / 255;
    const auto channel = [alpha, &tint](uint8_t value, uint8_t nodeTint) {
        return uint8_t(unsigned(value) * nodeTint / 255 * alpha / 255);
    };
    const Color4B vertexColor{channel(m_fillColor.r, tint.r), channel(m_fillColor.g, tint.g),
                              channel(m_fillColor.b, tint.b), uint8_t(alpha)};
    const double tw = m_texture && m_texture->width() > 0 ? m_texture->width() : 1;
    const double th = m_texture && m_texture->height() > 0 ? m_texture->height() : 1;
    m_vertices.resize(shape.size());
    for (size_t i = 0; i < shape.size(); ++i) {
        // v is negated because y points up and v down: with a texture 64 pixels high, y = -32
        // gives 0.5.
        const QPointF world = state.nodeToWorld.map(shape[i]);
        m_vertices[i] = Vertex{float(world.x()), float(world.y()), float(shape[i].x() / tw), float(-shape[i].y() / th),
                               vertexColor};
    }
    renderer.drawTriangles(m_texture.get(), BlendFunc::premultiplied(), m_vertices.data(), int(m_vertices.size()));
}

} // namespace engine
