/*
 * Turns calls on the object into jobs for the shared queue, each carrying the database path worked
 * out at the moment of the call. Ordinary writes return at once and report only failures, by a
 * signal sent from the object's own thread; the waiting variant blocks and gives its result as the
 * return value instead. Destruction waits for the queue first, because the callbacks of queued
 * jobs hold a pointer to this object.
 */
#include "storage/StorageWriter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QQmlEngine>

#include <future>

namespace {

const QString setValueRequest = QStringLiteral("setValue");
const QString clearValueRequest = QStringLiteral("clearValue");
const QString clearAllRequest = QStringLiteral("clearAll");

} // namespace

StorageWriter::StorageWriter(QObject *parent)
    : QObject(parent)
    , m_queue(StorageWriteQueue::shared())
{
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &StorageWriter::waitForPendingWrites);
}

StorageWriter::~StorageWriter()
{
    waitForPendingWrites();
}

QString StorageWriter::databaseName() const
{
    return m_databaseName;
}

void StorageWriter::setDatabaseName(const QString &databaseName)
{
    if (m_databaseName == databaseName)
        return;
    m_databaseName = databaseName;
    Q_EMIT databaseNameChanged();
}

void StorageWriter::setValue(const QString &key, const QString &jsonText)
{
    enqueueReportingFailure(makeJob(StorageWriteQueue::Operation::SetValue, key, jsonText), setValueRequest);
}

bool StorageWriter::setValueAndWait(const QString &key, const QString &jsonText)
{
    StorageWriteQueue::Job job = makeJob(StorageWriteQueue::Operation::SetValue, key, jsonText);
    // Without a path no job is queued, so there would be no result to wait for.
    if (job.databasePath.isEmpty())
        return false;
    // A std::function must be copyable and a promise is not, so the callback holds it through a
    // shared pointer.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> applied = result->get_future();
    job.finished = [result](bool ok) { result->set_value(ok); };
    m_queue->enqueue(std::move(job));
    // Jobs queued earlier, by other writers too, run first, so this wait includes theirs.
    return applied.get();
}

void StorageWriter::clearValue(const QString &key)
{
    enqueueReportingFailure(makeJob(StorageWriteQueue::Operation::ClearValue, key, QString()), clearValueRequest);
}

void StorageWriter::clearAll()
{
    enqueueReportingFailure(makeJob(StorageWriteQueue::Operation::ClearAll, QString(), QString()), clearAllRequest);
}

void StorageWriter::waitForPendingWrites()
{
    m_queue->waitUntilIdle();
}

StorageWriteQueue::Job StorageWriter::makeJob(StorageWriteQueue::Operation operation, const QString &key,
                                              const QString &jsonText) const
{
    StorageWriteQueue::Job job;
    job.operation = operation;
    // Fixed here, so changing databaseName later does not redirect a write that is already queued.
    job.databasePath = databasePath();
    job.key = key;
    job.jsonText = jsonText;
    return job;
}

void StorageWriter::enqueueReportingFailure(StorageWriteQueue::Job job, const QString &requestType)
{
    if (job.databasePath.isEmpty()) {
        // Deferred like a background failure, so the signal comes after the calling request has
        // returned.
        reportFailureLater(requestType, job.key);
        return;
    }
    const QString key = job.key;
    // The writer waits for its jobs before it is destroyed, so it outlives every call of this callback; the call
    // itself is delivered on the writer's own thread, or dropped if the writer is gone by then.
    job.finished = [this, requestType, key](bool ok) {
        if (!ok)
            reportFailureLater(requestType, key);
    };
    m_queue->enqueue(std::move(job));
}

void StorageWriter::reportFailureLater(const QString &requestType, const QString &key)
{
    // This can be called on the queue's thread; the queued call moves the signal to the object's
    // own thread, where it is delivered once the event loop runs.
    QMetaObject::invokeMethod(
        this, [this, requestType, key] { Q_EMIT writeFailed(requestType, key); }, Qt::QueuedConnection);
}

QString StorageWriter::databasePath() const
{
    const QQmlEngine *engine = qmlEngine(this);
    // An object without a QML context has no engine, and the file's location comes from the
    // engine. The empty path returned here is what callers test before queueing.
    if (!engine || m_databaseName.isEmpty()) {
        qWarning() << "Storage: the writer has no database to write to: it needs a database name and a QML engine";
        return QString();
    }
    return engine->offlineStorageDatabaseFilePath(m_databaseName) + QStringLiteral(".sqlite");
}

#include "moc_StorageWriter.cpp"
