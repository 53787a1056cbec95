/*
 * Sends Qt's log messages to standard error, or discards them, through a single process-wide
 * handler that install() picks.
 */
#include "RunnerLog.h"

#include <QLoggingCategory>
#include <QString>
#include <cstdio>

namespace {

QString located(const QMessageLogContext &context, const QString &message)
{
    // Without a known document and line there is nothing to prefix, so the message goes out as it
    // came.
    if (!context.file || !*context.file || context.line <= 0)
        return message;
    const QString file = QString::fromUtf8(context.file);
    // Script errors arrive already formatted as "url:line:column: text".
    if (message.startsWith(file))
        return message;
    return QStringLiteral("%1:%2: %3").arg(file).arg(context.line).arg(message);
}

void printMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    std::fprintf(stderr, "%s\n", located(context, message).toLocal8Bit().constData());
    std::fflush(stderr);
}

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

void RunnerLog::install(Detail detail)
{
    // Verbose only widens the category filter; its messages go through the same handler as
    // Normal's.
    if (detail == Detail::Verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("kelvo.*=true"));
    qInstallMessageHandler(detail == Detail::Quiet ? dropMessage : printMessage);
}
