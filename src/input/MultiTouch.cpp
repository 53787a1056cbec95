/*
 * The setters store a value and signal only when it differs from the old one. The two drag offsets
 * do more: while a gesture is active, changing one also moves the target at once.
 */
#include "MultiTouch.h"

namespace {

// The signal comes in as a member pointer, so one template serves the plain settings. The member
// is written before the signal, so a handler reads the new value, and one that sets the same value
// again stops at the comparison.
template<typename T, typename Signal>
void assign(MultiTouch *settings, T &member, T value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT(settings->*changed)();
}

} // namespace

MultiTouch::MultiTouch(QObject *parent)
    : QObject(parent)
{
}

void MultiTouch::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT targetChanged();
}

void MultiTouch::setMinimumScale(qreal scale) { assign(this, m_minimumScale, scale, &MultiTouch::minimumScaleChanged); }
void MultiTouch::setMaximumScale(qreal scale) { assign(this, m_maximumScale, scale, &MultiTouch::maximumScaleChanged); }
void MultiTouch::setMinimumRotation(qreal rotation)
{
    assign(this, m_minimumRotation, rotation, &MultiTouch::minimumRotationChanged);
}
void MultiTouch::setMaximumRotation(qreal rotation)
{
    assign(this, m_maximumRotation, rotation, &MultiTouch::maximumRotationChanged);
}
void MultiTouch::setRotationMode(RotationMode mode) { assign(this, m_rotationMode, mode, &MultiTouch::rotationModeChanged); }
void MultiTouch::setDragAxis(Axis axis) { assign(this, m_dragAxis, axis, &MultiTouch::dragAxisChanged); }
void MultiTouch::setMinimumX(qreal x) { assign(this, m_minimumX, x, &MultiTouch::minimumXChanged); }
void MultiTouch::setMaximumX(qreal x) { assign(this, m_maximumX, x, &MultiTouch::maximumXChanged); }
void MultiTouch::setMinimumY(qreal y) { assign(this, m_minimumY, y, &MultiTouch::minimumYChanged); }
void MultiTouch::setMaximumY(qreal y) { assign(this, m_maximumY, y, &MultiTouch::maximumYChanged); }

void MultiTouch::setDragOffsetX(qreal offset)
{
    if (m_dragOffsetX == offset)
        return;
    // Moves by the difference, so it must run before the old offset is overwritten: going from 10
    // to 25 shifts the target by 15.
    moveTargetWithOffset(offset - m_dragOffsetX, 0);
    m_dragOffsetX = offset;
    Q_EMIT dragOffsetChanged();
}

void MultiTouch::setDragOffsetY(qreal offset)
{
    if (m_dragOffsetY == offset)
        return;
    moveTargetWithOffset(0, offset - m_dragOffsetY);
    m_dragOffsetY = offset;
    Q_EMIT dragOffsetChanged();
}

void MultiTouch::moveTargetWithOffset(qreal dx, qreal dy)
{
    // With no gesture active the offset is only stored, and takes effect when a drag next places
    // the target.
    if (m_active && m_target)
        m_target->setPosition(m_target->position() + QPointF(dx, dy));
}

void MultiTouch::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}
