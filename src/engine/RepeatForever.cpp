#include "RepeatForever.h"

namespace engine {

RepeatForeverPtr RepeatForever::create(const FiniteTimeActionPtr &inner)
{
    return std::make_shared<RepeatForever>(inner);
}

RepeatForever::RepeatForever(const FiniteTimeActionPtr &inner) : m_inner(inner)
{
}

void RepeatForever::startWithTarget(Node *target)
{
    Action::startWithTarget(target);
    if (m_inner)
        m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    if (m_inner && m_inner->target())
        m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt)
{
    if (!m_inner)
        return;
    m_inner->step(dt);
    if (!target())
        return; // the round stopped this action (say, by removing its node)
    // A long frame may span several rounds; a round of no duration runs once per frame.
    while (m_inner->isDone()) {
        const float overshoot = m_inner->elapsed() - m_inner->duration();
        m_inner->stop();
        m_inner->startWithTarget(target());
        if (m_inner->duration() <= 0 || overshoot <= 0)
            break;
        m_inner->step(overshoot);
    }
}

} // namespace engine
