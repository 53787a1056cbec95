/*
 * Holds three read-only properties that share one change signal. setAll() is neither a slot nor
 * invokable, so QML can read the sample but not write it.
 */
#pragma once

#include <QObject>

// One acceleration sample, in g along the device's axes.
class AccelerometerReading : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal x READ x NOTIFY readingChanged)
    Q_PROPERTY(qreal y READ y NOTIFY readingChanged)
    Q_PROPERTY(qreal z READ z NOTIFY readingChanged)

public:
    explicit AccelerometerReading(QObject *parent = nullptr);

    qreal x() const { return m_x; }
    qreal y() const { return m_y; }
    qreal z() const { return m_z; }
    // Signals even when the values are unchanged.
    void setAll(qreal x, qreal y, qreal z);

Q_SIGNALS:
    void readingChanged();

private:
    qreal m_x = 0;
    qreal m_y = 0;
    qreal m_z = 0;
};
