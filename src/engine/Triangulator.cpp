/*
 * Turns an outline into a flat list of triangle corners. The outline is first cleaned and made
 * counter-clockwise, because the corner and containment tests depend on the sign of a cross
 * product. Ears are then cut off one at a time until three corners remain or no ear is found, and
 * a fan covers the rest.
 */
#include "Triangulator.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double epsilon = 1e-9;

// Twice the signed area of the triangle o, a, b: positive for a left turn with y up, as (0,0),
// (1,0), (0,1) gives 1, and zero when the points are in line.
double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

bool isFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Finite points without repeats, without the closing copy of the first point and without points that lie
// on the straight line through their neighbours.
std::vector<QPointF> outline(const QPolygonF &polygon)
{
    std::vector<QPointF> points;
    for (const QPointF &p : polygon) {
        // qFuzzyCompare is relative and useless near zero, so both sides are shifted by 1.
        if (isFinite(p) && (points.empty() || !qFuzzyCompare(QPointF(points.back() - p).manhattanLength() + 1, 1.0)))
            points.push_back(p);
    }
    while (points.size() > 1 && qFuzzyCompare(QPointF(points.back() - points.front()).manhattanLength() + 1, 1.0))
        points.pop_back();
    // Dropping a point gives its neighbours new neighbours, so the scan restarts until a pass
    // removes nothing. An outline that is all one line ends with fewer than three points and
    // yields no triangles.
    bool removed = true;
    while (removed && points.size() >= 3) {
        removed = false;
        for (size_t i = 0; i < points.size() && points.size() >= 3; ++i) {
            const QPointF &prev = points[(i + points.size() - 1) % points.size()];
            const QPointF &next = points[(i + 1) % points.size()];
            if (std::abs(cross(prev, points[i], next)) <= epsilon) {
                points.erase(points.begin() + long(i));
                removed = true;
                break;
            }
        }
    }
    return points;
}

// Shoelace formula; negative for a clockwise outline with y up.
double signedArea(const std::vector<QPointF> &points)
{
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF &a = points[i];
        const QPointF &b = points[(i + 1) % points.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area / 2;
}

// Needs a counter-clockwise triangle. Points on an edge count as inside, so a corner touching a
// candidate ear blocks it.
bool insideTriangle(const QPointF &p, const QPointF &a, const QPointF &b, const QPointF &c)
{
    return cross(a, b, p) >= -epsilon && cross(b, c, p) >= -epsilon && cross(c, a, p) >= -epsilon;
}

} // namespace

std::vector<QPointF> Triangulator::triangulate(const QPolygonF &polygon)
{
    std::vector<QPointF> points = outline(polygon);
    std::vector<QPointF> triangles;
    if (points.size() < 3)
        return triangles;
    if (signedArea(points) < 0)
        std::reverse(points.begin(), points.end()); // counter-clockwise from here on

    // Clipping removes indices from this list while the points themselves stay in place.
    std::vector<size_t> remaining(points.size());
    for (size_t i = 0; i < remaining.size(); ++i)
        remaining[i] = i;
    // Every clip and the final fan together give two triangles fewer than there are points: a
    // square takes 2 triangles, 6 entries.
    triangles.reserve((points.size() - 2) * 3);

    while (remaining.size() > 3) {
        bool clipped = false;
        const size_t n = remaining.size();
        for (size_t i = 0; i < n; ++i) {
            const QPointF &a = points[remaining[(i + n - 1) % n]];
            const QPointF &b = points[remaining[i]];
            const QPointF &c = points[remaining[(i + 1) % n]];
            if (cross(a, b, c) <= epsilon)
                continue; // a reflex or flat corner is no ear
            // An ear must contain no other remaining corner, or cutting it off would cross the
            // outline.
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                const size_t k = remaining[j];
                if (k != remaining[(i + n - 1) % n] && k != remaining[i] && k != remaining[(i + 1) % n])
                    empty = !insideTriangle(points[k], a, b, c);
            }
            if (!empty)
                continue;
            triangles.insert(triangles.end(), {a, b, c});
            remaining.erase(remaining.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped)
            break;
    }
    // Normally three corners are left and this adds the last triangle.
    for (size_t i = 1; i + 1 < remaining.size(); ++i)
        triangles.insert(triangles.end(), {points[remaining[0]], points[remaining[i]], points[remaining[i + 1]]});
    return triangles;
}

} // namespace engine
