/*
 * Moves one property of a target by integrating acceleration into velocity and velocity into a
 * value. Completion picks number or point mode, converts the settings to that mode, reads the
 * starting value and looks up the scheduler, in that order because each step relies on the ones
 * before. From then on each scheduler call steps one or two axes, publishes the velocity and
 * writes the value. The running value lives in m_value and is read from the target only at
 * completion and on a start, so a change made to the property from elsewhere during a run is
 * overwritten by the next update.
 */
#include "MovementAnimation.h"

#include "frame/KelvoScheduler.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>
#include <cmath>

void MovementAnimation::Setting::convert(bool pointMode)
{
    // An unset setting counts as zero in the arithmetic, so a missing acceleration adds nothing.
    // Limits are tested with isSet() first, so this zero never acts as a limit.
    if (!value.isValid()) {
        component[0] = component[1] = 0;
        return;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber && (!pointMode || value.typeId() != QMetaType::QPointF)) {
        component[0] = float(number);
        component[1] = pointMode ? float(number) : 0;
        return;
    }
    const QPointF point = value.toPointF();
    component[0] = float(point.x());
    component[1] = float(point.y());
}

MovementAnimation::MovementAnimation(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MovementAnimation::~MovementAnimation()
{
    // The scheduler may be destroyed first, which leaves the guarded pointer null. Otherwise this
    // object has to leave the schedule before it is gone.
    if (m_scheduler && m_scheduler->isScheduled(this))
        m_scheduler->unschedule(this);
}

void MovementAnimation::componentComplete()
{
    QQuickItem::componentComplete();
    m_completed = true;
    // Both are needed by now: the mode is chosen and the scheduler looked up only in this method.
    if (m_property.isEmpty() || !m_target) {
        qWarning("WARNING: MovementAnimation: no property or target defined, nothing to do");
        return;
    }
    if (m_property == QLatin1String("x"))
        m_special = Special::X;
    else if (m_property == QLatin1String("y"))
        m_special = Special::Y;
    else if (m_property == QLatin1String("pos"))
        m_special = Special::Pos;
    else if (m_property == QLatin1String("rotation"))
        m_special = Special::Rotation;
    bool isNumber = false;
    m_target->property(m_property.toLatin1().constData()).toDouble(&isNumber);
    // Any item has a position, whether or not it offers it as "pos".
    m_pointMode = !isNumber || (m_special == Special::Pos && m_targetItem);
    // Values set before completion could not know the mode: all are read in it now.
    convertSettings();
    readCurrentValue();
    findScheduler();
    // A start requested before completion only set the flag, since neither mode nor scheduler was
    // known; the scheduling is made up for here.
    if (m_running) {
        if (m_scheduler)
            m_scheduler->schedule(this, updateRate());
        else
            qWarning("WARNING: No scheduler found! MovementAnimation will not work correctly!");
    }
}

void MovementAnimation::convertSettings()
{
    // Each setting that stepComponent() reads has to be in this list, or a value given before
    // completion stays converted for number mode.
    for (Setting *setting : {&m_velocity, &m_acceleration, &m_maxVelocity, &m_minVelocity, &m_maxValue, &m_minValue,
                             &m_maxStep})
        setting->convert(m_pointMode);
}

bool MovementAnimation::readCurrentValue()
{
    if (!m_target || m_property.isEmpty())
        return false;
    // Position is taken from x and y because a plain item has no "pos" property to read.
    if (m_special == Special::Pos && m_targetItem && m_pointMode) {
        m_value[0] = float(m_targetItem->x());
        m_value[1] = float(m_targetItem->y());
        return true;
    }
    const QVariant value = m_target->property(m_property.toLatin1().constData());
    if (m_pointMode) {
        const QPointF point = value.toPointF();
        m_value[0] = float(point.x());
        m_value[1] = float(point.y());
    } else {
        m_value[0] = float(value.toDouble());
        m_value[1] = 0;
    }
    return true;
}

void MovementAnimation::findScheduler()
{
    QQmlContext *context = qmlContext(this);
    QQmlContext *root = context && context->engine() ? context->engine()->rootContext() : nullptr;
    if (!root) {
        qWarning("MovementAnimation: WARNING: Context was not found in Context Property!");
        return;
    }
    m_scheduler = qobject_cast<KelvoScheduler *>(root->contextProperty(QStringLiteral("kelvoScheduler")).value<QObject *>());
    if (!m_scheduler)
        qWarning("MovementAnimation: WARNING: Kelvo Scheduler was not found in Context Property!");
}

// Seconds between updates; an interval of 0 or less updates once per frame.
float MovementAnimation::updateRate() const
{
    // The interval is really a rate: 60 means 60 updates per second and gives 1/60, about 0.017
    // seconds.
    return m_updateInterval > 0 ? 1.0f / float(m_updateInterval) : 0.0f;
}

void MovementAnimation::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    if (running) {
        if (m_completed) {
            // Read again on each start, so a value changed while the animation was stopped becomes
            // the new starting point. The velocity is not reset and continues from where it was.
            readCurrentValue();
            if (m_scheduler)
                m_scheduler->schedule(this, updateRate());
            Q_EMIT started();
        }
    } else {
        if (m_scheduler && m_scheduler->isScheduled(this))
            m_scheduler->unschedule(this);
        Q_EMIT stopped();
    }
    Q_EMIT runningChanged(running);
}

void MovementAnimation::setTarget(QObject *target)
{
    m_target = target;
    // Null for a target that is not an item; reads and writes then go through the property system.
    m_targetItem = qobject_cast<QQuickItem *>(target);
}

void MovementAnimation::setProperty(const QString &property)
{
    m_property = property;
}

// Returns whether the value changed, so that the setters signal real changes only. Before
// completion the conversion assumes number mode, and convertSettings() repeats it later.
bool MovementAnimation::assign(Setting &setting, const QVariant &value)
{
    if (setting.value == value)
        return false;
    setting.value = value;
    setting.convert(m_pointMode);
    return true;
}

void MovementAnimation::setVelocity(const QVariant &velocity)
{
    // The converted components are also the running velocity, so setting this during a run
    // replaces the speed reached so far.
    if (assign(m_velocity, velocity))
        Q_EMIT velocityChanged();
}

void MovementAnimation::setAcceleration(const QVariant &acceleration)
{
    if (assign(m_acceleration, acceleration))
        Q_EMIT accelerationChanged();
}

void MovementAnimation::setMaxVelocity(const QVariant &velocity)
{
    if (assign(m_maxVelocity, velocity))
        Q_EMIT maxVelocityChanged();
}

void MovementAnimation::setMinVelocity(const QVariant &velocity)
{
    if (assign(m_minVelocity, velocity))
        Q_EMIT minVelocityChanged();
}

void MovementAnimation::setMaxPropertyValue(const QVariant &value)
{
    if (assign(m_maxValue, value))
        Q_EMIT maxPropertyValueChanged();
}

void MovementAnimation::setMinPropertyValue(const QVariant &value)
{
    if (assign(m_minValue, value))
        Q_EMIT minPropertyValueChanged();
}

void MovementAnimation::setMaxPropertyValueDifference(const QVariant &difference)
{
    if (assign(m_maxStep, difference))
        Q_EMIT maxPropertyValueDifferenceChanged();
}

void MovementAnimation::setWrapping(bool wrapping)
{
    if (m_wrapping == wrapping)
        return;
    m_wrapping = wrapping;
    Q_EMIT wrappingChanged();
}

void MovementAnimation::setUpdateInterval(int updatesPerSecond)
{
    if (m_updateInterval == updatesPerSecond)
        return;
    m_updateInterval = updatesPerSecond;
    if (m_scheduler)
        m_scheduler->setUpdateRate(this, updateRate());
    Q_EMIT updateIntervalChanged();
}

void MovementAnimation::scheduledUpdate(float dt)
{
    // The guarded target turns null when it is destroyed, and the updates then do nothing.
    if (!m_running || !m_target)
        return;
    stepComponent(0, dt);
    if (m_pointMode)
        stepComponent(1, dt);
    // Velocity and limit signals go out before the value is written, so their handlers still see
    // the target's old property value.
    publishVelocity();
    writeValue();
}

// One axis: semi-implicit Euler (the velocity first, then the value with the new velocity), then the limits.
void MovementAnimation::stepComponent(int axis, float dt)
{
    // A reference, so the change carries over to the next update. With velocity 10, acceleration 5
    // and dt 0.1 the velocity becomes 10.5 and the step 1.05. The maximum is applied after the
    // minimum and wins if the two cross.
    float &velocity = m_velocity.component[axis];
    velocity += m_acceleration.component[axis] * dt;
    if (m_minVelocity.isSet() && velocity < m_minVelocity.component[axis])
        velocity = m_minVelocity.component[axis];
    if (m_maxVelocity.isSet() && velocity > m_maxVelocity.component[axis])
        velocity = m_maxVelocity.component[axis];

    float step = velocity * dt;
    // Limits the distance of a single update, not the velocity, and copysign keeps the direction:
    // with a limit of 1, a step of -1.05 becomes -1.
    if (m_maxStep.isSet() && std::abs(step) > m_maxStep.component[axis])
        step = std::copysign(m_maxStep.component[axis], step);

    float &value = m_value[axis];
    value += step;
    if (m_minValue.isSet() && value < m_minValue.component[axis]) {
        // Wrapping lands exactly on the other limit and drops the overshoot: with limits 0 and
        // 100, 103 becomes 0, not 3. With only one limit set the value is held even when wrapping
        // is on. The velocity is kept, so a held value that is still pushed outwards emits
        // limitReached() on each update.
        value = m_wrapping && m_maxValue.isSet() ? m_maxValue.component[axis] : m_minValue.component[axis];
        Q_EMIT limitReached();
    }
    if (m_maxValue.isSet() && value > m_maxValue.component[axis]) {
        value = m_wrapping && m_minValue.isSet() ? m_minValue.component[axis] : m_maxValue.component[axis];
        Q_EMIT limitReached();
    }
}

void MovementAnimation::publishVelocity()
{
    const QVariant velocity = m_pointMode
                                  ? QVariant(QPointF(m_velocity.component[0], m_velocity.component[1]))
                                  : QVariant(m_velocity.component[0]);
    // Only the public value is refreshed, as the components already hold the new velocity. An
    // unset velocity differs from any number, so the first update signals a change even at 0.
    if (velocity == m_velocity.value)
        return;
    m_velocity.value = velocity;
    Q_EMIT velocityChanged();
}

void MovementAnimation::writeValue()
{
    // The common item properties go to the item directly, past the property system.
    if (m_targetItem) {
        switch (m_special) {
        case Special::X: m_targetItem->setX(m_value[0]); return;
        case Special::Y: m_targetItem->setY(m_value[0]); return;
        case Special::Rotation: m_targetItem->setRotation(m_value[0]); return;
        case Special::Pos:
            if (m_pointMode) {
                m_targetItem->setPosition(QPointF(m_value[0], m_value[1]));
                return;
            }
            break;
        case Special::None: break;
        }
    }
    // Reached for targets that are not items and for properties without a direct setter above.
    // scheduledUpdate() has already checked that the target exists.
    const QVariant value = m_pointMode ? QVariant(QPointF(m_value[0], m_value[1])) : QVariant(double(m_value[0]));
    m_target->setProperty(m_property.toLatin1().constData(), value);
}
