/*
 * Hands jobs from the callers' threads to one worker thread and counts them in and out. One mutex
 * guards the counters, the job list and the stop flag, but it is not held while a job is applied,
 * so callers can queue more during a slow write.
 */
#include "storage/StorageWriteQueue.h"

#include "storage/StorageTableWriter.h"

#include <QThread>

std::shared_ptr<StorageWriteQueue> StorageWriteQueue::shared()
{
    static std::mutex creationMutex;
    // Held weakly, so only the users keep the queue alive; a call after the last one has gone
    // builds a new queue.
    static std::weak_ptr<StorageWriteQueue> current;
    const std::lock_guard<std::mutex> lock(creationMutex);
    std::shared_ptr<StorageWriteQueue> queue = current.lock();
    if (!queue) {
        queue = std::make_shared<StorageWriteQueue>();
        current = queue;
    }
    return queue;
}

StorageWriteQueue::StorageWriteQueue()
    : m_thread(QThread::create([this] { processJobs(); }))
{
    m_thread->setObjectName(QStringLiteral("StorageWriter"));
    m_thread->start();
}

StorageWriteQueue::~StorageWriteQueue()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_jobQueued.notify_all();
    m_thread->wait();
}

void StorageWriteQueue::enqueue(Job job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_queuedCount;
    }
    m_jobQueued.notify_one();
}

void StorageWriteQueue::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A snapshot: with 5 queued and 3 finished, this waits for 5 and ignores jobs added meanwhile.
    const quint64 queued = m_queuedCount;
    m_jobFinished.wait(lock, [this, queued] { return m_finishedCount >= queued; });
}

// Jobs still queued when the queue is being destroyed are applied before the thread ends.
void StorageWriteQueue::processJobs()
{
    // Built inside the thread function, so its connections are opened and closed on this thread.
    StorageTableWriter writer;
    Job job;
    while (takeNextJob(job)) {
        const bool applied = writer.apply(job);
        // Runs before the job is counted, so waitUntilIdle() returns only after the callbacks too;
        // a callback that waited for the queue itself would block forever.
        if (job.finished)
            job.finished(applied);
        markFinished();
    }
}

bool StorageWriteQueue::takeNextJob(Job &job)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_jobQueued.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
    if (m_jobs.empty())
        return false;
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return true;
}

void StorageWriteQueue::markFinished()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_finishedCount;
    }
    m_jobFinished.notify_all();
}
