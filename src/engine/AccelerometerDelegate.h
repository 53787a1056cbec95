#pragma once

namespace engine {

// Receives the device's acceleration samples: x, y and z in g, and when the sample was taken, in
// seconds of a clock of the host's choosing.
class AccelerometerDelegate
{
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void didAccelerate(double x, double y, double z, double timestamp) = 0;
};

} // namespace engine
