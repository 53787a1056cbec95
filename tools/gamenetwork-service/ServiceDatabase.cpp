/*
 * Opens one named Qt SQL connection, creates the missing tables on it and runs SQL text with
 * positional values for its callers. open() has to succeed first, because the other methods look
 * the connection up by m_connectionName instead of holding a handle. Writes go through exec() and
 * reads through rows(), with row() as a thin layer on top; both paths bind their values with
 * bindAll(). m_postgres, set in open(), picks the key type, the schema lock and the name of the
 * minimum function. Failures come back in the return value.
 */
#include "ServiceDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// Types differ between the drivers only in the generated key.
QStringList schemaStatements(bool postgres)
{
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so the
    // BIGINT used for the other numbers cannot be used here.
    const QString id = postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    // The list runs in order at every start, so an index has to follow its table. IF NOT EXISTS
    // skips a table that is already there, which also means that a column added to this text does
    // not reach an existing database.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS users (id %1, game_id BIGINT NOT NULL, name TEXT NOT NULL DEFAULT '', "
                       "first_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '', facebook_id TEXT, "
                       "picture_id BIGINT NOT NULL DEFAULT 0, profile_picture TEXT NOT NULL DEFAULT '', "
                       "platform TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE IF NOT EXISTS devices (game_id BIGINT NOT NULL, device_id TEXT NOT NULL, "
                       "user_id BIGINT NOT NULL, PRIMARY KEY (game_id, device_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, game_id BIGINT NOT NULL, "
                       "user_id BIGINT NOT NULL, last_timestamp BIGINT NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS leaderboards (game_id BIGINT NOT NULL, key TEXT NOT NULL, "
                       "sort_order TEXT NOT NULL, PRIMARY KEY (game_id, key))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS scores (id %1, game_id BIGINT NOT NULL, leaderboard TEXT NOT NULL, "
                       "user_id BIGINT NOT NULL, value DOUBLE PRECISION NOT NULL, data TEXT, "
                       "created_at BIGINT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX IF NOT EXISTS scores_board ON scores (game_id, leaderboard, user_id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS achievements (game_id BIGINT NOT NULL, key TEXT NOT NULL, "
                       "target BIGINT NOT NULL, points BIGINT NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', "
                       "description TEXT NOT NULL DEFAULT '', icon TEXT NOT NULL DEFAULT '', "
                       "data TEXT NOT NULL DEFAULT '', registered_on_facebook BOOLEAN NOT NULL DEFAULT FALSE, "
                       "picture_id BIGINT NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
                       "PRIMARY KEY (game_id, key))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS achievement_progress (game_id BIGINT NOT NULL, "
                       "user_id BIGINT NOT NULL, key TEXT NOT NULL, counter BIGINT NOT NULL, awarded_at TEXT, "
                       "updated_at TEXT NOT NULL, PRIMARY KEY (game_id, user_id, key))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS stored_values (game_id BIGINT NOT NULL, user_id BIGINT NOT NULL, "
                       "key TEXT NOT NULL, value TEXT NOT NULL, updated_at TEXT NOT NULL, "
                       "PRIMARY KEY (game_id, user_id, key))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS challenges (id %1, game_id BIGINT NOT NULL, "
                       "challenger_id BIGINT NOT NULL, challenged_id BIGINT NOT NULL, state TEXT NOT NULL, "
                       "challenger_score DOUBLE PRECISION, challenged_score DOUBLE PRECISION, "
                       "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE IF NOT EXISTS levels (id %1, game_id BIGINT NOT NULL, user_id BIGINT NOT NULL, "
                       "name TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '', "
                       "picture_id BIGINT NOT NULL DEFAULT 0, data TEXT NOT NULL DEFAULT '', "
                       "fields TEXT NOT NULL DEFAULT '{}', quality_sum DOUBLE PRECISION NOT NULL DEFAULT 0, "
                       "difficulty_sum DOUBLE PRECISION NOT NULL DEFAULT 0, "
                       "times_quality_rated BIGINT NOT NULL DEFAULT 0, times_difficulty_rated BIGINT NOT NULL DEFAULT 0, "
                       "times_favored BIGINT NOT NULL DEFAULT 0, times_downloaded BIGINT NOT NULL DEFAULT 0, "
                       "times_played BIGINT NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)")
            .arg(id),
    };
}

// A null text would be bound as SQL NULL; an absent value is an empty text, and only a null variant is NULL.
void bindAll(QSqlQuery &query, const QVariantList &values)
{
    // Binding is by position: the list must hold the values in the order of the placeholders in
    // the SQL.
    for (const QVariant &value : values) {
        // For example, QString() bound for users.name becomes '' and satisfies NOT NULL, while
        // QVariant() bound for awarded_at stays NULL.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
}

} // namespace

ServiceDatabase::~ServiceDatabase()
{
    // The name is still empty when open() was never called, and then there is no connection to
    // remove.
    if (m_connectionName.isEmpty())
        return;
    // The false keeps Qt from opening a closed connection just to close it. The temporary handle
    // is gone at the end of this statement, which matters because removeDatabase() wants no handle
    // left in use.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ServiceDatabase::open(const DatabaseSettings &settings, QString *error)
{
    // Qt keeps connections in a registry for the whole process, and adding one under a name in use
    // replaces the old one. A fresh UUID keeps several ServiceDatabase objects apart. It is stored
    // before anything can fail, so the destructor also cleans up after a failed open().
    m_connectionName = QUuid::createUuid().toString();
    m_postgres = settings.driver == QLatin1String("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(settings.driver)) {
        *error = QStringLiteral("the Qt SQL driver %1 is not installed").arg(settings.driver);
        return false;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(settings.driver, m_connectionName);
    // Connection settings take effect only when the connection is opened, so both branches have to
    // come before database.open().
    if (m_postgres) {
        database.setHostName(settings.host);
        database.setPort(settings.port);
        database.setDatabaseName(settings.name);
        database.setUserName(settings.user);
        database.setPassword(settings.password);
    } else {
        database.setDatabaseName(settings.sqliteFile);
        // Another process (a test, a backup) may hold the file for a moment.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!database.open()) {
        *error = QStringLiteral("cannot open the database: %1").arg(database.lastError().text());
        return false;
    }
    return createSchema(error);
}

// Both database systems can roll back CREATE TABLE, so one transaction around the whole list means
// that a failure half way leaves no partial schema. The PostgreSQL lock belongs to that
// transaction and is released when it ends, so no path needs an unlock call. Processes wait for
// each other only because they pass the same lock number.
bool ServiceDatabase::createSchema(QString *error)
{
    if (!transaction()) {
        *error = QStringLiteral("cannot start the schema transaction");
        return false;
    }
    // Processes starting together on one server would otherwise race to create the same tables.
    if (m_postgres && !exec(QStringLiteral("SELECT pg_advisory_xact_lock(4242)"))) {
        rollback();
        *error = QStringLiteral("cannot lock the schema");
        return false;
    }
    for (const QString &statement : schemaStatements(m_postgres)) {
        if (!exec(statement)) {
            // The driver's own reason has already been logged by exec(); the caller gets the
            // general text below.
            rollback();
            *error = QStringLiteral("cannot create the tables");
            return false;
        }
    }
    if (!commit()) {
        *error = QStringLiteral("cannot commit the tables");
        return false;
    }
    return true;
}

// PostgreSQL's MIN is only an aggregate, while SQLite's MIN with two arguments compares them. SQL
// meant for both must take the name from here.
QString ServiceDatabase::least() const
{
    return m_postgres ? QStringLiteral("LEAST") : QStringLiteral("MIN");
}

bool ServiceDatabase::exec(const QString &sql, const QVariantList &values, int *rowsAffected)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Statements without values (the schema) run unprepared: PostgreSQL cannot prepare them.
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            qWarning().noquote() << "kelvo-gamenetwork-service: statement failed:" << query.lastError().text();
            return false;
        }
        // The count is written only on success. After a failure the caller's variable keeps its
        // old value, so the result has to be checked first.
        if (rowsAffected)
            *rowsAffected = query.numRowsAffected();
        return true;
    }
    // Mistakes in the SQL itself can surface here already, so this message shows the statement
    // with its placeholders.
    if (!query.prepare(sql)) {
        qWarning().noquote() << "kelvo-gamenetwork-service: cannot prepare" << sql << ":" << query.lastError().text();
        return false;
    }
    bindAll(query, values);
    if (!query.exec()) {
        qWarning().noquote() << "kelvo-gamenetwork-service: query failed:" << query.lastError().text();
        return false;
    }
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

std::optional<QList<QVariantMap>> ServiceDatabase::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // This must be set before the query runs. It spares the driver from caching rows for moving
    // backwards, and limits the loop below to next().
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qWarning().noquote() << "kelvo-gamenetwork-service: cannot prepare" << sql << ":" << query.lastError().text();
        return std::nullopt;
    }
    bindAll(query, values);
    if (!query.exec()) {
        qWarning().noquote() << "kelvo-gamenetwork-service: query failed:" << query.lastError().text();
        return std::nullopt;
    }
    QList<QVariantMap> result;
    while (query.next()) {
        // Column names become the map's keys. If a join returns two columns with the same name,
        // the later one overwrites the earlier, so such columns need an alias in the SQL.
        const QSqlRecord record = query.record();
        QVariantMap map;
        for (int column = 0; column < record.count(); ++column)
            map.insert(record.fieldName(column), record.value(column));
        result.append(map);
    }
    // An empty list means the query worked and matched nothing; a failure has returned nullopt
    // above.
    return result;
}

std::optional<QVariantMap> ServiceDatabase::row(const QString &sql, const QVariantList &values)
{
    // The whole result is read before the first row is taken, so a query that can match many rows
    // should carry its own order and limit.
    const std::optional<QList<QVariantMap>> found = rows(sql, values);
    if (!found)
        return std::nullopt;
    return found->isEmpty() ? QVariantMap() : found->first();
}

// Because exec() and rows() use the same connection, whatever they run after this call belongs to
// the transaction until commit() or rollback().
bool ServiceDatabase::transaction()
{
    return QSqlDatabase::database(m_connectionName, false).transaction();
}

bool ServiceDatabase::commit()
{
    return QSqlDatabase::database(m_connectionName, false).commit();
}

// The driver's answer is dropped, so callers do not learn whether the rollback itself worked.
void ServiceDatabase::rollback()
{
    QSqlDatabase::database(m_connectionName, false).rollback();
}
