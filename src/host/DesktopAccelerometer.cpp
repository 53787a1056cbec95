/*
 * Picks the source of the engine's accelerometer samples. The constructor tries to start a real
 * sensor, whose readings arrive by signal, while held arrow keys are kept as flags and turned into
 * one sample per call of deliverKeyboardSample(). The first sensor reading sets m_sensorDelivers,
 * which silences the keyboard path for good.
 */
#include "DesktopAccelerometer.h"

#include "engine/Director.h"

#include <QAccelerometer>
#include <QKeyEvent>

namespace {

constexpr double StandardGravity = 9.80665; // m/s² in one g

} // namespace

DesktopAccelerometer::DesktopAccelerometer(QObject *parent)
    : QObject(parent)
{
    // The sensor is chosen by identifier, because a default choice could be the dummy back end.
    const QByteArray identifier = realSensorIdentifier();
    if (identifier.isEmpty())
        return;
    auto *sensor = new QAccelerometer(this);
    sensor->setIdentifier(identifier);
    if (sensor->connectToBackend() && sensor->start()) {
        m_sensor = sensor;
        connect(sensor, &QSensor::readingChanged, this, &DesktopAccelerometer::deliverSensorReading);
    } else {
        delete sensor;
    }
}

// Qt Sensors' dummy back end reports a device standing upright on every machine: it is no sensor.
QByteArray DesktopAccelerometer::realSensorIdentifier()
{
    const QList<QByteArray> identifiers = QSensor::sensorsForType(QAccelerometer::sensorType);
    for (const QByteArray &identifier : identifiers) {
        if (!identifier.startsWith("dummy."))
            return identifier;
    }
    return {};
}

void DesktopAccelerometer::deliverSensorReading()
{
    const QAccelerometerReading *reading = m_sensor ? m_sensor->reading() : nullptr;
    if (!reading)
        return;
    // Set here and not at start, so a sensor that starts but stays silent leaves the arrow keys
    // working.
    m_sensorDelivers = true;
    // The reading comes in m/s² and microseconds, the sample leaves in g and seconds: 9.80665
    // becomes 1.
    engine::Director::instance().accelerometer().deliverSample(reading->x() / StandardGravity,
                                                               reading->y() / StandardGravity,
                                                               reading->z() / StandardGravity,
                                                               double(reading->timestamp()) / 1e6);
}

void DesktopAccelerometer::followKey(const QKeyEvent &event, bool pressed)
{
    // Auto-repeat can arrive as releases and presses of a key still held, which would make the
    // tilt flicker.
    if (m_sensorDelivers || event.isAutoRepeat())
        return;
    switch (event.key()) {
    case Qt::Key_Left: m_left = pressed; break;
    case Qt::Key_Right: m_right = pressed; break;
    case Qt::Key_Up: m_up = pressed; break;
    case Qt::Key_Down: m_down = pressed; break;
    default: break;
    }
}

void DesktopAccelerometer::deliverKeyboardSample(double timestamp)
{
    if (m_sensorDelivers)
        return;
    // Opposite keys held together cancel out: 0.5 - 0.5 = 0.
    const double x = (m_right ? KeyTilt : 0) - (m_left ? KeyTilt : 0);
    const double y = (m_up ? KeyTilt : 0) - (m_down ? KeyTilt : 0);
    engine::Director::instance().accelerometer().deliverSample(x, y, -1, timestamp);
}
