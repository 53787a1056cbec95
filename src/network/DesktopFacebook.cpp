/*
 * Answers session and graph calls without any network access: opening ends in the state "failed",
 * requests end in "error" with an empty result. These answers are queued on the event loop, so
 * callers receive them after their own call has returned, while closeSession changes the state at
 * once.
 */
#include "network/DesktopFacebook.h"

#include <QMetaObject>
#include <QtDebug>

DesktopFacebook::DesktopFacebook(QObject *parent)
    : QObject(parent)
{
}

void DesktopFacebook::openSession(bool allowLoginUi)
{
    Q_UNUSED(allowLoginUi);
    qWarning("WARNING: Facebook is not available on this platform: the session cannot be opened");
    // Answered later, as a real plug-in answers from its own callback.
    QMetaObject::invokeMethod(this, [this] { setSessionState(QStringLiteral("failed")); }, Qt::QueuedConnection);
}

void DesktopFacebook::closeSession()
{
    setSessionState(QStringLiteral("closed"));
}

void DesktopFacebook::getGraphRequest(const QString &graphPath)
{
    // The path is captured by value, since the caller's string may be gone when this runs.
    QMetaObject::invokeMethod(this, [this, graphPath] {
        Q_EMIT getGraphRequestFinished(graphPath, QStringLiteral("error"), QVariant());
    }, Qt::QueuedConnection);
}

void DesktopFacebook::postGraphRequest(const QString &graphPath, const QVariantMap &parameters)
{
    Q_UNUSED(parameters);
    QMetaObject::invokeMethod(this, [this, graphPath] {
        Q_EMIT postGraphRequestFinished(graphPath, QStringLiteral("error"), QVariant());
    }, Qt::QueuedConnection);
}

void DesktopFacebook::setSessionState(const QString &state)
{
    // An unchanged state stays silent: opening twice in a row reports "failed" once.
    if (m_sessionState == state)
        return;
    m_sessionState = state;
    Q_EMIT sessionStateChanged(m_sessionState);
}
