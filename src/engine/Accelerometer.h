#pragma once

namespace engine {

class AccelerometerDelegate;

// The device's accelerometer: the host delivers samples, and the one delegate (the one set last)
// receives them. A sample with a component that is not a finite number is dropped.
class Accelerometer
{
public:
    AccelerometerDelegate *delegate() const { return m_delegate; }
    void setDelegate(AccelerometerDelegate *delegate) { m_delegate = delegate; }
    // Clears the delegate only while it is `delegate`, so that a receiver leaving never silences the
    // one that replaced it.
    void removeDelegate(const AccelerometerDelegate *delegate);

    // Returns whether a delegate received the sample.
    bool deliverSample(double x, double y, double z, double timestamp);

private:
    AccelerometerDelegate *m_delegate = nullptr;
};

} // namespace engine
