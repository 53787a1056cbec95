#pragma once

#include "MultiTouchEvent.h"

#include <QEventPoint>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

class MultiTouch;

// Turns touches (and, until a real touch is seen, the mouse) into gestures: press, release and click of
// one finger; dragging with one or more fingers; pinching and rotating with two; swipes. A gesture
// starts running once a finger moves further than the platform's start-drag distance; while it runs it
// may move, scale and rotate the target of its settings object within the settings' limits.
class MultiTouchArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(MultiTouch *multiTouch READ multiTouch CONSTANT)
    Q_PROPERTY(MultiTouch *drag READ multiTouch CONSTANT)
    Q_PROPERTY(MultiTouch *pinch READ multiTouch CONSTANT)
    Q_PROPERTY(qreal centerX READ centerX NOTIFY positionChanged)
    Q_PROPERTY(qreal centerY READ centerY NOTIFY positionChanged)
    Q_PROPERTY(qreal mouseX READ centerX NOTIFY positionChanged)
    Q_PROPERTY(qreal mouseY READ centerY NOTIFY positionChanged)
    Q_PROPERTY(qreal swipeDistance READ swipeDistance WRITE setSwipeDistance NOTIFY swipeDistanceChanged)

public:
    explicit MultiTouchArea(QQuickItem *parent = nullptr);
    ~MultiTouchArea() override;

    // Made when first asked for, or when a gesture first runs.
    MultiTouch *multiTouch();
    qreal centerX() const { return centerInItem().x(); }
    qreal centerY() const { return centerInItem().y(); }
    qreal swipeDistance() const { return m_swipeDistance; }
    void setSwipeDistance(qreal distance);

    bool isGestureActive() const { return m_gestureActive; }
    bool isGestureRunning() const { return m_gestureRunning; }

Q_SIGNALS:
    void pinchStarted(MultiTouchEvent *event);
    void pinchUpdated(MultiTouchEvent *event);
    void pinchFinished(MultiTouchEvent *event);
    void positionChanged(MultiTouchEvent *event);
    void scaleChanged(MultiTouchEvent *event);
    void rotationChanged(MultiTouchEvent *event);
    void pressed(MultiTouchEvent *event);
    void released(MultiTouchEvent *event);
    void clicked(MultiTouchEvent *event);
    void swipe(qreal angle);
    void swipeUp();
    void swipeDown();
    void swipeLeft();
    void swipeRight();
    void swipeDistanceChanged();

protected:
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Point
    {
        int id = 0;
        QEventPoint::State state = QEventPoint::State::Unknown;
        QPointF scenePosition;
        QPointF itemPosition;
    };
    enum class Ending { Lifted, Cancelled };

    void windowActiveChanged();
    bool takesInput() const { return isEnabled() && isVisible(); }
    static bool isRealMouse(const QMouseEvent *event);
    void followTouches(const QTouchEvent *event);
    void endTouchSequence(Ending ending);
    void recognizeSwipe(const QPointF &endPoint);
    void followMouse(const QMouseEvent *event, QEventPoint::State state);

    void updatePinch(Ending ending = Ending::Lifted);
    void finishGesture(Ending ending);
    void pressGesture(const Point &p1, const Point &p2, int count);
    void moveGesture(const Point &p1, const Point &p2, int count);
    bool startRunning(const Point &p1, const Point &p2, int count, const QPointF &center, qreal distance, qreal angle);
    void applyToTarget(const QPointF &center, MultiTouchEvent *event);
    void applyScale(qreal gestureScale, MultiTouchEvent *event);
    void applyPosition(const QPointF &center, MultiTouchEvent *event);
    void applyRotation(MultiTouchEvent *event);
    bool movedPastDragThreshold(const Point &p1, const Point &p2) const;
    QPointF centerInItem() const { return mapFromScene(m_currentSceneCenter); }
    QPointF mapToTargetParent(const QPointF &scenePoint) const;

    // Emits with an event that lives exactly as long as the delivery; returns whether it stayed accepted.
    bool deliver(void (MultiTouchArea::*signal)(MultiTouchEvent *), const MultiTouchEvent::Values &values);
    bool deliver(std::initializer_list<void (MultiTouchArea::*)(MultiTouchEvent *)> emitted,
                 const MultiTouchEvent::Values &values);

    MultiTouch *m_settings = nullptr; // child
    QMetaObject::Connection m_windowActiveConnection;
    qreal m_swipeDistance = 10;
    QList<Point> m_touchList;
    QSet<int> m_pressedIds; // touches seen beginning in the current sequence
    int m_firstTouchId = 0;
    bool m_gestureActive = false;
    bool m_gestureRunning = false;
    bool m_gestureRefused = false;
    bool m_mouseStolen = false;
    bool m_touchSequenceActive = false;
    bool m_realTouchSeen = false;
    bool m_swipeStarted = false;
    bool m_dragOffsetApplied = false;
    QPointF m_startScenePoint1, m_startScenePoint2;
    QPointF m_previousScenePoint1, m_previousScenePoint2;
    qreal m_startDistance = 0;
    qreal m_startTargetScale = 1;
    qreal m_currentScale = 1;
    qreal m_appliedScale = 1;
    qreal m_startTargetRotation = 0;
    qreal m_appliedRotation = 0;
    qreal m_startAngle = 0;
    qreal m_currentAngle = 0;
    qreal m_accumulatedRotation = 0;
    QPointF m_startSceneCenter, m_currentSceneCenter;
    QPointF m_startItemCenter;
    QPointF m_startTargetPosition;
    QPointF m_swipeStartPoint;
};
