/*
 * Serves a game network API over HTTP, with one route that takes the game's id from the path. A
 * request is decrypted with that game's secret, read as a JSON object and then answered by a
 * configured fault, a package file or the action runner. Results of actions go back encrypted with
 * the same secret, while early rejections and package answers are sent in the clear. start() has
 * to succeed first, since it opens the database and creates the runner that requests depend on;
 * with the "refused" fault it sets up a bare TCP listener instead and none of this is used.
 */
#include "GameNetworkService.h"

#include "network/PayloadCipher.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

constexpr int codeUndecryptable = 10;
constexpr int codeUnknownGame = 5;

// Builds an unencrypted answer such as {"data":{"code":10,"message":"..."}}. It also serves cases
// where no usable secret is known, so it cannot rely on encryption.
QHttpServerResponse badRequest(int code, const QString &message,
                               QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::BadRequest)
{
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("code"), code},
                                                                {QStringLiteral("message"), message}}}};
    return QHttpServerResponse(body, status);
}

// The value of "data" in a form body or a query, percent-decoded only: a '+' of the Base64 text stays a '+'.
QString formValue(const QByteArray &form)
{
    // The first matching pair wins. Only the five characters of "data=" are cut off, so '='
    // padding at the end of the Base64 text survives. Without such a pair the result is a null
    // string.
    for (const QByteArray &pair : form.split('&')) {
        if (pair.startsWith("data="))
            return QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(5)));
    }
    return {};
}

QJsonObject encryptedAnswerBody(const QString &status, const QJsonValue &data)
{
    return QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("data"), data}};
}

} // namespace

GameNetworkService::GameNetworkService(ServiceOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

// Returns the port listened on, or 0 after a failure with the reason in error.
quint16 GameNetworkService::start(QString *error)
{
    // Checked before the database is opened, because a service that refuses connections never
    // needs it.
    if (m_options.fault && m_options.fault->kind == FaultMode::Kind::Refused)
        return startRefusing(error);
    if (!m_database.open(m_options.database, error))
        return 0;
    // Works on the opened database and must exist before listening starts, as handle() uses it
    // without a check.
    m_actions = std::make_unique<ServiceActions>(m_database, m_options.maxRequestAgeSeconds);
    m_http.route(QStringLiteral("/api/<arg>"), [this](const QString &gameId, const QHttpServerRequest &request) {
        return handle(gameId, request);
    });
    const quint16 port = m_http.listen(m_options.address, m_options.port);
    if (port == 0)
        *error = QStringLiteral("cannot listen on %1:%2").arg(m_options.address.toString()).arg(m_options.port);
    return port;
}

quint16 GameNetworkService::startRefusing(QString *error)
{
    connect(&m_refusing, &QTcpServer::newConnection, this, [this] {
        // Several connections may be waiting when the signal arrives, so the queue is emptied
        // until it returns null. abort() drops the connection at once without sending anything,
        // and deleteLater() leaves the deletion to the event loop.
        while (QTcpSocket *socket = m_refusing.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    if (!m_refusing.listen(m_options.address, m_options.port)) {
        *error = m_refusing.errorString();
        return 0;
    }
    return m_refusing.serverPort();
}

// The order of the steps matters: the secret is needed to decrypt, and the action is known only
// after decryption. Unknown games and undecryptable requests therefore get their usual rejections
// even when a fault is configured.
QHttpServerResponse GameNetworkService::handle(const QString &gameId, const QHttpServerRequest &request)
{
    const QString secret = m_options.games.value(gameId);
    if (secret.isEmpty())
        return badRequest(codeUnknownGame, QStringLiteral("unknown game"), QHttpServerResponse::StatusCode::NotFound);
    const bool isGet = request.method() == QHttpServerRequest::Method::Get;
    // A GET carries the data in its query, other methods in the body. The query is taken fully
    // encoded so that percent-decoding happens once, in formValue().
    const QString encrypted = formValue(isGet ? request.url().query(QUrl::FullyEncoded).toUtf8() : request.body());
    const std::optional<QByteArray> plain = PayloadCipher::decrypt(encrypted, secret.toUtf8());
    // A failed decryption leaves an empty document, so the one check below covers it together with
    // text that is not JSON and JSON that is not an object.
    const QJsonDocument document = plain ? QJsonDocument::fromJson(*plain) : QJsonDocument();
    if (!document.isObject())
        return badRequest(codeUndecryptable, QStringLiteral("the request could not be decrypted with the game's secret"));
    const QJsonObject requestObject = document.object();
    const QString action = requestObject.value(QStringLiteral("action")).toString();
    if (m_options.fault && m_options.fault->appliesTo(action))
        return fault(secret);
    // A GET is treated as a package download whatever action it names; with other methods the
    // action decides.
    if (isGet || action == QLatin1String("get_package"))
        return package(gameId, requestObject);
    return answer(secret, m_actions->run(gameId.toLongLong(), requestObject));
}

// An internal error becomes a bare status 500. Errors of an action are told apart by the "status"
// in the encrypted body, as their HTTP status is 200 just like that of a success.
QHttpServerResponse GameNetworkService::answer(const QString &secret, const ActionResult &result)
{
    QJsonObject body;
    switch (result.outcome) {
    case ActionResult::Outcome::InternalError:
        return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
    case ActionResult::Outcome::Error:
        body = encryptedAnswerBody(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), result.code},
                                                                        {QStringLiteral("message"), result.message}});
        break;
    case ActionResult::Outcome::Success:
        body = encryptedAnswerBody(QStringLiteral("success"), result.data);
        break;
    }
    const QString text = PayloadCipher::encrypt(QJsonDocument(body).toJson(QJsonDocument::Compact), secret.toUtf8());
    return QHttpServerResponse(QByteArrayLiteral("text/plain"), text.toLatin1());
}

QHttpServerResponse GameNetworkService::fault(const QString &secret) const
{
    // Dereferenced without a check, so callers must have made sure that a fault is set, as
    // handle() does.
    const FaultMode &mode = *m_options.fault;
    switch (mode.kind) {
    case FaultMode::Kind::BadRequest:
        return badRequest(mode.code, QStringLiteral("bad request (a fault played on purpose)"));
    case FaultMode::Kind::ServerError:
        return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
    case FaultMode::Kind::EmptyAnswer:
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArray());
    case FaultMode::Kind::Garbage:
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("U2FsdGVkX1+not+a+valid+answer=="));
    case FaultMode::Kind::ErrorStatus: {
        const QJsonObject body = encryptedAnswerBody(
            QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), mode.code},
                                                 {QStringLiteral("message"), QStringLiteral("an error played on purpose")}});
        const QString text = PayloadCipher::encrypt(QJsonDocument(body).toJson(QJsonDocument::Compact), secret.toUtf8());
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), text.toLatin1());
    }
    // Not reached through handle(), because start() sets up no HTTP route for this kind.
    case FaultMode::Kind::Refused:
        break;
    }
    return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
}

// The game id was found among the configured games by handle() before it becomes a folder name
// here.
QHttpServerResponse GameNetworkService::package(const QString &gameId, const QJsonObject &request) const
{
    // The key becomes part of a file path, so it may hold neither slashes nor a leading dot, and
    // ".." is refused separately. "level-1.2" passes; an empty key, ".a", "a/b" and "a..b" are
    // answered with code 101.
    static const QRegularExpression safeKey(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    const QString key = request.value(QStringLiteral("key")).toString();
    if (!safeKey.match(key).hasMatch() || key.contains(QLatin1String("..")))
        return badRequest(101, QStringLiteral("package key missing or not allowed"));
    // Game "7" with key "levels" reads packages/7/levels.zip below the data directory. The file is
    // loaded whole into memory for the answer.
    QFile file(QDir(m_options.dataDirectory).filePath(QStringLiteral("packages/%1/%2.zip").arg(gameId, key)));
    if (!file.open(QIODevice::ReadOnly))
        return badRequest(130, QStringLiteral("no package %1").arg(key), QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/zip"), file.readAll());
}
