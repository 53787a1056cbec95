#pragma once

#include <QAccelerometer>
#include <QObject>
#include <QPointer>

class QKeyEvent;

// Feeds the engine's accelerometer on a desktop: from the machine's sensor once it delivers a reading,
// and from the arrow keys until then, which tilt the device while they are held (left and right along
// x, up and down along y; lying flat, z is -1 g). A sensor back end may start on a machine with no
// sensor and stay silent, so starting proves nothing.
class DesktopAccelerometer : public QObject
{
    Q_OBJECT

public:
    // How far a held arrow key tilts, in g.
    static constexpr double KeyTilt = 0.5;

    explicit DesktopAccelerometer(QObject *parent = nullptr);

    bool usesSensor() const { return m_sensorDelivers; }

    // Arrow keys change the tilt; other keys are ignored.
    void followKey(const QKeyEvent &event, bool pressed);
    // Once per frame: the keyboard's tilt as a sample (the sensor delivers its own).
    void deliverKeyboardSample(double timestamp);

private:
    static QByteArray realSensorIdentifier();
    void deliverSensorReading();

    QPointer<QAccelerometer> m_sensor;
    bool m_sensorDelivers = false;
    bool m_left = false, m_right = false, m_up = false, m_down = false;
};
