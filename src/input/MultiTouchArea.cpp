/*
 * Turns touches, or a real mouse acting as one finger, into presses, clicks, drags, pinches and
 * swipes, and moves the target accordingly. followTouches() and followMouse() fill m_touchList and
 * call updatePinch(), which presses, moves or finishes the gesture. A press records the start
 * points; the gesture runs only after a point passes the drag threshold, when startRunning()
 * captures the target's state. Later moves are worked out from that state. Once a touch has begun,
 * m_realTouchSeen keeps the mouse from driving gestures.
 */
#include "MultiTouchArea.h"

#include "MultiTouch.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTouchEvent>
#include <cmath>
#include <memory>

namespace {

// An event that QML may look at but never takes over: it is deleted when its delivery ends, and a
// reference kept by a handler then reads as null.
std::unique_ptr<MultiTouchEvent> makeEvent(const MultiTouchEvent::Values &values)
{
    // The unique_ptr is the sole owner; CppOwnership keeps the QML engine from collecting the
    // event as well.
    auto event = std::make_unique<MultiTouchEvent>(values);
    QQmlEngine::setObjectOwnership(event.get(), QQmlEngine::CppOwnership);
    return event;
}

qreal lineAngle(const QPointF &from, const QPointF &to)
{
    return QLineF(from, to).angle();
}

// Keeps a turn across the 180 degree seam small: going from 179 to -179 gives a step of 358, which
// becomes -2. One correction is enough because moveGesture() keeps both angles between -180 and
// 180.
qreal wrappedAngleStep(qreal step)
{
    if (step > 180)
        return step - 360;
    if (step < -180)
        return step + 360;
    return step;
}

} // namespace

MultiTouchArea::MultiTouchArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptTouchEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

MultiTouchArea::~MultiTouchArea() = default;

// Created on first use and owned by the area as its child. startRunning() calls this, so the apply
// functions can use m_settings without a null check.
MultiTouch *MultiTouchArea::multiTouch()
{
    if (!m_settings)
        m_settings = new MultiTouch(this);
    return m_settings;
}

void MultiTouchArea::setSwipeDistance(qreal distance)
{
    if (m_swipeDistance == distance)
        return;
    m_swipeDistance = distance;
    Q_EMIT swipeDistanceChanged();
}

bool MultiTouchArea::isRealMouse(const QMouseEvent *event)
{
    // Qt 6 marks no touch point as primary: the mouse that copies the first finger is told apart by its
    // source (made from a touch, by Qt or by the engine's bridge) and by its device.
    if (event->source() != Qt::MouseEventNotSynthesized)
        return false;
    const QPointingDevice *device = event->pointingDevice();
    // An event without a device counts as a mouse.
    return !device || device->type() != QInputDevice::DeviceType::TouchScreen;
}

void MultiTouchArea::touchEvent(QTouchEvent *event)
{
    if (!takesInput()) {
        // The base class ignores the event, which lets it go on to items underneath.
        QQuickItem::touchEvent(event);
        return;
    }
    event->accept();
    switch (event->type()) {
    case QEvent::TouchBegin:
        m_realTouchSeen = true;
        m_touchSequenceActive = true;
        // A sequence that opens with several fingers is not a swipe.
        m_swipeStarted = event->pointCount() == 1;
        if (m_swipeStarted)
            m_swipeStartPoint = event->point(0).position();
        followTouches(event);
        break;
    case QEvent::TouchUpdate:
        followTouches(event);
        break;
    case QEvent::TouchEnd: {
        // Read before endTouchSequence() clears the flag: a sequence already cancelled, for
        // example by lost focus, must not end in a swipe. The gesture's closing signals come
        // before the swipe's.
        const bool wasActive = m_touchSequenceActive;
        endTouchSequence(Ending::Lifted);
        if (wasActive && m_swipeStarted && event->pointCount() > 0)
            recognizeSwipe(event->point(0).position());
        m_swipeStarted = false;
        break;
    }
    case QEvent::TouchCancel:
        endTouchSequence(Ending::Cancelled);
        break;
    default:
        break;
    }
}

void MultiTouchArea::followTouches(const QTouchEvent *event)
{
    for (const QEventPoint &point : event->points()) {
        if (point.state() == QEventPoint::State::Pressed)
            m_pressedIds.insert(point.id());
    }
    if (!m_touchSequenceActive)
        return;
    // Touches that were never seen beginning are noise, not fingers.
    m_touchList.clear();
    for (const QEventPoint &point : event->points()) {
        // A lifted finger leaves the list, so updatePinch() sees only those still down and a pinch
        // goes on with one finger.
        if (point.state() == QEventPoint::State::Released) {
            m_pressedIds.remove(point.id());
            continue;
        }
        if (m_pressedIds.contains(point.id()))
            m_touchList.append({point.id(), point.state(), point.scenePosition(), point.position()});
    }
    updatePinch();
}

void MultiTouchArea::endTouchSequence(Ending ending)
{
    // Makes a second ending harmless: a lift after a cancel finds the flag cleared and emits
    // nothing. The flag is cleared before updatePinch(), whose signals run handlers that may cause
    // another ending.
    if (!m_touchSequenceActive)
        return;
    m_touchSequenceActive = false;
    m_touchList.clear();
    m_pressedIds.clear();
    updatePinch(ending);
}

void MultiTouchArea::touchUngrabEvent()
{
    // The touches now belong to another item, so neither a swipe nor a click may follow. After a
    // normal lift the sequence is already closed and the call below returns at once.
    m_swipeStarted = false;
    endTouchSequence(Ending::Cancelled);
}

void MultiTouchArea::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        // Without this, a window the item has left could still cancel its gestures.
        disconnect(m_windowActiveConnection);
        if (value.window)
            m_windowActiveConnection = connect(value.window, &QWindow::activeChanged, this,
                                               &MultiTouchArea::windowActiveChanged);
    }
    QQuickItem::itemChange(change, value);
}

// A window that loses the focus may never see the fingers lift.
void MultiTouchArea::windowActiveChanged()
{
    // The signal also comes when the window gains the focus, which ends nothing.
    if (window() && window()->isActive())
        return;
    m_swipeStarted = false;
    endTouchSequence(Ending::Cancelled);
}

void MultiTouchArea::recognizeSwipe(const QPointF &endPoint)
{
    // The distance itself is not enough: with 50, a path of exactly 50 is no swipe.
    if (QLineF(m_swipeStartPoint, endPoint).length() <= m_swipeDistance)
        return;
    // Qt's angles turn counter-clockwise; a swipe's turn clockwise, as y points down.
    qreal angle = lineAngle(m_swipeStartPoint, endPoint);
    // Zero is left out so that straight right stays 0 and does not become 360. A finger moving
    // straight down has a Qt angle of 270, which becomes 90.
    if (angle != 0)
        angle = 360 - angle;
    // Each direction owns the 90 degrees around its axis. Right lies across zero and needs two
    // comparisons; a border angle goes to the next direction clockwise, so 45 is down and 315 is
    // right.
    if (angle >= 315 || angle < 45)
        Q_EMIT swipeRight();
    else if (angle < 135)
        Q_EMIT swipeDown();
    else if (angle < 225)
        Q_EMIT swipeLeft();
    else
        Q_EMIT swipeUp();
    Q_EMIT swipe(angle);
}

void MultiTouchArea::mousePressEvent(QMouseEvent *event)
{
    if (!takesInput()) {
        QQuickItem::mousePressEvent(event);
        return;
    }
    m_mouseStolen = false;
    // Until the gesture runs, a parent such as a Flickable may still take the mouse.
    setKeepMouseGrab(false);
    // A mouse event made from a touch is accepted but not followed, or the same finger would be
    // counted twice.
    if (isRealMouse(event) && !m_realTouchSeen && m_touchList.isEmpty()) {
        m_touchSequenceActive = true;
        followMouse(event, QEventPoint::State::Pressed);
    }
    event->accept();
}

void MultiTouchArea::mouseMoveEvent(QMouseEvent *event)
{
    if (isRealMouse(event) && m_touchSequenceActive && !m_realTouchSeen)
        followMouse(event, QEventPoint::State::Updated);
}

void MultiTouchArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseStolen = false;
    // Ungrabbing calls mouseUngrabEvent(), which only drops the keep flag, so the sequence is
    // still open and ends below as lifted.
    if (window() && window()->mouseGrabberItem() == this)
        ungrabMouse();
    if (isRealMouse(event) && m_touchSequenceActive && !m_realTouchSeen) {
        // The button may come up where no move was reported.
        if (!m_touchList.isEmpty() && m_touchList.first().scenePosition != event->scenePosition())
            followMouse(event, QEventPoint::State::Updated);
        endTouchSequence(Ending::Lifted);
    }
    setKeepMouseGrab(false);
}

void MultiTouchArea::mouseUngrabEvent()
{
    setKeepMouseGrab(false);
}

void MultiTouchArea::followMouse(const QMouseEvent *event, QEventPoint::State state)
{
    // The mouse is a single finger with id 0: it can press, click and drag but never pinch.
    m_touchList = {{0, state, event->scenePosition(), event->position()}};
    updatePinch();
}

void MultiTouchArea::updatePinch(Ending ending)
{
    const int count = int(m_touchList.size());
    if (count == 0) {
        finishGesture(ending);
        return;
    }
    const Point &p1 = m_touchList.at(0);
    // With one finger both references name the same point, which makes the distance 0 and the
    // midpoint the finger itself.
    const Point &p2 = count > 1 ? m_touchList.at(1) : p1;
    // Any new press restarts the gesture from the present points, also when a second finger joins.
    // It also lifts a refusal; until then the moves of a refused pinch are ignored.
    if (p1.state == QEventPoint::State::Pressed || p2.state == QEventPoint::State::Pressed)
        pressGesture(p1, p2, count);
    else if (m_gestureActive && !m_gestureRefused)
        moveGesture(p1, p2, count);
}

// Chooses the closing signal. A run that began with two separated fingers ends in pinchFinished,
// even if one was lifted earlier. A one-finger drag, a refused pinch or a cancelled press gives
// released alone, and a press that never ran gives released and then clicked.
void MultiTouchArea::finishGesture(Ending ending)
{
    if (m_gestureActive) {
        MultiTouchEvent::Values values;
        values.center = values.previousCenter = centerInItem();
        values.scale = values.previousScale = m_currentScale;
        values.angle = values.previousAngle = m_currentAngle;
        values.rotation = m_accumulatedRotation;
        values.startCenter = m_startItemCenter;
        values.startPoint1 = mapFromScene(m_startScenePoint1);
        values.startPoint2 = mapFromScene(m_startScenePoint2);
        // m_touchList is already empty here, so the last positions come from the previous points.
        values.point1 = mapFromScene(m_previousScenePoint1);
        values.point2 = mapFromScene(m_previousScenePoint2);
        if (m_gestureRunning && m_startDistance != 0)
            deliver(&MultiTouchArea::pinchFinished, values);
        else if (m_gestureRunning || m_gestureRefused || ending == Ending::Cancelled)
            deliver(&MultiTouchArea::released, values);
        else
            deliver({&MultiTouchArea::released, &MultiTouchArea::clicked}, values);
    }
    // The state is reset after the signals, whose values and choice depend on it, and also when no
    // gesture was active, so no grab stays kept.
    m_mouseStolen = false;
    setKeepMouseGrab(false);
    setKeepTouchGrab(false);
    m_gestureRunning = false;
    m_gestureRefused = false;
    m_startDistance = 0;
    m_gestureActive = false;
    m_dragOffsetApplied = false;
    // m_settings is null if nothing has asked for it yet.
    if (m_settings && m_settings->target())
        m_settings->setActive(false);
}

void MultiTouchArea::pressGesture(const Point &p1, const Point &p2, int count)
{
    // Lets moveGesture() tell which finger stayed when one is lifted.
    m_firstTouchId = p1.id;
    m_startScenePoint1 = p1.scenePosition;
    m_startScenePoint2 = p2.scenePosition;
    m_previousScenePoint1 = p1.scenePosition;
    m_previousScenePoint2 = p2.scenePosition;
    m_currentSceneCenter = (p1.scenePosition + p2.scenePosition) / 2;
    // The threshold has to be passed again from the new start points, so a joining finger does not
    // pinch at once.
    m_gestureRunning = false;
    m_gestureRefused = false;
    m_gestureActive = true;
    // Only a single finger emits pressed. With more, the scale and rotation so far stay until
    // startRunning() resets them.
    if (count != 1)
        return;
    m_currentScale = 1;
    m_accumulatedRotation = 0;
    MultiTouchEvent::Values values;
    values.center = values.previousCenter = p1.itemPosition;
    values.angle = values.previousAngle = m_currentAngle;
    values.startCenter = m_startItemCenter;
    values.startPoint1 = values.point1 = p1.itemPosition;
    values.startPoint2 = values.point2 = p1.itemPosition;
    values.pointCount = 1;
    deliver(&MultiTouchArea::pressed, values);
}

bool MultiTouchArea::movedPastDragThreshold(const Point &p1, const Point &p2) const
{
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    // Measures each axis on its own, not the straight line: with a threshold of 10, a move of (8,
    // 8) is not enough but (11, 0) is. One finger past it is sufficient.
    const auto beyond = [threshold](const QPointF &from, const QPointF &to) {
        return std::abs(to.x() - from.x()) > threshold || std::abs(to.y() - from.y()) > threshold;
    };
    return beyond(m_startScenePoint1, p1.scenePosition) || beyond(m_startScenePoint2, p2.scenePosition);
}

void MultiTouchArea::moveGesture(const Point &p1, const Point &p2, int count)
{
    const QPointF delta = p1.scenePosition - p2.scenePosition;
    const qreal distance = float(std::sqrt(double(delta.x()) * delta.x() + double(delta.y()) * delta.y()));
    QPointF center = (p1.scenePosition + p2.scenePosition) / 2;
    qreal angle = lineAngle(p1.scenePosition, p2.scenePosition);
    if (count == 1) {
        // The finger that stays continues the gesture without a jump.
        const QPointF &previous = p1.id == m_firstTouchId ? m_previousScenePoint1 : m_previousScenePoint2;
        // The centre moves by the finger's own step. With fingers at x 100 and 200 the centre is
        // 150; if the first lifts and the other goes on to 210, the centre becomes 150 + 210 - 200
        // = 160.
        center = m_currentSceneCenter + p1.scenePosition - previous;
        // One finger spans no line, so the angle stays and the rotation step is 0.
        angle = m_currentAngle;
    }
    m_firstTouchId = p1.id;
    // Brings the angle into the range wrappedAngleStep() relies on: 350 becomes -10.
    if (angle > 180)
        angle -= 360;

    // startRunning() takes the present centre, distance and angle as the start, so the way covered
    // up to the threshold does not make the target jump. The first running move then has scale 1
    // and no rotation.
    if (!m_gestureRunning) {
        if (!movedPastDragThreshold(p1, p2) || !startRunning(p1, p2, count, center, distance, angle))
            return;
    }
    // The start distance is the divisor below, and it is 0 when the run began with one finger or
    // with two at the same spot.
    if (m_startDistance <= 0 && count != 1)
        return;

    // A start distance of 100 that grows to 150 gives 1.5. One finger has distance 0 and keeps the
    // last scale, so lifting a finger does not resize the target.
    const qreal scale = distance == 0 ? m_currentScale : distance / m_startDistance;
    // The old angle minus the new one, because Qt's line angles grow counter-clockwise and item
    // rotation grows clockwise. Adding up steps lets the total pass 360 over several turns.
    m_accumulatedRotation += wrappedAngleStep(m_currentAngle - angle);
    MultiTouchEvent::Values values;
    values.center = mapFromScene(center);
    values.startCenter = m_startItemCenter;
    values.previousCenter = mapFromScene(m_currentSceneCenter);
    values.scale = scale;
    values.previousScale = m_currentScale;
    values.angle = angle;
    values.previousAngle = m_currentAngle;
    values.rotation = m_accumulatedRotation;
    values.startPoint1 = mapFromScene(m_startScenePoint1);
    values.startPoint2 = mapFromScene(m_startScenePoint2);
    values.point1 = p1.itemPosition;
    values.point2 = p2.itemPosition;
    values.pointCount = count;
    // Overwritten only now that the old values are in the event as the previous ones.
    m_currentScale = scale;
    m_currentSceneCenter = center;
    m_currentAngle = angle;
    m_previousScenePoint1 = p1.scenePosition;
    m_previousScenePoint2 = p2.scenePosition;

    // Made here instead of in deliver() because the same event also serves the signals that
    // applyToTarget() emits.
    const std::unique_ptr<MultiTouchEvent> event = makeEvent(values);
    if (count > 1)
        Q_EMIT pinchUpdated(event.get());
    applyToTarget(center, event.get());
}

// Asks pinchStarted before taking any grab or touching the target. If a handler does not accept
// the event, the gesture is marked refused and the target stays as it was; a one-finger drag is
// not asked about.
bool MultiTouchArea::startRunning(const Point &p1, const Point &p2, int count, const QPointF &center, qreal distance,
                                  qreal angle)
{
    m_startSceneCenter = m_currentSceneCenter = center;
    m_startItemCenter = mapFromScene(center);
    m_startDistance = distance;
    m_currentScale = 1;
    m_accumulatedRotation = 0;
    m_startAngle = m_currentAngle = angle;
    m_previousScenePoint1 = p1.scenePosition;
    m_previousScenePoint2 = p2.scenePosition;
    if (count > 1) {
        MultiTouchEvent::Values values;
        values.center = values.startCenter = values.previousCenter = m_startItemCenter;
        values.angle = values.previousAngle = angle;
        values.startPoint1 = mapFromScene(m_startScenePoint1);
        values.startPoint2 = mapFromScene(m_startScenePoint2);
        values.point1 = p1.itemPosition;
        values.point2 = p2.itemPosition;
        values.pointCount = count;
        if (!deliver(&MultiTouchArea::pinchStarted, values)) {
            m_gestureRefused = true;
            return false;
        }
    }
    m_gestureRunning = true;
    m_mouseStolen = true;
    if (!m_realTouchSeen && window() && window()->mouseGrabberItem() != this)
        grabMouse();
    // From here on a parent that filters events, such as a Flickable, should leave the gesture
    // alone.
    setKeepMouseGrab(true);
    setKeepTouchGrab(true);
    MultiTouch *settings = multiTouch();
    // These stand in when there is no target, so scale and rotation are still tracked and their
    // signals still come.
    m_startTargetScale = 1;
    m_startTargetRotation = 0;
    if (QQuickItem *target = settings->target()) {
        // A gesture that restarts (a second finger) finds the target already held at the offset.
        const QPointF offset = m_dragOffsetApplied ? QPointF(settings->dragOffsetX(), settings->dragOffsetY())
                                                   : QPointF();
        // applyPosition() adds the offset on each move, so it is taken out of the start. A target
        // from 0 held at 20 by an offset of 20 starts again from 0; starting from 20 would put it
        // at 40.
        m_startTargetPosition = target->position() - offset;
        m_startTargetScale = target->scale();
        m_startTargetRotation = target->rotation();
        settings->setActive(true);
    }
    // The baseline for scaleChanged and rotationChanged: they report only a departure from the
    // values at the start.
    m_appliedScale = m_startTargetScale;
    m_appliedRotation = m_startTargetRotation;
    return true;
}

void MultiTouchArea::applyToTarget(const QPointF &center, MultiTouchEvent *event)
{
    applyScale(m_currentScale, event);
    applyPosition(center, event);
    applyRotation(event);
}

void MultiTouchArea::applyScale(qreal gestureScale, MultiTouchEvent *event)
{
    // Multiplies the scale the target had at the start, not its present one, so moves do not
    // compound. A start of 2 and a gesture of 1.5 give 3, which a maximum of 2.5 cuts to 2.5.
    const qreal scale = qBound(m_settings->minimumScale(), m_startTargetScale * gestureScale, m_settings->maximumScale());
    if (QQuickItem *target = m_settings->target())
        target->setScale(scale);
    // Compares the clamped value, so pinching on beyond a limit emits nothing.
    if (scale == m_appliedScale)
        return;
    m_appliedScale = scale;
    Q_EMIT scaleChanged(event);
}

// An item's position is in its parent's coordinates. Inside a parent scaled by 2, a finger move of
// 10 in the scene is a move of 5 for the target.
QPointF MultiTouchArea::mapToTargetParent(const QPointF &scenePoint) const
{
    const QQuickItem *target = m_settings->target();
    const QQuickItem *parent = target ? target->parentItem() : nullptr;
    return parent ? parent->mapFromScene(scenePoint) : scenePoint;
}

void MultiTouchArea::applyPosition(const QPointF &center, MultiTouchEvent *event)
{
    const MultiTouch &settings = *m_settings;
    if (settings.dragAxis() == MultiTouch::NoDrag)
        return;
    // Subtracting two mapped points cancels the parent's own origin. The way is measured from the
    // start each time, so no error builds up, and a target stopped at a bound rejoins the finger
    // when it comes back.
    const QPointF moved = mapToTargetParent(center) - mapToTargetParent(m_startSceneCenter);
    QQuickItem *target = settings.target();
    // Becomes true if either dragged axis is within its bounds before clamping, so positionChanged
    // falls silent only when no dragged axis is.
    bool withinLimits = false;
    if (settings.dragsX()) {
        const qreal x = moved.x() + m_startTargetPosition.x() + settings.dragOffsetX();
        withinLimits |= x >= settings.minimumX() && x <= settings.maximumX();
        if (target)
            target->setX(qBound(settings.minimumX(), x, settings.maximumX()));
    }
    if (settings.dragsY()) {
        const qreal y = moved.y() + m_startTargetPosition.y() + settings.dragOffsetY();
        withinLimits |= y >= settings.minimumY() && y <= settings.maximumY();
        if (target)
            target->setY(qBound(settings.minimumY(), y, settings.maximumY()));
    }
    // Tells a restart in startRunning() that the target's position now includes the offset.
    if (target)
        m_dragOffsetApplied = true;
    if (withinLimits)
        Q_EMIT positionChanged(event);
}

void MultiTouchArea::applyRotation(MultiTouchEvent *event)
{
    const MultiTouch &settings = *m_settings;
    const qreal unclamped = m_accumulatedRotation + m_startTargetRotation;
    qreal rotation = unclamped;
    if (settings.rotationMode() == MultiTouch::NoRotation)
        return;
    if (settings.rotationMode() != MultiTouch::Infinity) {
        // A target that starts outside the limits is not pulled into them: with limits of 0 and
        // 90, one that starts at -10 keeps its rotation throughout the gesture.
        if (m_startTargetRotation < settings.minimumRotation() || m_startTargetRotation > settings.maximumRotation())
            return;
        rotation = qBound(settings.minimumRotation(), unclamped, settings.maximumRotation());
    }
    if (QQuickItem *target = settings.target())
        target->setRotation(rotation);
    // At a limit the clamped value stays the same, and no further signal comes.
    if (rotation == m_appliedRotation)
        return;
    m_appliedRotation = rotation;
    Q_EMIT rotationChanged(event);
}

bool MultiTouchArea::deliver(void (MultiTouchArea::*signal)(MultiTouchEvent *), const MultiTouchEvent::Values &values)
{
    return deliver({signal}, values);
}

bool MultiTouchArea::deliver(std::initializer_list<void (MultiTouchArea::*)(MultiTouchEvent *)> emitted,
                             const MultiTouchEvent::Values &values)
{
    // The listed signals share one event, in list order, so what a released handler sets on it is
    // there for clicked. The result is read after the last handler and before the event is
    // deleted; pinchStarted is the one whose result is used.
    const std::unique_ptr<MultiTouchEvent> event = makeEvent(values);
    for (auto signal : emitted)
        Q_EMIT(this->*signal)(event.get());
    return event->accepted();
}
