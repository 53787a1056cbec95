#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// A "facebook" object with the desktop object's members whose answers the test sets beforehand: the state a
// session ends in when opened, the token and permissions it grants, the player's id in the answer to "me" (empty:
// that request fails) and whether a post grants publishing rights. Answers come on a later turn of the event loop,
// as a plug-in's do. Every call is recorded in `calls`.
class ScriptedFacebook : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QString sessionState READ sessionState NOTIFY sessionStateChanged)
    Q_PROPERTY(QString accessToken READ accessToken NOTIFY sessionStateChanged)
    Q_PROPERTY(QStringList permissions READ permissions NOTIFY sessionStateChanged)

public:
    using QObject::QObject;

    QString openedState = QStringLiteral("opened");
    QString grantedToken;
    QStringList grantedPermissions;
    QString meId;
    bool postGrantsPublishing = false;
    QStringList calls;

    bool available() const { return true; }
    QString sessionState() const { return m_sessionState; }
    QString accessToken() const { return m_accessToken; }
    QStringList permissions() const { return m_permissions; }

    // A session that is already open when the game starts.
    void startOpened()
    {
        m_accessToken = grantedToken;
        m_permissions = grantedPermissions;
        m_sessionState = QStringLiteral("opened");
    }

    Q_INVOKABLE void openSession(bool allowLoginUi = false)
    {
        calls.append(QStringLiteral("openSession:") + (allowLoginUi ? QStringLiteral("true") : QStringLiteral("false")));
        later([this] {
            if (openedState == QLatin1String("opened")) {
                m_accessToken = grantedToken;
                m_permissions = grantedPermissions;
            }
            setSessionState(openedState);
        });
    }
    Q_INVOKABLE void closeSession()
    {
        calls.append(QStringLiteral("closeSession"));
        m_accessToken.clear();
        m_permissions.clear();
        setSessionState(QStringLiteral("closed"));
    }
    Q_INVOKABLE void getGraphRequest(const QString &graphPath)
    {
        calls.append(QStringLiteral("get:") + graphPath);
        later([this, graphPath] {
            if (graphPath == QLatin1String("me") && !meId.isEmpty())
                Q_EMIT getGraphRequestFinished(graphPath, QStringLiteral("success"), QVariantMap{{QStringLiteral("id"), meId}});
            else
                Q_EMIT getGraphRequestFinished(graphPath, QStringLiteral("error"), QVariant());
        });
    }
    Q_INVOKABLE void postGraphRequest(const QString &graphPath, const QVariantMap &parameters = {})
    {
        Q_UNUSED(parameters);
        calls.append(QStringLiteral("post:") + graphPath);
        later([this, graphPath] {
            if (postGrantsPublishing && !m_permissions.contains(QLatin1String("publish_actions")))
                m_permissions.append(QStringLiteral("publish_actions"));
            Q_EMIT postGraphRequestFinished(graphPath, QStringLiteral("success"), QVariantMap());
        });
    }

Q_SIGNALS:
    void sessionStateChanged(const QString &sessionState);
    void getGraphRequestFinished(const QString &graphPath, const QString &resultState, const QVariant &result);
    void postGraphRequestFinished(const QString &graphPath, const QString &resultState, const QVariant &result);

private:
    template<typename Answer> void later(Answer answer) { QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection); }
    void setSessionState(const QString &state)
    {
        m_sessionState = state;
        Q_EMIT sessionStateChanged(state);
    }

    QString m_sessionState = QStringLiteral("closed");
    QString m_accessToken;
    QStringList m_permissions;
};
