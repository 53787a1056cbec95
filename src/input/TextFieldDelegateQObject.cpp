/*
 * Relays the field's callbacks as signals. The insert and delete callbacks only announce an edit;
 * the resulting text goes out from onDraw() at a later draw.
 */
#include "TextFieldDelegateQObject.h"

#include "engine/TextFieldTTF.h"

TextFieldDelegateQObject::TextFieldDelegateQObject(bool removeOnDetach, QObject *parent)
    : QObject(parent)
    , m_removeOnDetach(removeOnDetach)
{
}

void TextFieldDelegateQObject::onTextFieldAttachWithIME(engine::TextFieldTTF &)
{
    Q_EMIT textInputStarted();
}

void TextFieldDelegateQObject::onTextFieldDetachWithIME(engine::TextFieldTTF &field)
{
    // Recorded before the signal, so that the next draw does not report the same text again as an
    // update.
    m_reportedText = field.text();
    Q_EMIT textInputFinished(true, field.text());
    if (m_removeOnDetach)
        field.removeFromParent();
}

bool TextFieldDelegateQObject::onTextFieldInsertText(engine::TextFieldTTF &, const QString &text, int length)
{
    Q_EMIT insertText(text, length);
    return false;
}

bool TextFieldDelegateQObject::onTextFieldDeleteBackward(engine::TextFieldTTF &, const QString &deleted, int length)
{
    Q_EMIT deleteText(deleted, length);
    return false;
}

void TextFieldDelegateQObject::onDraw(engine::TextFieldTTF &field)
{
    if (field.text() == m_reportedText)
        return;
    m_reportedText = field.text();
    Q_EMIT updateText(m_reportedText);
}
