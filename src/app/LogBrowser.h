#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <memory>

class LogBrowserDialog;

// Shows the application's log in a window of its own. Messages may come from any thread; they
// reach the window queued, on the window's thread.
class LogBrowser : public QObject
{
    Q_OBJECT
public:
    explicit LogBrowser(QObject *parent = nullptr);
    ~LogBrowser() override;

    LogBrowserDialog *dialog() const { return m_dialog.get(); }

    // Routes every log message to this browser instead of the standard output, until the
    // browser's window is closed or the browser is destroyed.
    void installMessageHandler();

public Q_SLOTS:
    void outputMessage(QtMsgType type, const QString &msg);

Q_SIGNALS:
    void sendMessage(QtMsgType type, const QString &msg);

private:
    std::unique_ptr<LogBrowserDialog> m_dialog;
};
