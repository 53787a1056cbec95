/*
 * Builds a circle shape from the radius and the item's position, and applies both again when
 * either changes.
 */
#include "physics/Box2DCircle.h"

#include "physics/Box2DUnits.h"

Box2DCircle::Box2DCircle(QQuickItem *parent)
    : Box2DFixture(parent)
{
}

void Box2DCircle::setRadius(float radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    reshape();
    Q_EMIT radiusChanged();
}

void Box2DCircle::applyGeometry(b2CircleShape *shape) const
{
    shape->m_radius = Box2DUnits::toMeters(m_radius);
    shape->m_p = Box2DUnits::toMeters(position());
}

b2Shape *Box2DCircle::createShape()
{
    auto *shape = new b2CircleShape;
    applyGeometry(shape);
    return shape;
}

void Box2DCircle::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    Box2DFixture::geometryChange(newGeometry, oldGeometry);
    // Width and height play no part in the circle, so a mere resize is ignored.
    if (newGeometry.topLeft() != oldGeometry.topLeft())
        reshape();
}

void Box2DCircle::reshape()
{
    // Null means there is no shape to change now; createShape() reads the current values anyway.
    if (auto *shape = static_cast<b2CircleShape *>(reshapeableShape())) {
        applyGeometry(shape);
        shapeChanged();
    }
}
