/*
 * Turns the item's rectangle into a four-cornered Box2D polygon, when createShape() is called and
 * again in geometryChange() as the item moves or changes size.
 */
#include "physics/Box2DBox.h"

#include "physics/Box2DUnits.h"

using Box2DUnits::toMeters;

Box2DBox::Box2DBox(QQuickItem *parent)
    : Box2DFixture(parent)
{
}

// Counterclockwise from the top left, y pointing up: left 2, top -3, w 4 and h 1 give (2, -3), (2,
// -4), (6, -4), (6, -3).
void Box2DBox::corners(b2Vec2 *vertices) const
{
    const float left = toMeters(x());
    const float top = -toMeters(y());
    // A box without a size would have no area; it gets one meter instead.
    const float w = width() != 0.0 ? toMeters(width()) : 1.0f;
    const float h = height() != 0.0 ? toMeters(height()) : 1.0f;
    vertices[0].Set(left, top);
    vertices[1].Set(left, top - h);
    vertices[2].Set(left + w, top - h);
    vertices[3].Set(left + w, top);
}

b2Shape *Box2DBox::createShape()
{
    b2Vec2 vertices[4];
    corners(vertices);
    auto *shape = new b2PolygonShape;
    if (!setPolygon(shape, vertices, 4)) {
        delete shape;
        return nullptr;
    }
    return shape;
}

void Box2DBox::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    Box2DFixture::geometryChange(newGeometry, oldGeometry);
    // A size of zero keeps the present shape instead of falling back to one meter as corners()
    // does.
    if (width() == 0.0 || height() == 0.0)
        return;
    auto *shape = static_cast<b2PolygonShape *>(reshapeableShape());
    if (!shape)
        return;
    b2Vec2 vertices[4];
    corners(vertices);
    if (setPolygon(shape, vertices, 4))
        shapeChanged();
}
