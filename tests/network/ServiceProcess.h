#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A kelvo-gamenetwork-service started by a test on 127.0.0.1 and stopped with it. Port 0 asks for a free port;
// the port actually bound is read from the service's first line.
class ServiceProcess
{
public:
    ServiceProcess(const QString &dataDirectory, const QStringList &extraArguments = {});
    ~ServiceProcess();

    // Starts on the given port (0: any free one); false when the service did not come up within a few seconds.
    bool start(quint16 port = 0);
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    QString endpoint(int gameId) const;
    QString errorOutput() const { return m_errors; }
    void setExtraArguments(const QStringList &arguments) { m_extraArguments = arguments; }

    static QString program();

private:
    QString m_dataDirectory;
    QStringList m_extraArguments;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_errors;
};

// The game the test services know.
namespace TestGame {
constexpr int id = 7;
inline QString secret() { return QStringLiteral("s3cr\u00e9t-key"); }
inline QString argument() { return QStringLiteral("%1:%2").arg(id).arg(secret()); }
} // namespace TestGame

// Speaks the protocol to a service directly: encrypts a request, posts it and decrypts the answer, waiting at
// most a few seconds.
struct ServiceReply
{
    int status = 0;
    QByteArray body;
    QJsonObject answer; // decrypted 200 answer, or the plain 4xx body
};

class ServiceClient
{
public:
    explicit ServiceClient(const QString &endpoint, const QString &secret = TestGame::secret());

    ServiceReply post(const QJsonObject &request) const;
    // Logs a device in and keeps its token; later calls add token and the next timestamp.
    bool login(const QString &deviceId);
    ServiceReply call(QJsonObject request);
    QString token() const { return m_token; }
    qint64 userId() const { return m_userId; }
    void setTimestamp(qint64 timestamp) { m_timestamp = timestamp; }

private:
    QString m_endpoint;
    QString m_secret;
    QString m_token;
    qint64 m_userId = 0;
    qint64 m_timestamp = 1;
};
