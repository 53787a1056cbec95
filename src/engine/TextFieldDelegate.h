#pragma once

#include <QString>

namespace engine {

class TextFieldTTF;

// Told what happens to a text field while the input method edits it. The insert and delete calls come
// before the field changes: returning true means the delegate handled the edit, and the field then
// leaves its text alone.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual void onTextFieldAttachWithIME(TextFieldTTF &field) = 0;
    virtual void onTextFieldDetachWithIME(TextFieldTTF &field) = 0;
    virtual bool onTextFieldInsertText(TextFieldTTF &field, const QString &text, int length) = 0;
    virtual bool onTextFieldDeleteBackward(TextFieldTTF &field, const QString &deleted, int length) = 0;
    // The field is being drawn.
    virtual void onDraw(TextFieldTTF &field) = 0;
};

} // namespace engine
