/*
 * Turns two poses into the distance, turning angle and side that steering needs. The setters only
 * store a pose and mark it changed, so updateInformations() has to run after them and before the
 * getters are read.
 */
#include "AIOperations.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.1415927f;
constexpr float DegreesPerRadian = 57.295776f;

} // namespace

void AIOperations::setStartPosition(float x, float y, float rotation)
{
    const Pose pose{x, y, rotation};
    m_startChanged = !(pose == m_start);
    m_start = pose;
}

void AIOperations::setEndPosition(float x, float y, float rotation)
{
    const Pose pose{x, y, rotation};
    m_endChanged = !(pose == m_end);
    m_end = pose;
}

float AIOperations::getPythagoras(float a, float b)
{
    return std::sqrt(a * a + b * b);
}

double AIOperations::getSquare(float a, float b)
{
    // Left without a root and widened to double before multiplying, so large floats do not
    // overflow.
    return double(a) * a + double(b) * b;
}

void AIOperations::updateInformations()
{
    if (!m_startChanged && !m_endChanged)
        return;
    m_startChanged = m_endChanged = false;
    m_dx = m_end.x - m_start.x;
    m_dy = m_end.y - m_start.y;
    m_distance = getPythagoras(m_dx, m_dy);
    const float headingX = std::cos(m_start.rotation / 180 * Pi);
    // Item rotation runs clockwise while y points up here, hence the negated angle: 90 degrees
    // gives the heading (0, -1).
    const float headingY = std::sin(m_start.rotation / 180 * -Pi);
    const float along = m_dx * headingX + m_dy * headingY;
    const float lengths = m_distance * getPythagoras(headingX, headingY);
    // Standing on the end: no line to aim along, nothing to turn by. A cosine rounded past 1 is clamped,
    // so acos never gives NaN.
    const float cosine = lengths > 0 ? std::clamp(along / lengths, -1.0f, 1.0f) : 1.0f;
    const bool straight = std::abs(cosine - 1) <= 0.00001f * std::min(std::abs(cosine), 1.0f);
    m_rotationDifference = (straight ? 0 : std::acos(cosine)) * DegreesPerRadian;
    m_differentDirections = lengths > 0 && !(along > 0);
    // Compares the two halves of a cross product: for heading (1, 0) and an end at (0, 1), 0 > 1
    // fails and the result is true.
    m_rotateRight = !(headingY * m_dx > headingX * m_dy);
}
