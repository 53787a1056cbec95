/*
 * Translates Box2D's debug-drawing callbacks into QPainter calls. After draw starts a pass, Box2D
 * calls the Draw methods, which convert positions and lengths to pixels and paint at once. They
 * change the painter's pen and brush without restoring them, so a caller that needs its own must
 * save them.
 */
#include "physics/DebugDraw.h"

#include "physics/Box2DUnits.h"
#include "physics/Box2DWorld.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>

namespace {

// Channels are cut off, not rounded: 0.5 becomes 127. Box2D's alpha is ignored and shapes are
// painted opaque.
QColor toColor(const b2Color &color)
{
    return QColor(int(color.r * 255), int(color.g * 255), int(color.b * 255), 255);
}

QPolygonF toPolygon(const b2Vec2 *vertices, int count)
{
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon.append(Box2DUnits::toPixels(vertices[i]));
    return polygon;
}

// The radius is a length, so it is only scaled: at 32 pixels per meter, 0.5 m gives r = 16 and a
// 32 by 32 square.
QRectF circleBounds(const b2Vec2 &center, float radius)
{
    const qreal r = qreal(radius) * Box2DUnits::kPixelsPerMeter;
    const QPointF c = Box2DUnits::toPixels(center);
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

} // namespace

// The b2World is fetched once and not owned, so it must outlive this object. It is null for a null
// world or one whose b2World is not created yet; draw then does nothing.
DebugDraw::DebugDraw(QPainter *painter, Box2DWorld *world)
    : m_painter(painter)
    , m_world(world ? world->world() : nullptr)
{
    SetFlags(e_shapeBit | e_jointBit | e_aabbBit | e_pairBit | e_centerOfMassBit);
}

void DebugDraw::draw()
{
    if (!m_world)
        return;
    m_world->SetDebugDraw(this);
    m_world->DebugDraw();
    // Leaves the world no pointer to this object, which may be gone before the next pass.
    m_world->SetDebugDraw(nullptr);
}

void DebugDraw::DrawPolygon(const b2Vec2 *vertices, int32 vertexCount, const b2Color &color)
{
    m_painter->setPen(toColor(color));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolygon(toPolygon(vertices, vertexCount), Qt::OddEvenFill);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2 *vertices, int32 vertexCount, const b2Color &color)
{
    // The pen persists between callbacks, so an outline colour set by an earlier one must be
    // switched off.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(toColor(color));
    m_painter->drawPolygon(toPolygon(vertices, vertexCount), Qt::OddEvenFill);
}

void DebugDraw::DrawCircle(const b2Vec2 &center, float radius, const b2Color &color)
{
    m_painter->setPen(toColor(color));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(circleBounds(center, radius));
}

// The unnamed axis is not drawn, so a circle's rotation does not show.
void DebugDraw::DrawSolidCircle(const b2Vec2 &center, float radius, const b2Vec2 &, const b2Color &color)
{
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(toColor(color));
    m_painter->drawEllipse(circleBounds(center, radius));
}

void DebugDraw::DrawSegment(const b2Vec2 &p1, const b2Vec2 &p2, const b2Color &color)
{
    m_painter->setPen(toColor(color));
    m_painter->drawLine(Box2DUnits::toPixels(p1), Box2DUnits::toPixels(p2));
}

// Box2D asks for this at each body's centre of mass; the empty body leaves no mark there.
void DebugDraw::DrawTransform(const b2Transform &)
{
}

// `size` is already in pixels.
void DebugDraw::DrawPoint(const b2Vec2 &p, float size, const b2Color &color)
{
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(toColor(color));
    // Half the size, but at least 1 so that small points stay visible: size 5 gives 2.5, size 1
    // gives 1.
    const qreal radius = qMax(qreal(1), qreal(size) / 2);
    m_painter->drawEllipse(Box2DUnits::toPixels(p), radius, radius);
}
