/*
 * Stores the three axes first, then announces them with one signal.
 */
#include "AccelerometerReading.h"

AccelerometerReading::AccelerometerReading(QObject *parent)
    : QObject(parent)
{
}

void AccelerometerReading::setAll(qreal x, qreal y, qreal z)
{
    m_x = x;
    m_y = y;
    m_z = z;
    Q_EMIT readingChanged();
}
