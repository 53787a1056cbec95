/*
 * Plays actions one after another by mapping a progress value from 0 to 1 onto their shares of the
 * total duration. startWithTarget() works out where each share ends, update() moves through the
 * shares, and stop() ends the action still open. The first action starts in the first update(),
 * not together with the sequence.
 */
#include "Sequence.h"

#include <algorithm>

namespace engine {

namespace {

float totalDuration(const std::vector<FiniteTimeActionPtr> &actions)
{
    float total = 0;
    for (const FiniteTimeActionPtr &action : actions)
        total += action->duration();
    return total;
}

std::vector<FiniteTimeActionPtr> withoutNulls(std::vector<FiniteTimeActionPtr> actions)
{
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return actions;
}

} // namespace

SequencePtr Sequence::create(std::vector<FiniteTimeActionPtr> actions)
{
    return std::make_shared<Sequence>(std::move(actions));
}

SequencePtr Sequence::create(const FiniteTimeActionPtr &first, const FiniteTimeActionPtr &second)
{
    return create(std::vector<FiniteTimeActionPtr>{first, second});
}

Sequence::Sequence(std::vector<FiniteTimeActionPtr> actions)
    : FiniteTimeAction(0), m_actions(withoutNulls(std::move(actions)))
{
    setDuration(totalDuration(m_actions));
}

void Sequence::startWithTarget(Node *target)
{
    setDuration(totalDuration(m_actions));
    FiniteTimeAction::startWithTarget(target);
    m_ends.clear();
    float end = 0;
    for (const FiniteTimeActionPtr &action : m_actions) {
        end += action->duration();
        // Durations 1 and 3 give ends 0.25 and 1, so t = 0.5 hands the second action 0.25 / 0.75,
        // a third. With no total duration every end is 1.
        m_ends.push_back(duration() > 0 ? end / duration() : 1.f);
    }
    // Rounding in the division could leave the last end off 1; the exact value makes t = 1 finish
    // the last action.
    if (!m_ends.empty())
        m_ends.back() = 1;
    m_current = -1;
}

void Sequence::stop()
{
    if (m_current >= 0 && m_current < int(m_actions.size()))
        m_actions[size_t(m_current)]->stop();
    m_current = -1;
    FiniteTimeAction::stop();
}

void Sequence::update(float t)
{
    const int count = int(m_actions.size());
    if (m_current < 0 && count > 0) {
        m_current = 0;
        m_actions[0]->startWithTarget(target());
    }
    while (m_current >= 0 && m_current < count) {
        const size_t i = size_t(m_current);
        const float start = i == 0 ? 0 : m_ends[i - 1];
        const float end = m_ends[i];
        if (t < end) {
            m_actions[i]->update(end > start ? (t - start) / (end - start) : 1.f);
            return;
        }
        // A large step completes each action it passes, in order, so none is skipped.
        m_actions[i]->update(1);
        if (!target())
            return; // the finished action stopped this sequence (say, by removing its node)
        m_actions[i]->stop();
        // Past the last action the index equals the count, which keeps later updates and stop()
        // from touching an action again.
        ++m_current;
        if (m_current < count)
            m_actions[size_t(m_current)]->startWithTarget(target());
    }
}

} // namespace engine
