/*
 * Passes finite acceleration samples to the current delegate and tells the host whether one
 * received them.
 */
#include "Accelerometer.h"

#include "AccelerometerDelegate.h"

#include <cmath>

namespace engine {

void Accelerometer::removeDelegate(const AccelerometerDelegate *delegate)
{
    if (m_delegate == delegate)
        m_delegate = nullptr;
}

bool Accelerometer::deliverSample(double x, double y, double z, double timestamp)
{
    // The finite check covers the three components; the timestamp is passed on as it comes.
    if (!m_delegate || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    m_delegate->didAccelerate(x, y, z, timestamp);
    return true;
}

} // namespace engine
