/*
 * Carries out one write job at a time against an SQLite file: it finds or opens the connection for
 * the job's path, then runs the job's statements inside a transaction. Connections stay open
 * between jobs and are found again by a name derived from the path, so later jobs for the same
 * file can reuse them. A failed statement or commit leads to a rollback and is returned as false.
 */
#include "storage/StorageTableWriter.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString createTableStatement = QStringLiteral("CREATE TABLE IF NOT EXISTS settings(setting TEXT UNIQUE, value TEXT)");

bool execute(QSqlQuery &query, const QString &statement)
{
    if (query.exec(statement))
        return true;
    qWarning() << "Storage: the background writer could not run" << statement << ":" << query.lastError().text();
    return false;
}

bool executeBound(QSqlQuery &query, const QString &statement, const QStringList &values)
{
    if (!query.prepare(statement)) {
        qWarning() << "Storage: the background writer could not prepare" << statement << ":" << query.lastError().text();
        return false;
    }
    // A null QString would be bound as SQL NULL; the empty key is a key like any other.
    for (const QString &value : values)
        query.addBindValue(value.isNull() ? QStringLiteral("") : value);
    if (query.exec())
        return true;
    qWarning() << "Storage: the background writer could not run" << statement << ":" << query.lastError().text();
    return false;
}

} // namespace

StorageTableWriter::~StorageTableWriter()
{
    for (const QString &name : std::as_const(m_connectionNames)) {
        // The handle from database() is a temporary, gone before the next statement, because
        // removeDatabase() expects no handle to be left; false keeps a closed connection from
        // being opened here.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

bool StorageTableWriter::apply(const StorageWriteQueue::Job &job)
{
    QSqlDatabase database;
    return openConnection(job.databasePath, database) && runInTransaction(database, job);
}

bool StorageTableWriter::openConnection(const QString &databasePath, QSqlDatabase &database)
{
    const QString name = connectionName(databasePath);
    if (m_connectionNames.contains(name)) {
        database = QSqlDatabase::database(name);
        if (database.isOpen())
            return true;
    } else {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(databasePath);
        // Recorded before opening, so that after a failed open the next job retries this
        // connection instead of adding the name twice.
        m_connectionNames.insert(name);
    }
    if (database.open())
        return true;
    qWarning() << "Storage: the background writer could not open" << databasePath << ":" << database.lastError().text();
    return false;
}

bool StorageTableWriter::runInTransaction(QSqlDatabase &database, const StorageWriteQueue::Job &job)
{
    if (!database.transaction()) {
        qWarning() << "Storage: the background writer could not begin a transaction:" << database.lastError().text();
        return false;
    }
    // The query inside runStatements() is destroyed before commit() runs, and a failed commit is
    // rolled back too.
    if (runStatements(database, job) && database.commit())
        return true;
    database.rollback();
    return false;
}

bool StorageTableWriter::runStatements(QSqlDatabase &database, const StorageWriteQueue::Job &job)
{
    QSqlQuery query(database);
    switch (job.operation) {
    case StorageWriteQueue::Operation::SetValue:
        // The setting column is UNIQUE, so REPLACE keeps one row per key: writing 1 and then 2 for
        // "volume" leaves a single row with 2.
        return execute(query, createTableStatement)
            && executeBound(query, QStringLiteral("INSERT OR REPLACE INTO settings VALUES(?, ?)"), {job.key, job.jsonText})
            && query.numRowsAffected() > 0;
    case StorageWriteQueue::Operation::ClearValue:
        // Deleting a key that has no row still counts as success, since the affected rows are not
        // checked here.
        return execute(query, createTableStatement)
            && executeBound(query, QStringLiteral("DELETE FROM settings WHERE setting = ?"), {job.key});
    case StorageWriteQueue::Operation::ClearAll:
        // Both statements share the transaction, so if the creation fails, the drop is undone as
        // well.
        return execute(query, QStringLiteral("DROP TABLE IF EXISTS settings")) && execute(query, createTableStatement);
    }
    return false;
}

QString StorageTableWriter::connectionName(const QString &databasePath)
{
    const QByteArray hash = QCryptographicHash::hash(databasePath.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("kelvo-storage-writer-") + QString::fromLatin1(hash);
}
