#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The "facebook" object of desktop builds. Facebook sessions need the mobile platforms' plug-in, so this one
// reports itself not available: a session never opens and every graph request fails. Its interface is the one the
// game network client drives, so a test can stand a scripted object with the same members in its place.
class DesktopFacebook : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QString sessionState READ sessionState NOTIFY sessionStateChanged)
    Q_PROPERTY(QString accessToken READ accessToken CONSTANT)
    Q_PROPERTY(QStringList permissions READ permissions CONSTANT)

public:
    explicit DesktopFacebook(QObject *parent = nullptr);

    bool available() const { return false; }
    QString sessionState() const { return m_sessionState; }
    QString accessToken() const { return {}; }
    QStringList permissions() const { return {}; }

    Q_INVOKABLE void openSession(bool allowLoginUi = false);
    Q_INVOKABLE void closeSession();
    Q_INVOKABLE void getGraphRequest(const QString &graphPath);
    Q_INVOKABLE void postGraphRequest(const QString &graphPath, const QVariantMap &parameters = {});

Q_SIGNALS:
    void sessionStateChanged(const QString &sessionState);
    void getGraphRequestFinished(const QString &graphPath, const QString &resultState, const QVariant &result);
    void postGraphRequestFinished(const QString &graphPath, const QString &resultState, const QVariant &result);

private:
    void setSessionState(const QString &state);

    QString m_sessionState = QStringLiteral("closed");
};
