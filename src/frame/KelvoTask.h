#pragma once

#include <QObject>

class ISchedulable;

// Turns the variable frame time into updates of one scheduled object, either
// at the object's own fixed period (accumulated) or passed straight through.
class KelvoTask : public QObject
{
    Q_OBJECT

public:
    KelvoTask(ISchedulable *schedulable, float updateRate, QObject *parent);

    ISchedulable *schedulable() const { return m_schedulable; }

    float updateRate() const { return m_updateRate; }
    void setUpdateRate(float rate) { m_updateRate = rate; }

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    int method() const { return m_method; }
    void setMethod(int method) { m_method = method; }

    float accumulatedTime() const { return m_accumulatedTime; }

    void run(float dt);

private:
    void runAccumulated(float dt);

    float m_accumulatedTime = 0.0f;
    float m_updateRate;
    bool m_paused = false;
    ISchedulable *m_schedulable;
    int m_method = 0;
};
