/*
 * Accumulates frame time in seconds and reports it to Qt in milliseconds.
 */
#include "frame/FrameAnimationDriver.h"

#include <QVariantAnimation>
#include <cmath>

FrameAnimationDriver::FrameAnimationDriver(QObject *parent)
    : QAnimationDriver(parent)
    , m_keepDriverRunning(new QVariantAnimation(this))
{
    m_keepDriverRunning->setStartValue(0.0);
    m_keepDriverRunning->setEndValue(1.0);
    m_keepDriverRunning->setDuration(1000);
    m_keepDriverRunning->setLoopCount(-1);
}

void FrameAnimationDriver::installFrameClock()
{
    install();
    m_keepDriverRunning->start();
}

void FrameAnimationDriver::advanceFrame(double dt)
{
    // Time is added before advance(), which reads elapsed(); a negative step cannot turn the clock
    // back.
    if (dt > 0.0)
        m_seconds += dt;
    advance();
}

qint64 FrameAnimationDriver::elapsed() const
{
    // Rounding the total keeps errors from adding up: frames of 1/60 s give 17, 33, 50.
    return std::llround(m_seconds * 1000.0);
}
