/*
 * Turns the argument list into checked settings, or into nothing plus a text in error. parse()
 * stops at the first problem and works on a local object, so a caller does not see half-filled
 * options. parseGames() and parseDatabaseUrl() each fill their part of that object. Creating the
 * data directory is a side effect that happens before the database and fault arguments are
 * checked.
 */
#include "ServiceOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

namespace {

// Splits at the first colon, so a secret may contain colons itself: "12:a:b" gives id "12" and
// secret "a:b". A repeated id replaces the earlier secret.
bool parseGames(const QStringList &values, ServiceOptions &options, QString *error)
{
    for (const QString &value : values) {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        const QString id = value.left(colon);
        bool numeric = false;
        id.toLongLong(&numeric);
        // A missing colon gives -1 and an empty id gives 0, both caught by the first test; "7:"
        // has its colon at the last position and fails the second. The number is only tested, not
        // kept: the key stays the text as typed, so "7" and "007" are different games.
        if (colon <= 0 || colon == value.size() - 1 || !numeric) {
            *error = QStringLiteral("--game expects ID:SECRET with a numeric id");
            return false;
        }
        options.games.insert(id, value.mid(colon + 1));
    }
    if (options.games.isEmpty()) {
        *error = QStringLiteral("at least one --game ID:SECRET is needed");
        return false;
    }
    return true;
}

// postgresql://user@host:port/name; the password comes from the environment, never from the command line.
bool parseDatabaseUrl(const QString &text, DatabaseSettings &settings, QString *error)
{
    const QUrl url(text);
    // The path includes its leading slash, so a size below 2 means that no database name was
    // given: "/" is refused, "/games" becomes "games" below.
    if (url.scheme() != QLatin1String("postgresql") || url.host().isEmpty() || url.path().size() < 2) {
        *error = QStringLiteral("--database expects postgresql://USER@HOST:PORT/NAME");
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("put the database password in KELVO_GN_DATABASE_PASSWORD, not in the url");
        return false;
    }
    // Changing the driver is what makes ServiceDatabase::open() use the server fields instead of
    // sqliteFile, so it waits until the url has passed. A url without a port gets 5432, and an
    // unset variable gives an empty password.
    settings.driver = QStringLiteral("QPSQL");
    settings.host = url.host();
    settings.port = url.port(5432);
    settings.name = url.path().mid(1);
    settings.user = url.userName();
    settings.password = qEnvironmentVariable("KELVO_GN_DATABASE_PASSWORD");
    return true;
}

} // namespace

std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A self-hosted game network service."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                  QStringLiteral("PORT"), QStringLiteral("8080"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                    QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data directory (SQLite database, packages)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption game(QStringLiteral("game"), QStringLiteral("A game and its secret; repeatable."),
                                  QStringLiteral("ID:SECRET"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("PostgreSQL instead of SQLite: postgresql://USER@HOST:PORT/NAME (password in "
                       "KELVO_GN_DATABASE_PASSWORD)."),
        QStringLiteral("URL"));
    const QCommandLineOption maxAge(QStringLiteral("max-request-age"),
                                    QStringLiteral("Seconds after which a request counts as too old."),
                                    QStringLiteral("SECONDS"), QStringLiteral("3600"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Fail on purpose: KIND[=CODE][@ACTION], KIND one of refused, 4xx, "
                                                  "5xx, empty, garbage, error."),
                                   QStringLiteral("FAULT"));
    parser.addOptions({port, listen, data, game, database, maxAge, fault});
    // parse() reports a mistake to this code, where QCommandLineParser::process() would end the
    // program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help leaves by the failure path: the text travels in error, so main() prints it to stderr
    // and returns 2.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }

    ServiceOptions options;
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    // The range is tested before the value is narrowed to quint16, where 70000 would wrap to 4464.
    // A negative number already fails in toUInt().
    if (!ok || portNumber > 65535) {
        *error = QStringLiteral("--port expects a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = quint16(portNumber);
    // Only a literal address is accepted, as setAddress() does not look up host names such as
    // "localhost".
    if (!options.address.setAddress(parser.value(listen))) {
        *error = QStringLiteral("--listen expects an IP address");
        return std::nullopt;
    }
    options.maxRequestAgeSeconds = parser.value(maxAge).toLongLong(&ok);
    if (!ok || options.maxRequestAgeSeconds <= 0) {
        *error = QStringLiteral("--max-request-age expects a positive number of seconds");
        return std::nullopt;
    }
    if (!parseGames(parser.values(game), options, error))
        return std::nullopt;
    options.dataDirectory = parser.value(data);
    if (options.dataDirectory.isEmpty()) {
        *error = QStringLiteral("--data DIR is needed");
        return std::nullopt;
    }
    // mkpath() also succeeds when the directory is there already, so a restart passes.
    if (!QDir().mkpath(options.dataDirectory)) {
        *error = QStringLiteral("cannot create the data directory %1").arg(options.dataDirectory);
        return std::nullopt;
    }
    // The file name is set even when PostgreSQL is chosen next; the driver decides whether it is
    // used.
    options.database.sqliteFile = QDir(options.dataDirectory).filePath(QStringLiteral("gamenetwork.sqlite"));
    if (parser.isSet(database) && !parseDatabaseUrl(parser.value(database), options.database, error))
        return std::nullopt;
    if (parser.isSet(fault)) {
        // An empty result here means a bad argument, whereas without --fault the member simply
        // stays unset.
        options.fault = FaultMode::parse(parser.value(fault), error);
        if (!options.fault)
            return std::nullopt;
    }
    return options;
}
