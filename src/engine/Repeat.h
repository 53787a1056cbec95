/*
 * Declares an action that spreads its own progress over repeated runs of another action.
 */
#pragma once

#include "Action.h"

namespace engine {

class Repeat;
using RepeatPtr = std::shared_ptr<Repeat>;

// Runs an action `times` times in a row (at least once).
class Repeat : public FiniteTimeAction
{
public:
    static RepeatPtr create(const FiniteTimeActionPtr &inner, unsigned times);
    Repeat(const FiniteTimeActionPtr &inner, unsigned times);

    const FiniteTimeActionPtr &innerAction() const { return m_inner; }
    unsigned times() const { return m_times; }

    void startWithTarget(Node *target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeActionPtr m_inner;
    unsigned m_times;
    // Runs finished and stopped since the last start; never above m_times.
    unsigned m_completed = 0;
    // Keeps stop() from stopping again an inner action that update() has already stopped.
    bool m_innerRunning = false;
};

} // namespace engine
