#pragma once

#include "services/NativeHost.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <deque>

// The host of headless runs and tests: dialogs are answered from a script of answers instead of a
// person, and what the game asked for is recorded. A dialog with no scripted answer is rejected at
// once, or, with holdUnscripted, waits until answerPending() (callable from any thread).
class ScriptedNativeHost : public NativeHost
{
public:
    struct Request
    {
        enum Kind { MessageBox, TextInput } kind;
        qint64 handle;
        QString title;
        QString description;
        QString placeholder;
        QString text;
        int buttons;
    };

    void scriptAnswer(bool accepted, const QString &enteredText = QString());
    void setHoldUnscripted(bool hold) { m_holdUnscripted = hold; }
    // Answers the oldest waiting dialog; false if none waits.
    bool answerPending(bool accepted, const QString &enteredText = QString());

    QList<Request> requests() const;
    QStringList openedUrls() const { return m_openedUrls; }
    int vibrations() const { return m_vibrations; }
    QList<bool> displaySleepSettings() const { return m_displaySleepSettings; }

    void displayMessageBox(qint64 handle, const QString &title, const QString &description, int buttons) override;
    void displayTextInput(qint64 handle, const QString &title, const QString &description, const QString &placeholder,
                          const QString &text) override;
    void forgetHandle(qint64 handle) override;
    void openUrl(const QString &url) override;
    void vibrate() override;
    void setDisplaySleepEnabled(bool enabled) override;

private:
    struct Answer
    {
        bool accepted;
        QString enteredText;
    };
    void receive(const Request &request);
    void deliver(const Request &request, const Answer &answer) const;

    mutable QMutex m_mutex;
    QList<Request> m_requests;
    std::deque<Answer> m_script;
    std::deque<Request> m_pending;
    bool m_holdUnscripted = false;
    QStringList m_openedUrls;
    int m_vibrations = 0;
    QList<bool> m_displaySleepSettings;
};
