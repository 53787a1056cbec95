/*
 * Holds the settings a gesture reads and tells QML of their changes. MultiTouchArea reads the
 * limits, axes and offsets on each move and switches active on and off around a running gesture.
 * The defaults allow dragging on both axes without bounds but hold scale at 1 and leave rotation
 * alone, so a document has to widen those to get a pinch.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <limits>

// What a multi-touch area does to its target: how far a gesture may scale and rotate it, along which
// axes it drags it and within which bounds, and how far from the fingers it is held while dragged.
// Shared by the area's `multiTouch`, `drag` and `pinch` properties.
class MultiTouch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget RESET resetTarget NOTIFY targetChanged)
    Q_PROPERTY(qreal minimumScale READ minimumScale WRITE setMinimumScale NOTIFY minimumScaleChanged)
    Q_PROPERTY(qreal maximumScale READ maximumScale WRITE setMaximumScale NOTIFY maximumScaleChanged)
    Q_PROPERTY(qreal minimumRotation READ minimumRotation WRITE setMinimumRotation NOTIFY minimumRotationChanged)
    Q_PROPERTY(qreal maximumRotation READ maximumRotation WRITE setMaximumRotation NOTIFY maximumRotationChanged)
    Q_PROPERTY(RotationMode rotationMode READ rotationMode WRITE setRotationMode NOTIFY rotationModeChanged)
    Q_PROPERTY(Axis dragAxis READ dragAxis WRITE setDragAxis NOTIFY dragAxisChanged)
    Q_PROPERTY(qreal dragOffsetX READ dragOffsetX WRITE setDragOffsetX NOTIFY dragOffsetChanged)
    Q_PROPERTY(qreal dragOffsetY READ dragOffsetY WRITE setDragOffsetY NOTIFY dragOffsetChanged)
    Q_PROPERTY(qreal minimumX READ minimumX WRITE setMinimumX NOTIFY minimumXChanged)
    Q_PROPERTY(qreal maximumX READ maximumX WRITE setMaximumX NOTIFY maximumXChanged)
    Q_PROPERTY(qreal minimumY READ minimumY WRITE setMinimumY NOTIFY minimumYChanged)
    Q_PROPERTY(qreal maximumY READ maximumY WRITE setMaximumY NOTIFY maximumYChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    // Default clamps the rotation to the minimum and maximum, Infinity ignores them, and
    // NoRotation leaves the target's rotation untouched.
    enum RotationMode { Default = 0, Infinity = 1, NoRotation = 2 };
    Q_ENUM(RotationMode)
    // Bit 0 is x, bit 1 is y.
    enum Axis { NoDrag = 0, XAxis = 1, YAxis = 2, XandYAxis = 3 };
    Q_ENUM(Axis)

    static constexpr qreal Unbounded = std::numeric_limits<float>::max();

    explicit MultiTouch(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    // Runs when QML assigns undefined to the property.
    void resetTarget() { setTarget(nullptr); }
    qreal minimumScale() const { return m_minimumScale; }
    void setMinimumScale(qreal scale);
    qreal maximumScale() const { return m_maximumScale; }
    void setMaximumScale(qreal scale);
    qreal minimumRotation() const { return m_minimumRotation; }
    void setMinimumRotation(qreal rotation);
    qreal maximumRotation() const { return m_maximumRotation; }
    void setMaximumRotation(qreal rotation);
    RotationMode rotationMode() const { return m_rotationMode; }
    void setRotationMode(RotationMode mode);
    Axis dragAxis() const { return m_dragAxis; }
    void setDragAxis(Axis axis);
    // Tests one bit, so XandYAxis (3) answers true for both axes: 3 & 1 is 1 and 3 & 2 is 2.
    bool dragsX() const { return m_dragAxis & XAxis; }
    bool dragsY() const { return m_dragAxis & YAxis; }
    qreal dragOffsetX() const { return m_dragOffsetX; }
    void setDragOffsetX(qreal offset);
    qreal dragOffsetY() const { return m_dragOffsetY; }
    void setDragOffsetY(qreal offset);
    qreal minimumX() const { return m_minimumX; }
    void setMinimumX(qreal x);
    qreal maximumX() const { return m_maximumX; }
    void setMaximumX(qreal x);
    qreal minimumY() const { return m_minimumY; }
    void setMinimumY(qreal y);
    qreal maximumY() const { return m_maximumY; }
    void setMaximumY(qreal y);
    bool active() const { return m_active; }
    // Not a WRITE accessor of the property, so documents can only read active. The area sets it
    // when a gesture with a target starts running and clears it when the gesture finishes.
    void setActive(bool active);

Q_SIGNALS:
    void targetChanged();
    void minimumScaleChanged();
    void maximumScaleChanged();
    void minimumRotationChanged();
    void maximumRotationChanged();
    void rotationModeChanged();
    void dragAxisChanged();
    // Shared by both offsets, so a change of one also re-evaluates bindings on the other.
    void dragOffsetChanged();
    void minimumXChanged();
    void maximumXChanged();
    void minimumYChanged();
    void maximumYChanged();
    void activeChanged();

private:
    // A gesture in progress keeps the target where the new offset puts it.
    void moveTargetWithOffset(qreal dx, qreal dy);

    // Does not own the target, and reads as null once the target is destroyed.
    QPointer<QQuickItem> m_target;
    // With both limits at 1 a pinch cannot resize: a gesture scale of 2 is clamped back to 1.
    qreal m_minimumScale = 1;
    qreal m_maximumScale = 1;
    // In degrees. In Default mode a target whose rotation starts outside the two limits is not
    // rotated.
    qreal m_minimumRotation = 0;
    qreal m_maximumRotation = 0;
    RotationMode m_rotationMode = NoRotation;
    Axis m_dragAxis = XandYAxis;
    // Added to the target's x while it is dragged, in its parent's coordinates.
    qreal m_dragOffsetX = 0;
    qreal m_dragOffsetY = 0;
    // The bounds start at the float range, so clamping leaves ordinary coordinates as they are.
    qreal m_minimumX = -Unbounded;
    qreal m_maximumX = Unbounded;
    qreal m_minimumY = -Unbounded;
    qreal m_maximumY = Unbounded;
    bool m_active = false;
};
