/*
 * Samples reach didAccelerate() from the engine's accelerometer, are compared with the last
 * published one and go on to the child reading. followActive() registers or removes the item as
 * delegate, first at componentComplete() and then at each change of active.
 */
#include "AccelerometerItem.h"

#include "AccelerometerReading.h"

#include "engine/Director.h"

#include <cmath>

AccelerometerItem::AccelerometerItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_reading(new AccelerometerReading(this))
{
    connect(m_reading, &AccelerometerReading::readingChanged, this, &AccelerometerItem::readingChanged);
}

AccelerometerItem::~AccelerometerItem()
{
    engine::Director::instance().accelerometer().removeDelegate(this);
}

void AccelerometerItem::componentComplete()
{
    QQuickItem::componentComplete();
    followActive();
}

void AccelerometerItem::followActive()
{
    engine::Accelerometer &accelerometer = engine::Director::instance().accelerometer();
    if (m_active)
        accelerometer.setDelegate(this);
    else
        accelerometer.removeDelegate(this);
}

void AccelerometerItem::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Before completion the value is only stored; componentComplete() then registers once, with
    // the final value.
    if (isComponentComplete())
        followActive();
    Q_EMIT activeChanged();
}

void AccelerometerItem::setChangeSignalThreshold(qreal threshold)
{
    // Compared as float, the stored type: a qreal 0.1 never equals the float made from it and
    // would signal on each assignment.
    if (m_changeSignalThreshold == float(threshold))
        return;
    m_changeSignalThreshold = float(threshold);
    Q_EMIT changeSignalThresholdChanged();
}

void AccelerometerItem::setFilterFactor(qreal factor)
{
    if (m_filterFactor == float(factor))
        return;
    m_filterFactor = float(factor);
    Q_EMIT filterValueChanged();
}

void AccelerometerItem::didAccelerate(double x, double y, double z, double)
{
    // A NaN kept in m_previous would make later comparisons false.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    const float raw[3] = {float(x), float(y), float(z)};
    const float published[3] = {float(m_reading->x()), float(m_reading->y()), float(m_reading->z())};
    const float f = m_filterFactor;
    const bool unfiltered = std::abs(f) < 0.00001f || f >= 1;
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        // With a factor of 0.05, a raw 1.0 after 0.0 compares as 0.95.
        const float compared = unfiltered ? raw[axis] : raw[axis] * (1 - f) + m_previous[axis] * f;
        changed |= std::abs(compared - published[axis]) > m_changeSignalThreshold;
        m_previous[axis] = raw[axis];
    }
    // Publishes the raw sample; the smoothed one only decides.
    if (changed)
        m_reading->setAll(raw[0], raw[1], raw[2]);
}
