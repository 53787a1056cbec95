/*
 * Keeps an action's target and turns frame times into progress for timed actions.
 */
#include "Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node *target)
{
    m_target = target;
}

void Action::stop()
{
    m_target = nullptr;
}

FiniteTimeAction::FiniteTimeAction(float duration) : m_duration(std::max(0.f, duration))
{
}

void FiniteTimeAction::startWithTarget(Node *target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void FiniteTimeAction::step(float dt)
{
    m_elapsed += dt;
    // With 0.5 of 2 seconds elapsed t is 0.25; a zero duration gives 1 without dividing.
    update(m_duration > 0 ? std::min(1.f, m_elapsed / m_duration) : 1.f);
}

bool FiniteTimeAction::isDone() const
{
    return m_elapsed >= m_duration;
}

} // namespace engine
