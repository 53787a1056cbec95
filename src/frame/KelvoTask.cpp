#include "frame/KelvoTask.h"

#include "frame/ISchedulable.h"

namespace {
constexpr double kMaxFrameTime = 0.1;
// A tiny period would otherwise run a huge number of steps in one frame and
// freeze the game: past this many the frame drops the rest of its time.
constexpr int kMaxFixedStepsPerFrame = 32;
}

KelvoTask::KelvoTask(ISchedulable *schedulable, float updateRate, QObject *parent)
    : QObject(parent)
    , m_updateRate(updateRate)
    , m_schedulable(schedulable)
{
}

void KelvoTask::run(float dt)
{
    if (m_paused)
        return;
    // A long frame (a hitch, the return from the background) advances game
    // time by at most this much, so there is never an unbounded catch-up.
    if (double(dt) > kMaxFrameTime)
        dt = float(kMaxFrameTime);
    if (m_method != 0)
        m_schedulable->scheduledUpdate(dt);
    else
        runAccumulated(dt);
}

void KelvoTask::runAccumulated(float dt)
{
    // A period that is not positive has no fixed step to hand out: such a
    // task gets the frame time once per pass, as if it were not accumulated.
    if (!(m_updateRate > 0.0f)) {
        m_schedulable->scheduledUpdate(dt);
        return;
    }
    m_accumulatedTime += dt;
    for (int steps = 0; m_accumulatedTime > m_updateRate; ++steps) {
        if (steps == kMaxFixedStepsPerFrame) {
            m_accumulatedTime = 0.0f;
            break;
        }
        const float before = m_accumulatedTime;
        m_accumulatedTime -= m_updateRate;
        m_schedulable->scheduledUpdate(m_updateRate);
        // A period below the float resolution of the remainder would never
        // consume it; stop rather than loop forever.
        if (!(m_accumulatedTime < before))
            break;
    }
}
