#pragma once

#include "storage/StorageWriteQueue.h"

#include <QObject>
#include <QString>

#include <memory>

// The writing side of one Storage instance. Reads stay with the instance on the main thread; every write of the
// instance (set, clear, clear all) goes through the process-wide write queue, so the writes reach the database file
// that LocalStorage opens for `databaseName` in the order they were made. A write that fails in the background is
// reported through writeFailed() on the thread the writer lives in. Nothing queued is lost on a normal quit: the
// writer waits for its queued writes when the application is about to quit and when it is destroyed.
class StorageWriter : public QObject
{
    Q_OBJECT
    // The LocalStorage name of the database (as given to openDatabaseSync).
    Q_PROPERTY(QString databaseName READ databaseName WRITE setDatabaseName NOTIFY databaseNameChanged)

public:
    explicit StorageWriter(QObject *parent = nullptr);
    ~StorageWriter() override;

    QString databaseName() const;
    void setDatabaseName(const QString &databaseName);

    // Queue the JSON text of a value for the key and return at once.
    Q_INVOKABLE void setValue(const QString &key, const QString &jsonText);
    // Queue the JSON text of a value for the key and wait for the result: true once the row is written.
    Q_INVOKABLE bool setValueAndWait(const QString &key, const QString &jsonText);
    Q_INVOKABLE void clearValue(const QString &key);
    // Drop the table and create it again, empty.
    Q_INVOKABLE void clearAll();
    // Wait until every write queued so far, by any writer of the process, has reached its database.
    Q_INVOKABLE void waitForPendingWrites();

Q_SIGNALS:
    void databaseNameChanged();
    // requestType is "setValue", "clearValue" or "clearAll"; key is empty for "clearAll".
    void writeFailed(const QString &requestType, const QString &key);

private:
    StorageWriteQueue::Job makeJob(StorageWriteQueue::Operation operation, const QString &key,
                                   const QString &jsonText) const;
    void enqueueReportingFailure(StorageWriteQueue::Job job, const QString &requestType);
    void reportFailureLater(const QString &requestType, const QString &key);
    QString databasePath() const;

    std::shared_ptr<StorageWriteQueue> m_queue;
    QString m_databaseName;
};
