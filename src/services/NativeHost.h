#pragma once

#include <QString>
#include <functional>

// What the platform around the game does for the native utilities: its own dialogs, other
// applications, the device. Dialog answers come back through the answer functions, from any thread,
// carrying the handle the request was made with.
class NativeHost
{
public:
    using MessageBoxAnswer = std::function<void(qint64 handle, bool accepted)>;
    using TextInputAnswer = std::function<void(qint64 handle, bool accepted, const QString &enteredText)>;

    virtual ~NativeHost() = default;

    // Called by the native utilities when the host is installed.
    void setAnswerFunctions(MessageBoxAnswer messageBox, TextInputAnswer textInput)
    {
        m_messageBoxAnswer = std::move(messageBox);
        m_textInputAnswer = std::move(textInput);
    }

    // `buttons` 1: a single OK button; 2 and more: OK and Cancel. OK accepts.
    virtual void displayMessageBox(qint64 handle, const QString &title, const QString &description, int buttons) = 0;
    virtual void displayTextInput(qint64 handle, const QString &title, const QString &description,
                                  const QString &placeholder, const QString &text) = 0;
    // Requests of a handle that no longer lives are dropped unanswered.
    virtual void forgetHandle(qint64 handle) = 0;
    virtual void openUrl(const QString &url) = 0;
    virtual void vibrate() = 0;
    virtual void setDisplaySleepEnabled(bool enabled) = 0;

protected:
    void answerMessageBox(qint64 handle, bool accepted) const
    {
        if (m_messageBoxAnswer)
            m_messageBoxAnswer(handle, accepted);
    }
    void answerTextInput(qint64 handle, bool accepted, const QString &enteredText) const
    {
        if (m_textInputAnswer)
            m_textInputAnswer(handle, accepted, enteredText);
    }

private:
    MessageBoxAnswer m_messageBoxAnswer;
    TextInputAnswer m_textInputAnswer;
};
