#pragma once

#include <QObject>

// A value range mapped onto a range of positions (a slider's track in pixels), both published snapped to
// the step and clamped. The model keeps an unsnapped internal value and derives the position from it (or
// the value from a position given by a drag), so dragging stays smooth while what is shown snaps.
//
// Impossible input is clamped with a warning: a maximum below the minimum becomes the minimum, a negative
// step 0, NaN values and positions are ignored. A range of no width, or a step wider than the range, never
// divides by zero: the value sits at the minimum and the position at its start.
class KelvoRangeModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(qreal minimumValue READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(qreal maximumValue READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(qreal stepSize READ stepSize WRITE setStepSize NOTIFY stepSizeChanged)
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(qreal positionAtMinimum READ positionAtMinimum WRITE setPositionAtMinimum NOTIFY positionAtMinimumChanged)
    Q_PROPERTY(qreal positionAtMaximum READ positionAtMaximum WRITE setPositionAtMaximum NOTIFY positionAtMaximumChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)

public:
    explicit KelvoRangeModel(QObject *parent = nullptr);

    qreal value() const;
    qreal minimum() const { return m_minimum; }
    qreal maximum() const { return m_maximum; }
    qreal stepSize() const { return m_stepSize; }
    qreal position() const;
    qreal positionAtMinimum() const { return m_positionAtMinimum; }
    qreal positionAtMaximum() const { return m_positionAtMaximum; }
    bool inverted() const { return m_inverted; }

    void setMinimum(qreal minimum);
    void setMaximum(qreal maximum);
    void setRange(qreal minimum, qreal maximum);
    void setStepSize(qreal stepSize);
    void setPositionAtMinimum(qreal position);
    void setPositionAtMaximum(qreal position);
    void setPositionRange(qreal atMinimum, qreal atMaximum);
    void setInverted(bool inverted);

    Q_INVOKABLE qreal valueForPosition(qreal position) const;
    Q_INVOKABLE qreal positionForValue(qreal value) const;

public Q_SLOTS:
    void setValue(qreal value);
    void setPosition(qreal position);
    void toMinimum();
    void toMaximum();

Q_SIGNALS:
    void valueChanged(qreal value);
    void minimumChanged(qreal min);
    void maximumChanged(qreal max);
    void stepSizeChanged(qreal stepSize);
    void positionChanged(qreal position);
    void positionAtMinimumChanged(qreal min);
    void positionAtMaximumChanged(qreal max);
    void invertedChanged(bool inverted);

private:
    qreal startPosition() const { return m_inverted ? m_positionAtMaximum : m_positionAtMinimum; }
    qreal endPosition() const { return m_inverted ? m_positionAtMinimum : m_positionAtMaximum; }
    // Positions per unit of value; 0 for a range of no width.
    qreal positionsPerValue() const;
    qreal snappedValue(qreal value) const;
    qreal snappedPosition(qreal position) const;
    // Emits the change signals of what the published value and position became.
    void publish(qreal oldValue, qreal oldPosition);

    qreal m_value = 0; // internal, unsnapped
    qreal m_position = 0; // internal, unsnapped
    qreal m_minimum = 0;
    qreal m_maximum = 99;
    qreal m_stepSize = 0;
    qreal m_positionAtMinimum = 0;
    qreal m_positionAtMaximum = 0;
    bool m_inverted = false;
};
