/*
 * Forwards Qt's log messages to a dialog through a process-wide handler. The handler is a plain
 * function without an object, so it finds the browser through an atomic pointer that any logging
 * thread can read.
 */
#include "app/LogBrowser.h"

#include "app/LogBrowserDialog.h"

#include <QMetaType>
#include <atomic>

namespace {
std::atomic<LogBrowser *> installedBrowser{nullptr};

void forwardToBrowser(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (LogBrowser *browser = installedBrowser.load())
        browser->outputMessage(type, msg);
}
} // namespace

LogBrowser::LogBrowser(QObject *parent)
    : QObject(parent)
    , m_dialog(std::make_unique<LogBrowserDialog>())
{
    // A queued connection stores copies of its arguments, which requires a registered type.
    qRegisterMetaType<QtMsgType>("QtMsgType");
    connect(this, &LogBrowser::sendMessage, m_dialog.get(), &LogBrowserDialog::outputMessage, Qt::QueuedConnection);
    m_dialog->show();
}

LogBrowser::~LogBrowser()
{
    LogBrowser *self = this;
    // Uninstalls only if this browser is still the installed one; a newer browser keeps its
    // handler.
    if (installedBrowser.compare_exchange_strong(self, nullptr))
        qInstallMessageHandler(nullptr);
}

void LogBrowser::installMessageHandler()
{
    installedBrowser.store(this);
    qInstallMessageHandler(forwardToBrowser);
}

void LogBrowser::outputMessage(QtMsgType type, const QString &msg)
{
    Q_EMIT sendMessage(type, msg);
}
