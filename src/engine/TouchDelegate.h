#pragma once

#include "TouchSet.h"

namespace engine {

// Receives touch sets from the touch dispatcher. touchesBegan returns whether the receiver claims
// the touches: claimed touches go on to their claimant alone (moved, ended, cancelled) and reach no
// receiver of lower priority.
class TouchDelegate
{
public:
    virtual ~TouchDelegate() = default;
    virtual bool touchesBegan(const TouchSet &touches) = 0;
    virtual void touchesMoved(const TouchSet &touches) = 0;
    virtual void touchesEnded(const TouchSet &touches) = 0;
    virtual void touchesCancelled(const TouchSet &touches) = 0;
};

} // namespace engine
