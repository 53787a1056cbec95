#pragma once

#include "frame/ISchedulable.h"

#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QString>
#include <QVariant>

class KelvoScheduler;

// Changes one property of a target continuously with a velocity and an acceleration, in game time: the
// frame scheduler advances it, so a headless run moves it the same every time. The property is a number
// (x, y, rotation, opacity ...) or a point (an entity's pos, any point property), decided by its value at
// completion. Velocity, value and step may be limited; at a value limit the value is held, or wrapped to
// the other limit, and limitReached() is emitted.
class MovementAnimation : public QQuickItem, public ISchedulable
{
    Q_OBJECT
    Q_INTERFACES(ISchedulable)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString property READ property WRITE setProperty NOTIFY propertyChanged)
    Q_PROPERTY(QVariant velocity READ velocity WRITE setVelocity NOTIFY velocityChanged)
    Q_PROPERTY(QVariant acceleration READ acceleration WRITE setAcceleration NOTIFY accelerationChanged)
    Q_PROPERTY(QVariant maxVelocity READ maxVelocity WRITE setMaxVelocity NOTIFY maxVelocityChanged)
    Q_PROPERTY(QVariant minVelocity READ minVelocity WRITE setMinVelocity NOTIFY minVelocityChanged)
    Q_PROPERTY(QVariant maxPropertyValue READ maxPropertyValue WRITE setMaxPropertyValue NOTIFY maxPropertyValueChanged)
    Q_PROPERTY(QVariant minPropertyValue READ minPropertyValue WRITE setMinPropertyValue NOTIFY minPropertyValueChanged)
    Q_PROPERTY(QVariant maxPropertyValueDifference READ maxPropertyValueDifference WRITE setMaxPropertyValueDifference
                   NOTIFY maxPropertyValueDifferenceChanged)
    Q_PROPERTY(bool wrapping READ wrapping WRITE setWrapping NOTIFY wrappingChanged)
    Q_PROPERTY(int updateInterval READ updateInterval WRITE setUpdateInterval NOTIFY updateIntervalChanged)

public:
    explicit MovementAnimation(QQuickItem *parent = nullptr);
    ~MovementAnimation() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    QString property() const { return m_property; }
    void setProperty(const QString &property);
    using QObject::setProperty;
    QVariant velocity() const { return m_velocity.value; }
    void setVelocity(const QVariant &velocity);
    QVariant acceleration() const { return m_acceleration.value; }
    void setAcceleration(const QVariant &acceleration);
    QVariant maxVelocity() const { return m_maxVelocity.value; }
    void setMaxVelocity(const QVariant &velocity);
    QVariant minVelocity() const { return m_minVelocity.value; }
    void setMinVelocity(const QVariant &velocity);
    QVariant maxPropertyValue() const { return m_maxValue.value; }
    void setMaxPropertyValue(const QVariant &value);
    QVariant minPropertyValue() const { return m_minValue.value; }
    void setMinPropertyValue(const QVariant &value);
    QVariant maxPropertyValueDifference() const { return m_maxStep.value; }
    void setMaxPropertyValueDifference(const QVariant &difference);
    bool wrapping() const { return m_wrapping; }
    void setWrapping(bool wrapping);
    int updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(int updatesPerSecond);

    bool isPointMode() const { return m_pointMode; }

    void scheduledUpdate(float dt) override;

public Q_SLOTS:
    void start() { setRunning(true); }
    void stop() { setRunning(false); }

Q_SIGNALS:
    void runningChanged(bool running);
    void pausedChanged(bool paused);
    void targetChanged();
    void propertyChanged();
    void velocityChanged();
    void accelerationChanged();
    void maxVelocityChanged();
    void minVelocityChanged();
    void maxPropertyValueChanged();
    void minPropertyValueChanged();
    void maxPropertyValueDifferenceChanged();
    void wrappingChanged();
    void updateIntervalChanged();
    void started();
    void stopped();
    void limitReached();

protected:
    void componentComplete() override;

private:
    // A value as the document set it, and its two components as the mode reads them (a number is its
    // first component; a number given in point mode applies to both).
    struct Setting
    {
        QVariant value;
        float component[2] = {0, 0};
        bool isSet() const { return value.isValid(); }
        void convert(bool pointMode);
    };

    bool assign(Setting &setting, const QVariant &value);
    void convertSettings();
    bool readCurrentValue();
    void findScheduler();
    float updateRate() const;
    void scheduleIfRunning();
    void stepComponent(int axis, float dt);
    void publishVelocity();
    void writeValue();

    QPointer<QObject> m_target;
    QPointer<QQuickItem> m_targetItem;
    QString m_property;
    bool m_running = false;
    bool m_pointMode = false;
    bool m_completed = false;
    Setting m_velocity, m_acceleration, m_maxVelocity, m_minVelocity, m_maxValue, m_minValue, m_maxStep;
    float m_value[2] = {0, 0};
    bool m_wrapping = false;
    int m_updateInterval = 60;
    enum class Special { None, X, Y, Pos, Rotation } m_special = Special::None;
    QPointer<KelvoScheduler> m_scheduler;
};
