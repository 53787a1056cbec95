#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "Quad.h"
#include "Texture.h"

#include <QPointF>
#include <vector>

namespace engine {

class PolygonNode;
using PolygonNodePtr = std::shared_ptr<PolygonNode>;

// A polygon in the node's own space (y up). Filled, it is cut into triangles (any simple outline, convex
// or not); otherwise its outline is drawn one unit wide, closed back to the first point when `close` is
// set. A texture tiles across the fill at its own pixel size, its top row at the node's y = 0 and going
// down (the texture repeats). The colour (premultiplied on drawing) tints it and its alpha fades it,
// together with the node's displayed opacity.
class PolygonNode : public Node
{
public:
    static PolygonNodePtr create(std::vector<QPointF> points, TexturePtr texture, Color4B color, bool fill, bool close);
    PolygonNode(std::vector<QPointF> points, TexturePtr texture, Color4B color, bool fill, bool close);

    const std::vector<QPointF> &points() const { return m_points; }
    void setPoints(std::vector<QPointF> points);
    const TexturePtr &texture() const { return m_texture; }
    void setTexture(TexturePtr texture);
    Color4B fillColor() const { return m_fillColor; }
    void setFillColor(Color4B color) { m_fillColor = color; }
    bool isFilled() const { return m_fill; }
    void setFilled(bool fill);
    bool isClosed() const { return m_close; }
    void setClosed(bool close);

    // The triangles drawn, three points per triangle, in node space.
    const std::vector<QPointF> &triangles() const;

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void appendSegment(std::vector<QPointF> &triangles, const QPointF &from, const QPointF &to) const;
    void rebuild() const;

    std::vector<QPointF> m_points;
    TexturePtr m_texture;
    Color4B m_fillColor;
    bool m_fill;
    bool m_close;
    mutable std::vector<QPointF> m_triangles;
    mutable bool m_dirty = true;
    std::vector<Vertex> m_vertices; // reused between frames
};

} // namespace engine
