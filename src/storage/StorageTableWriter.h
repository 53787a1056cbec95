#pragma once

#include "storage/StorageWriteQueue.h"

#include <QSet>
#include <QString>

class QSqlDatabase;

// Applies queued jobs to the "settings" table of each database file, with connections of its own.
// Lives on the writer thread: SQL connections must only be used by the thread that opened them.
class StorageTableWriter
{
public:
    StorageTableWriter() = default;
    ~StorageTableWriter();
    StorageTableWriter(const StorageTableWriter &) = delete;
    StorageTableWriter &operator=(const StorageTableWriter &) = delete;

    bool apply(const StorageWriteQueue::Job &job);

private:
    bool openConnection(const QString &databasePath, QSqlDatabase &database);
    static bool runInTransaction(QSqlDatabase &database, const StorageWriteQueue::Job &job);
    static bool runStatements(QSqlDatabase &database, const StorageWriteQueue::Job &job);
    static QString connectionName(const QString &databasePath);

    QSet<QString> m_connectionNames;
};
