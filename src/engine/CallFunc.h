#pragma once

#include "Action.h"

#include <functional>

namespace engine {

class CallFunc;
using CallFuncPtr = std::shared_ptr<CallFunc>;

// Calls a function once, on the frame it runs; takes no time. The function gets the action's target.
class CallFunc : public FiniteTimeAction
{
public:
    using Function = std::function<void(Node *target)>;

    static CallFuncPtr create(Function function);
    explicit CallFunc(Function function);

    void update(float t) override;

private:
    Function m_function;
};

} // namespace engine
