/*
 * Keeps a raw value and a raw position in step and publishes both clamped and snapped. The setters
 * that change state share one order: read the published pair, change the fields, derive the other
 * side again, then let publish() compare old with new and signal real differences. When the range,
 * the track or the direction changes, the value is the side that is kept and the position follows.
 * A value of 80 therefore shows as 50 in a range of 0..50 and as 80 again once the range is back
 * at 0..99.
 */
#include "KelvoRangeModel.h"

#include <QtDebug>
#include <algorithm>
#include <cmath>

namespace {

bool nearlyEqual(qreal a, qreal b)
{
    // The tolerance is absolute up to a magnitude of 1 and relative beyond it: 1e-9 near 0, but
    // 1e-6 near 1000.
    return std::abs(a - b) <= 1e-9 * std::max<qreal>(1, std::max(std::abs(a), std::abs(b)));
}

// k steps from `low`, snapped to the nearer of the two neighbouring steps (the upper one capped at `high`).
qreal snapped(qreal x, qreal low, qreal high, qreal step)
{
    // A step of 0 means no snapping, just the clamp.
    if (!(step > 0))
        return std::clamp(x, low, high);
    const qreal k = std::floor((x - low) / step);
    if (k < 0)
        return low;
    const qreal left = std::min(high, low + k * step);
    // Capping keeps the top reachable when the step does not divide the range. With 0..10 and step
    // 4, x = 9.5 lies between 8 and 10 and gives 10, while 9, the midpoint, goes down to 8.
    const qreal right = std::min(high, low + (k + 1) * step);
    return x <= (left + right) / 2 ? left : right;
}

} // namespace

KelvoRangeModel::KelvoRangeModel(QObject *parent)
    : QObject(parent)
{
}

qreal KelvoRangeModel::positionsPerValue() const
{
    const qreal span = m_maximum - m_minimum;
    if (!(span > 0))
        return 0;
    // Signed: a track that runs backwards gives a negative factor. Values 0..99 on positions
    // 0..198 give 2; inverted they give -2 from a start of 198, so value 10 lands on 178.
    return (endPosition() - startPosition()) / span;
}

qreal KelvoRangeModel::positionForValue(qreal value) const
{
    if (!(m_maximum > m_minimum))
        return startPosition();
    return (value - m_minimum) * positionsPerValue() + startPosition();
}

qreal KelvoRangeModel::valueForPosition(qreal position) const
{
    const qreal perValue = positionsPerValue();
    // Also the case when both track ends coincide, as they do by default; dividing would then
    // fail.
    if (perValue == 0)
        return m_minimum;
    return (position - startPosition()) / perValue + m_minimum;
}

qreal KelvoRangeModel::snappedValue(qreal value) const
{
    return snapped(value, m_minimum, m_maximum, m_stepSize);
}

qreal KelvoRangeModel::snappedPosition(qreal position) const
{
    // The track's ends may be given in either order, but std::clamp needs the lower one first.
    const qreal low = std::min(m_positionAtMinimum, m_positionAtMaximum);
    const qreal high = std::max(m_positionAtMinimum, m_positionAtMaximum);
    if (!(m_maximum > m_minimum))
        return std::clamp(startPosition(), low, high);
    // Snap the value the position stands for: the published position is that of a published value.
    const qreal positionStep = m_stepSize * std::abs(positionsPerValue());
    if (!(positionStep > 0))
        return std::clamp(position, low, high);
    // With values 0..10, step 4 and a track of 0..100, position 85 stands for 8.5, snaps to 8 and
    // is published as 80.
    return std::clamp(positionForValue(snappedValue(valueForPosition(position))), low, high);
}

qreal KelvoRangeModel::value() const
{
    return snappedValue(m_value);
}

qreal KelvoRangeModel::position() const
{
    return snappedPosition(m_position);
}

void KelvoRangeModel::publish(qreal oldValue, qreal oldPosition)
{
    // Both are read before a signal goes out, so a slot that changes the model cannot alter the
    // second comparison.
    const qreal newValue = value();
    const qreal newPosition = position();
    if (!nearlyEqual(oldValue, newValue))
        Q_EMIT valueChanged(newValue);
    if (!nearlyEqual(oldPosition, newPosition))
        Q_EMIT positionChanged(newPosition);
}

void KelvoRangeModel::setValue(qreal newValue)
{
    // NaN equals nothing, so it would pass the test below and be stored.
    if (std::isnan(newValue)) {
        qWarning("KelvoRangeModel: WARNING: a value that is not a number is ignored");
        return;
    }
    if (nearlyEqual(newValue, m_value))
        return;
    const qreal oldValue = value();
    const qreal oldPosition = position();
    m_value = newValue;
    m_position = positionForValue(m_value);
    publish(oldValue, oldPosition);
}

void KelvoRangeModel::setPosition(qreal newPosition)
{
    if (std::isnan(newPosition)) {
        qWarning("KelvoRangeModel: WARNING: a position that is not a number is ignored");
        return;
    }
    // Compared with the raw position, not the published one: small drag moves add up here without
    // a signal until they cross the midpoint between two steps.
    if (nearlyEqual(newPosition, m_position))
        return;
    const qreal oldValue = value();
    const qreal oldPosition = position();
    m_position = newPosition;
    m_value = valueForPosition(m_position);
    publish(oldValue, oldPosition);
}

void KelvoRangeModel::setRange(qreal newMinimum, qreal newMaximum)
{
    if (std::isnan(newMinimum) || std::isnan(newMaximum)) {
        qWarning("KelvoRangeModel: WARNING: a range limit that is not a number is ignored");
        return;
    }
    if (newMaximum < newMinimum)
        qWarning("KelvoRangeModel: WARNING: the maximum %g is below the minimum %g; the range is %g..%g", newMaximum,
                 newMinimum, newMinimum, newMinimum);
    const qreal maximumValue = std::max(newMinimum, newMaximum);
    const qreal oldValue = value();
    const qreal oldPosition = position();
    const bool minimumMoved = !nearlyEqual(newMinimum, m_minimum);
    const bool maximumMoved = !nearlyEqual(maximumValue, m_maximum);
    m_minimum = newMinimum;
    m_maximum = maximumValue;
    // Done before the first signal, so a slot that reads the model finds the new limits and the
    // matching position together.
    m_position = positionForValue(m_value);
    if (minimumMoved)
        Q_EMIT minimumChanged(m_minimum);
    if (maximumMoved)
        Q_EMIT maximumChanged(m_maximum);
    publish(oldValue, oldPosition);
}

void KelvoRangeModel::setMinimum(qreal newMinimum)
{
    setRange(newMinimum, m_maximum);
}

void KelvoRangeModel::setMaximum(qreal newMaximum)
{
    if (newMaximum < m_minimum)
        qWarning("KelvoRangeModel: WARNING: the maximum %g is below the minimum %g; the range is %g..%g", newMaximum,
                 m_minimum, newMaximum, newMaximum);
    // Here the new maximum wins and pulls the minimum down: 10..99 with a maximum of 5 becomes
    // 5..5. In setRange() the minimum wins instead.
    setRange(std::min(m_minimum, newMaximum), newMaximum);
}

void KelvoRangeModel::setStepSize(qreal newStep)
{
    // Has to come before the clamp below, where std::max would quietly turn NaN into 0.
    if (std::isnan(newStep)) {
        qWarning("KelvoRangeModel: WARNING: a step that is not a number is ignored");
        return;
    }
    if (newStep < 0)
        qWarning("KelvoRangeModel: WARNING: the step %g is below 0; 0 is used", newStep);
    newStep = std::max<qreal>(0, newStep);
    if (nearlyEqual(newStep, m_stepSize))
        return;
    const qreal oldValue = value();
    const qreal oldPosition = position();
    m_stepSize = newStep;
    Q_EMIT stepSizeChanged(m_stepSize);
    publish(oldValue, oldPosition);
}

void KelvoRangeModel::setPositionRange(qreal atMinimum, qreal atMaximum)
{
    if (std::isnan(atMinimum) || std::isnan(atMaximum)) {
        qWarning("KelvoRangeModel: WARNING: a position limit that is not a number is ignored");
        return;
    }
    const qreal oldValue = value();
    const qreal oldPosition = position();
    const bool minimumMoved = !nearlyEqual(atMinimum, m_positionAtMinimum);
    const bool maximumMoved = !nearlyEqual(atMaximum, m_positionAtMaximum);
    m_positionAtMinimum = atMinimum;
    m_positionAtMaximum = atMaximum;
    // The value stays and its position moves along with the track, as when a slider is resized.
    m_position = positionForValue(m_value);
    if (minimumMoved)
        Q_EMIT positionAtMinimumChanged(m_positionAtMinimum);
    if (maximumMoved)
        Q_EMIT positionAtMaximumChanged(m_positionAtMaximum);
    publish(oldValue, oldPosition);
}

void KelvoRangeModel::setPositionAtMinimum(qreal position)
{
    setPositionRange(position, m_positionAtMaximum);
}

void KelvoRangeModel::setPositionAtMaximum(qreal position)
{
    setPositionRange(m_positionAtMinimum, position);
}

void KelvoRangeModel::setInverted(bool newInverted)
{
    if (newInverted == m_inverted)
        return;
    const qreal oldValue = value();
    const qreal oldPosition = position();
    m_inverted = newInverted;
    Q_EMIT invertedChanged(m_inverted);
    m_position = positionForValue(m_value);
    publish(oldValue, oldPosition);
}

void KelvoRangeModel::toMinimum()
{
    setValue(m_minimum);
}

void KelvoRangeModel::toMaximum()
{
    setValue(m_maximum);
}
