#pragma once

namespace engine {

// Receives the device's back and menu keys.
class KeypadDelegate
{
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() = 0;
    virtual void keyMenuClicked() = 0;
};

} // namespace engine
