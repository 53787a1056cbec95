#pragma once

#include <QString>
#include <Qt>

namespace engine {

// A key that is not one of the key-pad's keys, as the host received it.
struct KeyEvent
{
    int key = 0; // Qt::Key
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool pressed = true; // false: released
    bool autoRepeat = false;
};

} // namespace engine
