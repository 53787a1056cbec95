/*
 * Forwards typed text and editing keys to the attached text field, and ignores them when there is
 * none.
 */
#include "InputMethod.h"

#include "TextFieldTTF.h"

namespace engine {

void InputMethod::insertText(const QString &text)
{
    if (m_field && !text.isEmpty())
        m_field->insertText(text);
}

void InputMethod::deleteBackward()
{
    if (m_field)
        m_field->deleteBackward();
}

void InputMethod::finishInput()
{
    if (m_field)
        m_field->detachWithIME();
}

void InputMethod::release(const TextFieldTTF *field)
{
    // A field that is no longer the attached one must not detach its successor.
    if (m_field == field)
        m_field = nullptr;
}

} // namespace engine
