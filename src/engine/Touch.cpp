/*
 * Tracks a touch's current and last locations and flips y against the window height for the view
 * variants.
 */
#include "Touch.h"

namespace engine {

Touch::Touch(int id, const QPointF &location, qreal windowHeight)
    : m_id(id), m_location(location), m_previousLocation(location), m_windowHeight(windowHeight)
{
}

QPointF Touch::locationInView() const
{
    // With a height of 600, y 150 becomes 450.
    return {m_location.x(), m_windowHeight - m_location.y()};
}

QPointF Touch::previousLocationInView() const
{
    return {m_previousLocation.x(), m_windowHeight - m_previousLocation.y()};
}

void Touch::moveTo(const QPointF &location)
{
    m_previousLocation = m_location;
    m_location = location;
}

} // namespace engine
