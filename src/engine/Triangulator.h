#pragma once

#include <QPointF>
#include <QPolygonF>
#include <vector>

namespace engine {

// Cuts a simple polygon (either winding, convex or not, closed or open) into triangles by ear clipping.
// The result holds three points per triangle; triangles never overlap, so each covered point is covered
// once (which stencil clipping relies on). Repeated points and points on a straight edge are dropped.
// A self-intersecting outline has no ears at some stage: what is left is then fanned from its first point.
class Triangulator
{
public:
    static std::vector<QPointF> triangulate(const QPolygonF &polygon);
};

} // namespace engine
