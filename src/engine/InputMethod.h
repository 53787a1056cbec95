#pragma once

#include <QString>

namespace engine {

class TextFieldTTF;

// The platform's text input (the software keyboard on a phone, the keyboard on a desktop): at most one
// text field is attached at a time and receives what the user types. The host feeds it while a field
// is attached and gives it the keys before anything else.
class InputMethod
{
public:
    TextFieldTTF *attachedField() const { return m_field; }
    bool isAttached() const { return m_field != nullptr; }

    // Text the user entered: appended to the field.
    void insertText(const QString &text);
    // The key that deletes the character before the cursor.
    void deleteBackward();
    // Enter or Return: the user is done, the field is detached.
    void finishInput();

private:
    friend class TextFieldTTF;
    void attach(TextFieldTTF *field) { m_field = field; }
    void release(const TextFieldTTF *field);

    TextFieldTTF *m_field = nullptr;
};

} // namespace engine
