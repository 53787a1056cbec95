#pragma once

#include <box2d/box2d.h>

#include <QPointF>

// Item pixels (y down, clockwise degrees) against Box2D meters (y up,
// counter-clockwise radians). The float expressions are kept exactly as they
// are so that round trips give the same values everywhere in the module.
namespace Box2DUnits {

constexpr float kPixelsPerMeter = 32.0f;

inline float toMeters(qreal pixels)
{
    return float(pixels) / kPixelsPerMeter;
}

inline b2Vec2 toMeters(const QPointF &point)
{
    return b2Vec2(float(point.x()) / kPixelsPerMeter, -float(point.y()) / kPixelsPerMeter);
}

inline QPointF toPixels(const b2Vec2 &vector)
{
    return QPointF(kPixelsPerMeter * vector.x, -kPixelsPerMeter * vector.y);
}

inline float toRadians(float degrees)
{
    return (degrees + degrees) * 3.1415927f / -360.0f;
}

inline float toDegrees(float radians)
{
    return float(double(radians) * -360.0 / 6.2831854820251465);
}

} // namespace Box2DUnits
