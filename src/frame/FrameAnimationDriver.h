#pragma once

#include <QAnimationDriver>

class QVariantAnimation;

// Drives every Qt animation, Behavior and QML Timer from the engine's frame loop instead of the
// wall clock, so the same frames always produce the same animation state.
class FrameAnimationDriver : public QAnimationDriver
{
    Q_OBJECT
public:
    explicit FrameAnimationDriver(QObject *parent = nullptr);

    // Installs the driver for this thread. Must happen before the first Qt Quick window exists,
    // which would otherwise bring a driver of its own.
    void installFrameClock();

    // Adds `dt` seconds of game time and lets running animations catch up to it.
    void advanceFrame(double dt);

    qint64 elapsed() const override;

private:
    // When only pauses run (QML Timers are pauses), Qt stops the driver and waits on a wall-clock
    // timer instead; an endless animation of no consequence keeps the driver in charge.
    QVariantAnimation *m_keepDriverRunning = nullptr;
    double m_seconds = 0.0;
};
