/*
 * Turns a list of item points into a Box2D polygon, both for a new shape and for one that already
 * exists. createShape() and reshape() share fill(), so both follow the same vertex rules.
 */
#include "physics/Box2DPolygon.h"

#include "physics/Box2DUnits.h"

#include <QDebug>

Box2DPolygon::Box2DPolygon(QQuickItem *parent)
    : Box2DFixture(parent)
{
}

void Box2DPolygon::setVertices(const QVariantList &vertices)
{
    if (m_vertices == vertices)
        return;
    m_vertices = vertices;
    reshape();
    Q_EMIT verticesChanged();
}

bool Box2DPolygon::fill(b2PolygonShape *shape) const
{
    const auto count = int(m_vertices.size());
    // Also guards the fixed array below, which has room for b2_maxPolygonVertices points.
    if (count < 3 || count > b2_maxPolygonVertices) {
        qWarning() << "Polygon: Invalid number of vertices:" << count;
        return false;
    }
    b2Vec2 points[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i)
        points[i] = Box2DUnits::toMeters(position() + m_vertices.at(i).toPointF());
    return setPolygon(shape, points, count);
}

b2Shape *Box2DPolygon::createShape()
{
    auto *shape = new b2PolygonShape;
    if (!fill(shape)) {
        delete shape;
        return nullptr;
    }
    return shape;
}

void Box2DPolygon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    Box2DFixture::geometryChange(newGeometry, oldGeometry);
    // The size plays no part in fill(), so only a move needs new points.
    if (newGeometry.topLeft() != oldGeometry.topLeft())
        reshape();
}

void Box2DPolygon::reshape()
{
    auto *shape = static_cast<b2PolygonShape *>(reshapeableShape());
    // When the new list is refused, shapeChanged() is not called.
    if (shape && fill(shape))
        shapeChanged();
}
