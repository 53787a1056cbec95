/*
 * Turns the positions of an owning entity and a target into two steering outputs, one for turning
 * and one for driving, each -1, 0 or 1; it never moves the entity itself. Updates begin once
 * completion has found an owner, and come from the frame scheduler if the root context offers one,
 * else from a timer. Each update passes both positions to the geometry helper and derives the
 * outputs from its results. A target item takes precedence over a target point, and m_reached
 * remembers that the arrival was already announced.
 */
#include "SteerToPointBehavior.h"

#include "frame/KelvoScheduler.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>

SteerToPointBehavior::SteerToPointBehavior(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_timer.setInterval(m_updateInterval);
    connect(&m_timer, &QTimer::timeout, this, &SteerToPointBehavior::update);
    connect(this, &QQuickItem::enabledChanged, this, &SteerToPointBehavior::enabledHasChanged);
}

SteerToPointBehavior::~SteerToPointBehavior()
{
    stopUpdates();
}

void SteerToPointBehavior::componentComplete()
{
    QQuickItem::componentComplete();
    // The parent item serves as owner unless one was set explicitly.
    if (!m_owningEntity)
        setOwningEntity(parentItem());
    if (!m_owningEntity) {
        qWarning("WARNING: SteerToPointBehavior: no owningEntity was set, but an owner is required for retrieving the "
                 "position! Thus it will not be activated!");
        return;
    }
    QQmlContext *context = qmlContext(this);
    if (context && context->engine()) {
        m_scheduler = qobject_cast<KelvoScheduler *>(
            context->engine()->rootContext()->contextProperty(QStringLiteral("kelvoScheduler")).value<QObject *>());
    }
    // Has to be set before startUpdates(), which does nothing without it. After the early return
    // above it stays false, so enabling the item later starts nothing.
    m_active = true;
    if (isEnabled())
        startUpdates();
}

void SteerToPointBehavior::startUpdates()
{
    if (!m_active)
        return;
    if (m_scheduler) {
        // Enabling can be signalled while already scheduled; the check avoids a second
        // registration. The scheduler takes seconds and the timer milliseconds: 100 becomes 0.1
        // here.
        if (!m_scheduler->isScheduled(this))
            m_scheduler->schedule(this, float(m_updateInterval) / 1000);
    } else {
        m_timer.start(m_updateInterval);
    }
}

void SteerToPointBehavior::stopUpdates()
{
    // Both sources are stopped without asking which one is in use; stopping an idle timer has no
    // effect.
    if (m_scheduler && m_scheduler->isScheduled(this))
        m_scheduler->unschedule(this);
    m_timer.stop();
}

void SteerToPointBehavior::enabledHasChanged()
{
    if (isEnabled())
        startUpdates();
    else
        stopUpdates();
}

void SteerToPointBehavior::scheduledUpdate(float)
{
    // The elapsed time is not needed, as the outputs depend only on the current positions and
    // rotation.
    update();
}

void SteerToPointBehavior::setUpdateInterval(int milliseconds)
{
    if (m_updateInterval == milliseconds)
        return;
    m_updateInterval = milliseconds;
    m_timer.setInterval(milliseconds);
    if (m_scheduler && m_scheduler->isScheduled(this))
        m_scheduler->setUpdateRate(this, float(milliseconds) / 1000);
    Q_EMIT updateIntervalChanged();
}

void SteerToPointBehavior::setTargetObject(QObject *target)
{
    if (m_targetObject == target)
        return;
    m_targetObject = target;
    setTargetItem(qobject_cast<QQuickItem *>(target));
    Q_EMIT targetObjectChanged();
}

void SteerToPointBehavior::setTargetItem(QQuickItem *item)
{
    if (m_targetItem == item)
        return;
    // Without this, the destruction of an earlier target would clear the current one.
    disconnect(m_targetDestroyed);
    m_targetItem = item;
    if (item)
        m_targetDestroyed = connect(item, &QObject::destroyed, this, &SteerToPointBehavior::targetItemDestroyed);
    else
        reset();
    // A new target can be announced as reached again. Clearing the item goes through reset(),
    // which also drops a target point set before.
    m_reached = false;
    Q_EMIT targetItemChanged();
}

// The guarded pointers are already null here.
void SteerToPointBehavior::targetItemDestroyed()
{
    m_targetObject = nullptr;
    m_targetItem = nullptr;
    disconnect(m_targetDestroyed);
    reset();
    m_reached = false;
    Q_EMIT targetItemChanged();
}

void SteerToPointBehavior::setTargetPoint(const QPointF &point)
{
    // The flag lets a first point of (0, 0) through although it equals the default, and lets the
    // same point be set again after a reset.
    if (m_targetPoint == point && m_targetPointSet)
        return;
    m_targetPoint = point;
    setDistance(0);
    m_reached = false;
    m_targetPointSet = true;
    Q_EMIT targetPointChanged();
}

void SteerToPointBehavior::setOwningEntity(QQuickItem *entity)
{
    if (m_owningEntity == entity)
        return;
    m_owningEntity = entity;
    Q_EMIT owningEntityChanged();
}

void SteerToPointBehavior::setDistanceToTargetThreshold(qreal threshold)
{
    m_distanceThreshold = float(threshold);
}

void SteerToPointBehavior::setRotationThreshold(qreal threshold)
{
    // Compared in float, as it is stored: 0.1 as a double differs from 0.1 as a float and would
    // count as a change each time.
    if (m_rotationThreshold == float(threshold))
        return;
    m_rotationThreshold = float(threshold);
    Q_EMIT rotationThresholdChanged();
}

void SteerToPointBehavior::reset()
{
    setDistance(0);
    m_reached = false;
    // Zeroing both axes keeps the entity from driving on with its last command once the target is
    // gone.
    setOutputXAxis(0);
    setOutputYAxis(0);
    m_targetPointSet = false;
}

void SteerToPointBehavior::setOutputXAxis(float value)
{
    if (m_outputXAxis == value)
        return;
    m_outputXAxis = value;
    Q_EMIT outputXAxisChanged();
}

void SteerToPointBehavior::setOutputYAxis(float value)
{
    if (m_outputYAxis == value)
        return;
    m_outputYAxis = value;
    Q_EMIT outputYAxisChanged();
}

void SteerToPointBehavior::setDistance(float distance)
{
    if (m_distanceToTarget == distance)
        return;
    m_distanceToTarget = distance;
    Q_EMIT distanceToTargetChanged();
}

void SteerToPointBehavior::update()
{
    if (!isEnabled() || !m_owningEntity)
        return;
    QPointF target;
    // Positions are relative to each item's parent, so target and owner need to share one
    // coordinate system.
    if (m_targetItem)
        target = m_targetItem->position();
    else if (m_targetPointSet)
        target = m_targetPoint;
    else {
        m_distanceToTarget = 0;
        m_reached = false;
        return;
    }
    const QPointF entity = m_owningEntity->position();
    // Taken before the geometry is recomputed, to tell afterwards whether the angle changed.
    const float previousDifference = m_geometry.getRotationDifferenceBetween2Points();
    // The geometry works with y up.
    m_geometry.setStartPosition(float(entity.x()), float(-entity.y()), float(m_owningEntity->rotation()));
    m_geometry.setEndPosition(float(target.x()), float(-target.y()), 0);
    m_geometry.updateInformations();
    const float distance = m_geometry.getDistanceBetween2Points();
    // Runs before the distance is published, so a targetReached() handler still reads the previous
    // distance.
    steerForward(distance);
    setDistance(distance);
    // With a threshold of 10, a difference of 8 gives 0 and one of 12 a full turn command: -1 for
    // a target counterclockwise of the heading on screen, 1 for clockwise.
    if (m_geometry.getRotationDifferenceBetween2Points() <= m_rotationThreshold)
        setOutputXAxis(0);
    else
        setOutputXAxis(m_geometry.shouldAttackerRotateRight() ? -1 : 1);
    if (m_geometry.getRotationDifferenceBetween2Points() != previousDifference)
        Q_EMIT absoluteRotationDifferenceChanged();
}

// Standing exactly on the target counts as reached, whatever the threshold.
void SteerToPointBehavior::steerForward(float distance)
{
    if (distance < m_distanceThreshold || distance == 0) {
        // The flag keeps targetReached() from being emitted on each update spent within the
        // threshold. The axis is zeroed first, so handlers see it stopped.
        if (!m_reached) {
            m_reached = true;
            setOutputYAxis(0);
            Q_EMIT targetReached();
        }
    } else if (m_geometry.hasDifferentDirections()) {
        // With neither option on, the axis keeps its last value, so an entity already driving
        // forward continues while it turns round.
        if (m_allowSteerBackward)
            setOutputYAxis(-1);
        else if (m_stopAtDifferentDirections)
            setOutputYAxis(0);
    } else {
        setOutputYAxis(m_allowSteerForward ? 1 : 0);
    }
}
