/*
 * Keeps an ordered list of receivers for back and menu, and hands other keys to a single listener.
 */
#include "KeypadDispatcher.h"

#include "KeypadDelegate.h"

#include <algorithm>

namespace engine {

void KeypadDispatcher::addDelegate(KeypadDelegate *delegate)
{
    // A second registration is ignored, so one key press reaches a receiver once.
    if (delegate && !hasDelegate(delegate))
        m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate *delegate)
{
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

bool KeypadDispatcher::hasDelegate(const KeypadDelegate *delegate) const
{
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool KeypadDispatcher::dispatchKeypad(KeypadKey key)
{
    // A receiver may unregister itself or others while handling the key.
    const std::vector<KeypadDelegate *> delegates = m_delegates;
    bool delivered = false;
    for (KeypadDelegate *delegate : delegates) {
        // The copy may still hold a receiver removed by an earlier one, perhaps already destroyed,
        // so the live list is asked before each call. Receivers added meanwhile wait for the next
        // key.
        if (!hasDelegate(delegate))
            continue;
        delivered = true;
        if (key == KeypadKey::Back)
            delegate->keyBackClicked();
        else
            delegate->keyMenuClicked();
    }
    return delivered;
}

bool KeypadDispatcher::dispatchKeyEvent(const KeyEvent &event)
{
    if (!m_keyListener)
        return false;
    m_keyListener(event);
    return true;
}

} // namespace engine
