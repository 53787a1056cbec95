#pragma once

#include "services/NativeHost.h"

#include <QPointer>
#include <QString>
#include <deque>

#include <QDialog>
class QWindow;

// The desktop's own dialogs for a game window: Qt Widgets message boxes and text inputs, modal to the
// game window, shown one at a time in the order asked for, so the frame loop goes on while one is open.
class DesktopNativeHost : public NativeHost
{
public:
    explicit DesktopNativeHost(QWindow *gameWindow);
    ~DesktopNativeHost() override;

    // The dialog on screen, or null.
    QDialog *currentDialog() const { return m_current; }

    void displayMessageBox(qint64 handle, const QString &title, const QString &description, int buttons) override;
    void displayTextInput(qint64 handle, const QString &title, const QString &description, const QString &placeholder,
                          const QString &text) override;
    void forgetHandle(qint64 handle) override;
    void openUrl(const QString &url) override;
    void vibrate() override;
    void setDisplaySleepEnabled(bool enabled) override;

private:
    struct Request
    {
        bool textInput;
        qint64 handle;
        QString title;
        QString description;
        QString placeholder;
        QString text;
        int buttons;
    };
    void enqueue(const Request &request);
    void showNext();
    QDialog *createDialog(const Request &request);
    void finish(const Request &request, QDialog *dialog, bool accepted);

    QPointer<QWindow> m_window;
    std::deque<Request> m_queue;
    QPointer<QDialog> m_current;
    qint64 m_currentHandle = 0;
};
