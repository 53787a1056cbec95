/*
 * Plays an inner action several times within one progress value from 0 to 1. startWithTarget()
 * opens the first run, update() closes the runs that progress has passed and opens the next, and
 * stop() ends a run still open. The count of closed runs carries over between updates.
 */
#include "Repeat.h"

#include <algorithm>
#include <cmath>

namespace engine {

RepeatPtr Repeat::create(const FiniteTimeActionPtr &inner, unsigned times)
{
    return std::make_shared<Repeat>(inner, times);
}

Repeat::Repeat(const FiniteTimeActionPtr &inner, unsigned times)
    : FiniteTimeAction(inner ? inner->duration() * float(std::max(1u, times)) : 0),
      m_inner(inner),
      m_times(std::max(1u, times))
{
}

void Repeat::startWithTarget(Node *target)
{
    if (m_inner)
        setDuration(m_inner->duration() * float(m_times));
    FiniteTimeAction::startWithTarget(target);
    m_completed = 0;
    m_innerRunning = false;
    if (m_inner) {
        m_inner->startWithTarget(target);
        m_innerRunning = true;
    }
}

void Repeat::stop()
{
    if (m_innerRunning)
        m_inner->stop();
    m_innerRunning = false;
    FiniteTimeAction::stop();
}

void Repeat::update(float t)
{
    if (!m_inner)
        return;
    // Whole repetitions reached by now; each one finishes at its end and the next one starts.
    const float progress = t * float(m_times);
    // With 3 times, t = 0.5 gives progress 1.5: one run closes and the second gets 0.5. From t = 1
    // the count is m_times itself, whatever the rounding.
    const unsigned reached = t >= 1 ? m_times : std::min(m_times, unsigned(std::floor(progress)));
    while (m_completed < reached) {
        m_inner->update(1);
        if (!target())
            return; // the repetition stopped this action (say, by removing its node)
        m_inner->stop();
        m_innerRunning = false;
        ++m_completed;
        if (m_completed == m_times)
            return;
        m_inner->startWithTarget(target());
        m_innerRunning = true;
    }
    if (m_innerRunning)
        m_inner->update(progress - float(m_completed));
}

} // namespace engine
