/*
 * Starts the service program for a test and talks to it without the QML client. ServiceProcess
 * launches the program, learns the bound port from its output and collects its error output when
 * it ends. ServiceClient wraps a JSON request in the encrypted form the service expects, posts it
 * and unpacks the answer. Call login() before call(), because it obtains the token and resets the
 * timestamp counter that call() uses.
 */
#include "ServiceProcess.h"

#include "network/PayloadCipher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int startTimeoutMs = 10000;
constexpr int requestTimeoutMs = 10000;

} // namespace

ServiceProcess::ServiceProcess(const QString &dataDirectory, const QStringList &extraArguments)
    : m_dataDirectory(dataDirectory)
    , m_extraArguments(extraArguments)
{
}

ServiceProcess::~ServiceProcess()
{
    stop();
}

QString ServiceProcess::program()
{
    return QStringLiteral(KELVO_GAMENETWORK_SERVICE);
}

bool ServiceProcess::start(quint16 port)
{
    // A second start() replaces the running process, so a test can restart the service with other
    // arguments on the same data directory.
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), m_dataDirectory,
                          QStringLiteral("--game"), TestGame::argument()};
    arguments += m_extraArguments;
    m_process->start(program(), arguments);
    if (!m_process->waitForStarted(startTimeoutMs))
        return false;
    // The pattern includes the text after the number. If the line arrives in pieces, a half-read
    // port such as 401 of 40123 does not match yet, and the loop reads on.
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/api/"));
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < startTimeoutMs && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        output += m_process->readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    // The process may still be running after a timeout. It is kept, and stop() ends it.
    m_errors = QString::fromUtf8(m_process->readAllStandardError());
    return false;
}

void ServiceProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // The service is asked to end first and killed after five seconds. Its remaining error
        // output must be read before the process object is destroyed.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_errors += QString::fromUtf8(m_process->readAllStandardError());
    m_process.reset();
}

bool ServiceProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString ServiceProcess::endpoint(int gameId) const
{
    return QStringLiteral("http://127.0.0.1:%1/api/%2").arg(m_port).arg(gameId);
}

ServiceClient::ServiceClient(const QString &endpoint, const QString &secret)
    : m_endpoint(endpoint)
    , m_secret(secret)
{
}

ServiceReply ServiceClient::post(const QJsonObject &request) const
{
    QNetworkAccessManager manager;
    QNetworkRequest httpRequest{QUrl(m_endpoint)};
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QString encrypted = PayloadCipher::encrypt(QJsonDocument(request).toJson(QJsonDocument::Compact), m_secret.toUtf8());
    // A bare plus sign means a space in a form body, so the encrypted text is percent-encoded.
    const QByteArray body = "data=" + QUrl::toPercentEncoding(encrypted);
    QNetworkReply *reply = manager.post(httpRequest, body);
    QEventLoop loop;
    QTimer::singleShot(requestTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An already finished reply would not emit finished again, and the loop would run until the
    // timeout.
    if (!reply->isFinished())
        loop.exec();
    ServiceReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // A 200 body is encrypted, other bodies are read as plain JSON. If decryption fails, answer
    // stays empty while status and body still show what came. Without any answer the status is 0.
    if (result.status == 200) {
        const std::optional<QByteArray> plain = PayloadCipher::decrypt(QString::fromLatin1(result.body), m_secret.toUtf8());
        if (plain)
            result.answer = QJsonDocument::fromJson(*plain).object();
    } else {
        result.answer = QJsonDocument::fromJson(result.body).object();
    }
    reply->deleteLater();
    return result;
}

bool ServiceClient::login(const QString &deviceId)
{
    const ServiceReply reply = post({{QStringLiteral("action"), QStringLiteral("login")},
                                     {QStringLiteral("device_id"), deviceId},
                                     {QStringLiteral("platform"), QStringLiteral("Linux")},
                                     {QStringLiteral("requestTimeStamp"), double(QDateTime::currentMSecsSinceEpoch())}});
    // Missing fields read as empty values, so a refused login leaves an empty token and returns
    // false.
    const QJsonObject data = reply.answer.value(QStringLiteral("data")).toObject();
    m_token = data.value(QStringLiteral("token")).toString();
    m_userId = qint64(data.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toDouble());
    m_timestamp = 1;
    return !m_token.isEmpty();
}

ServiceReply ServiceClient::call(QJsonObject request)
{
    // Values given by the caller win, which lets a test send a wrong token or an old timestamp.
    // The counter advances when it is used: after a login, two plain calls carry 1 and 2.
    if (!request.contains(QStringLiteral("token")) && !m_token.isEmpty())
        request.insert(QStringLiteral("token"), m_token);
    if (!request.contains(QStringLiteral("timestamp")))
        request.insert(QStringLiteral("timestamp"), double(m_timestamp++));
    if (!request.contains(QStringLiteral("requestTimeStamp")))
        request.insert(QStringLiteral("requestTimeStamp"), double(QDateTime::currentMSecsSinceEpoch()));
    return post(request);
}
