/*
 * Declares a QML item that turns a target, an owning entity and a set of limits into two steering
 * values. The target is given as an object or as a fixed point, and the results leave through
 * read-only properties whose notify signals keep bindings up to date. Updates enter through
 * scheduledUpdate() or the update() slot. Last distance, outputs and reached state stay in members
 * between updates, while the rotation difference is kept by the geometry helper.
 */
#pragma once

#include "AIOperations.h"
#include "frame/ISchedulable.h"

#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QTimer>

class KelvoScheduler;

// Steers its entity towards a point or an item as a vehicle is steered ("MoveToPointHelper"): it moves
// nothing itself but gives two outputs in [-1, 1], outputXAxis (turn: -1 counter-clockwise) and
// outputYAxis (drive forward or backward), to connect to movement animations or a collider's force and
// torque. targetReached() comes once when the entity gets within the distance threshold. It updates
// every updateInterval milliseconds of game time (of the frame scheduler; a plain timer without one).
class SteerToPointBehavior : public QQuickItem, public ISchedulable
{
    Q_OBJECT
    Q_INTERFACES(ISchedulable)
    Q_PROPERTY(QObject *targetObject READ targetObject WRITE setTargetObject NOTIFY targetObjectChanged)
    Q_PROPERTY(QPointF targetPoint READ targetPoint WRITE setTargetPoint NOTIFY targetPointChanged)
    Q_PROPERTY(QQuickItem *owningEntity READ owningEntity WRITE setOwningEntity NOTIFY owningEntityChanged)
    Q_PROPERTY(bool allowSteerForward MEMBER m_allowSteerForward NOTIFY steeringChanged)
    Q_PROPERTY(bool allowSteerBackward MEMBER m_allowSteerBackward NOTIFY steeringChanged)
    Q_PROPERTY(bool stopForwardMovementAtDifferentDirections MEMBER m_stopAtDifferentDirections NOTIFY steeringChanged)
    Q_PROPERTY(qreal distanceToTargetThreshold READ distanceToTargetThreshold WRITE setDistanceToTargetThreshold
                   NOTIFY steeringChanged)
    Q_PROPERTY(qreal rotationThreshold READ rotationThreshold WRITE setRotationThreshold NOTIFY rotationThresholdChanged)
    Q_PROPERTY(qreal distanceToTarget READ distanceToTarget NOTIFY distanceToTargetChanged)
    Q_PROPERTY(qreal absoluteRotationDifference READ absoluteRotationDifference NOTIFY absoluteRotationDifferenceChanged)
    Q_PROPERTY(qreal outputXAxis READ outputXAxis NOTIFY outputXAxisChanged)
    Q_PROPERTY(qreal outputYAxis READ outputYAxis NOTIFY outputYAxisChanged)
    Q_PROPERTY(int updateInterval READ updateInterval WRITE setUpdateInterval NOTIFY updateIntervalChanged)

public:
    explicit SteerToPointBehavior(QQuickItem *parent = nullptr);
    ~SteerToPointBehavior() override;

    // Null when no target is set, and also after the target has been deleted, because the field is
    // a QPointer.
    QObject *targetObject() const { return m_targetObject; }
    void setTargetObject(QObject *target);
    QPointF targetPoint() const { return m_targetPoint; }
    void setTargetPoint(const QPointF &point);
    QQuickItem *owningEntity() const { return m_owningEntity; }
    void setOwningEntity(QQuickItem *entity);
    // Thresholds are qreal at the interface but float in storage, so a written 0.1 reads back as
    // about 0.1000000015. Compare such values with a tolerance.
    qreal distanceToTargetThreshold() const { return m_distanceThreshold; }
    void setDistanceToTargetThreshold(qreal threshold);
    qreal rotationThreshold() const { return m_rotationThreshold; }
    void setRotationThreshold(qreal threshold);
    qreal distanceToTarget() const { return m_distanceToTarget; }
    // Read straight from the geometry helper, with no copy here. Whatever changes the helper's
    // result also has to emit absoluteRotationDifferenceChanged(), or bindings keep the old angle.
    qreal absoluteRotationDifference() const { return m_geometry.getRotationDifferenceBetween2Points(); }
    qreal outputXAxis() const { return m_outputXAxis; }
    qreal outputYAxis() const { return m_outputYAxis; }
    int updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(int milliseconds);

    void scheduledUpdate(float dt) override;

public Q_SLOTS:
    void update();
    void reset();
    void enabledHasChanged();
    void targetItemDestroyed();

Q_SIGNALS:
    void targetObjectChanged();
    void targetPointChanged();
    void owningEntityChanged();
    void steeringChanged();
    void rotationThresholdChanged();
    void distanceToTargetChanged();
    void absoluteRotationDifferenceChanged();
    void outputXAxisChanged();
    void outputYAxisChanged();
    void updateIntervalChanged();
    void targetItemChanged();
    void targetReached();

protected:
    void componentComplete() override;

private:
    void setTargetItem(QQuickItem *item);
    void setOutputXAxis(float value);
    void setOutputYAxis(float value);
    void setDistance(float distance);
    void startUpdates();
    void stopUpdates();
    void steerForward(float distance);

    QPointer<QObject> m_targetObject;
    QPointer<QQuickItem> m_targetItem;
    // Handle of one single connection, so that it can be cut for an old target without touching
    // other connections to the same object.
    QMetaObject::Connection m_targetDestroyed;
    QPointF m_targetPoint;
    // A default QPointF is (0, 0), which is also a valid place to steer to, so the point alone
    // cannot tell whether one was set.
    bool m_targetPointSet = false;
    QPointer<QQuickItem> m_owningEntity;
    AIOperations m_geometry;
    float m_rotationThreshold = 5;
    float m_distanceThreshold = 20;
    // This switch and the two after it are MEMBER properties: a write from QML changes the field
    // directly and emits steeringChanged() if the value differs. No setter runs, so code that must
    // react has to read the field anew or listen to the signal.
    bool m_allowSteerForward = true;
    bool m_allowSteerBackward = true;
    bool m_stopAtDifferentDirections = false;
    float m_distanceToTarget = 0;
    bool m_reached = false;
    float m_outputXAxis = 0;
    float m_outputYAxis = 0;
    // In milliseconds: 16 gives about 62 updates in a second.
    int m_updateInterval = 16;
    bool m_active = false;
    // A QPointer, since the scheduler is not owned here and may be deleted first; test it before
    // use.
    QPointer<KelvoScheduler> m_scheduler;
    QTimer m_timer;
};
