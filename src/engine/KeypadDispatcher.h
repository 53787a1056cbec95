#pragma once

#include "KeyEvent.h"

#include <functional>
#include <vector>

namespace engine {

class KeypadDelegate;

enum class KeypadKey { Back, Menu };

// Delivers back and menu to every registered receiver in registration order, and every other key to
// the one key listener a host or module installs.
class KeypadDispatcher
{
public:
    using KeyListener = std::function<void(const KeyEvent &)>;

    void addDelegate(KeypadDelegate *delegate);
    void removeDelegate(KeypadDelegate *delegate);
    bool hasDelegate(const KeypadDelegate *delegate) const;

    // Returns whether any receiver got the key.
    bool dispatchKeypad(KeypadKey key);

    void setKeyListener(KeyListener listener) { m_keyListener = std::move(listener); }
    // Returns whether a listener got the event.
    bool dispatchKeyEvent(const KeyEvent &event);

private:
    std::vector<KeypadDelegate *> m_delegates;
    KeyListener m_keyListener;
};

} // namespace engine
