#pragma once

#include "AccelerometerReading.h"

#include "engine/AccelerometerDelegate.h"

#include <QQuickItem>

// The device's acceleration for documents ("Accelerometer"). While active it is the engine
// accelerometer's one receiver (the item activated last wins), and it publishes a sample in `reading`
// only when the sample, smoothed with the one before, differs from the published one by more than the
// threshold on some axis: small jitter changes nothing.
class AccelerometerItem : public QQuickItem, public engine::AccelerometerDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(AccelerometerReading *reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(qreal changeSignalThreshold READ changeSignalThreshold WRITE setChangeSignalThreshold
                   NOTIFY changeSignalThresholdChanged)
    Q_PROPERTY(qreal filterFactor READ filterFactor WRITE setFilterFactor NOTIFY filterValueChanged)

public:
    explicit AccelerometerItem(QQuickItem *parent = nullptr);
    ~AccelerometerItem() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    AccelerometerReading *reading() const { return m_reading; }
    qreal changeSignalThreshold() const { return m_changeSignalThreshold; }
    void setChangeSignalThreshold(qreal threshold);
    qreal filterFactor() const { return m_filterFactor; }
    void setFilterFactor(qreal factor);

    void didAccelerate(double x, double y, double z, double timestamp) override;

Q_SIGNALS:
    void activeChanged();
    void readingChanged();
    void changeSignalThresholdChanged();
    void filterValueChanged();

protected:
    void componentComplete() override;

private:
    void followActive();

    bool m_active = true;
    float m_changeSignalThreshold = 0.01f;
    float m_filterFactor = 0.05f;
    float m_previous[3] = {0, 0, 0};
    AccelerometerReading *m_reading = nullptr; // child
};
