/*
 * Wraps a function in a zero-length action; update() ignores its time argument and skips an empty
 * function.
 */
#include "CallFunc.h"

namespace engine {

CallFuncPtr CallFunc::create(Function function)
{
    return std::make_shared<CallFunc>(std::move(function));
}

CallFunc::CallFunc(Function function) : FiniteTimeAction(0), m_function(std::move(function))
{
}

void CallFunc::update(float)
{
    if (m_function)
        m_function(target());
}

} // namespace engine
