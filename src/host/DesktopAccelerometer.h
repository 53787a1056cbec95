#pragma once

#include <QAccelerometer>
#include <QObject>
#include <QPointer>

class QKeyEvent;

// Feeds the engine's accelerometer on a desktop: from the machine's sensor where it has one, and from
// the arrow keys otherwise, which tilt the device while they are held (left and right along x, up and
// down along y; lying flat, z is -1 g).
class DesktopAccelerometer : public QObject
{
    Q_OBJECT

public:
    // How far a held arrow key tilts, in g.
    static constexpr double KeyTilt = 0.5;

    explicit DesktopAccelerometer(QObject *parent = nullptr);

    bool usesSensor() const { return m_sensor != nullptr; }

    // Arrow keys change the tilt; other keys are ignored.
    void followKey(const QKeyEvent &event, bool pressed);
    // Once per frame: the keyboard's tilt as a sample (the sensor delivers its own).
    void deliverKeyboardSample(double timestamp);

private:
    void deliverSensorReading();

    QPointer<QAccelerometer> m_sensor;
    bool m_left = false, m_right = false, m_up = false, m_down = false;
};
