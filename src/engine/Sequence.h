#pragma once

#include "Action.h"

#include <vector>

namespace engine {

class Sequence;
using SequencePtr = std::shared_ptr<Sequence>;

// Runs actions one after the other; an action of zero duration (a call-back) runs on the frame
// its predecessor ends.
class Sequence : public FiniteTimeAction
{
public:
    static SequencePtr create(std::vector<FiniteTimeActionPtr> actions);
    static SequencePtr create(const FiniteTimeActionPtr &first, const FiniteTimeActionPtr &second);
    explicit Sequence(std::vector<FiniteTimeActionPtr> actions);

    const std::vector<FiniteTimeActionPtr> &actions() const { return m_actions; }

    void startWithTarget(Node *target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeActionPtr> m_actions;
    std::vector<float> m_ends; // end of each action as a fraction of the whole
    int m_current = -1;
};

} // namespace engine
