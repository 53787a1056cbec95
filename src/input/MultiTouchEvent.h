#pragma once

#include <QObject>
#include <QPointF>

// One step of a multi-touch gesture as a multi-touch area reports it; positions are in the area's
// coordinates. A handler may clear `accepted` to refuse a gesture that is starting. The event lives only
// while its signal is delivered: a handler that keeps it afterwards finds it gone (null), never freed
// memory.
class MultiTouchEvent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QPointF center READ center CONSTANT)
    Q_PROPERTY(QPointF startCenter READ startCenter CONSTANT)
    Q_PROPERTY(QPointF previousCenter READ previousCenter CONSTANT)
    Q_PROPERTY(qreal scale READ scale CONSTANT)
    Q_PROPERTY(qreal previousScale READ previousScale CONSTANT)
    Q_PROPERTY(qreal angle READ angle CONSTANT)
    Q_PROPERTY(qreal previousAngle READ previousAngle CONSTANT)
    Q_PROPERTY(qreal rotation READ rotation CONSTANT)
    Q_PROPERTY(QPointF point1 READ point1 CONSTANT)
    Q_PROPERTY(QPointF startPoint1 READ startPoint1 CONSTANT)
    Q_PROPERTY(QPointF point2 READ point2 CONSTANT)
    Q_PROPERTY(QPointF startPoint2 READ startPoint2 CONSTANT)
    Q_PROPERTY(int pointCount READ pointCount CONSTANT)
    Q_PROPERTY(bool accepted READ accepted WRITE setAccepted)
    Q_PROPERTY(int x READ x CONSTANT)
    Q_PROPERTY(int y READ y CONSTANT)

public:
    struct Values
    {
        QPointF center, startCenter, previousCenter;
        qreal scale = 1, previousScale = 1;
        qreal angle = 0, previousAngle = 0, rotation = 0;
        QPointF point1, startPoint1, point2, startPoint2;
        int pointCount = 0;
    };

    explicit MultiTouchEvent(const Values &values);

    QPointF center() const { return m_values.center; }
    QPointF startCenter() const { return m_values.startCenter; }
    QPointF previousCenter() const { return m_values.previousCenter; }
    qreal scale() const { return m_values.scale; }
    qreal previousScale() const { return m_values.previousScale; }
    qreal angle() const { return m_values.angle; }
    qreal previousAngle() const { return m_values.previousAngle; }
    qreal rotation() const { return m_values.rotation; }
    QPointF point1() const { return m_values.point1; }
    QPointF startPoint1() const { return m_values.startPoint1; }
    QPointF point2() const { return m_values.point2; }
    QPointF startPoint2() const { return m_values.startPoint2; }
    int pointCount() const { return m_values.pointCount; }
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted) { m_accepted = accepted; }
    int x() const { return qRound(m_values.previousCenter.x()); }
    int y() const { return qRound(m_values.previousCenter.y()); }

private:
    Values m_values;
    bool m_accepted = true;
};
