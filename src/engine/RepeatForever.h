#pragma once

#include "Action.h"

namespace engine {

class RepeatForever;
using RepeatForeverPtr = std::shared_ptr<RepeatForever>;

// Restarts an action every time it ends, never done; stop it by stopping the action.
class RepeatForever : public Action
{
public:
    static RepeatForeverPtr create(const FiniteTimeActionPtr &inner);
    explicit RepeatForever(const FiniteTimeActionPtr &inner);

    const FiniteTimeActionPtr &innerAction() const { return m_inner; }

    void startWithTarget(Node *target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    FiniteTimeActionPtr m_inner;
};

} // namespace engine
