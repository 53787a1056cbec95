#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// One background thread that applies key-value writes to SQLite database files in the order they were queued.
// Every writer of the process shares it, so a later write (or delete) can never overtake an earlier one,
// and a reader that waits for the queue sees everything queued before.
class StorageWriteQueue
{
public:
    enum class Operation { SetValue, ClearValue, ClearAll };

    struct Job
    {
        Operation operation = Operation::SetValue;
        QString databasePath;
        QString key;
        QString jsonText;
        // Called on the writer thread once the job has been applied (true) or has failed (false).
        std::function<void(bool)> finished;
    };

    // The queue of the process; created with its thread on first use, gone (after finishing every job) with its last user.
    static std::shared_ptr<StorageWriteQueue> shared();

    StorageWriteQueue();
    ~StorageWriteQueue();
    StorageWriteQueue(const StorageWriteQueue &) = delete;
    StorageWriteQueue &operator=(const StorageWriteQueue &) = delete;

    void enqueue(Job job);
    // Blocks until every job queued so far has been applied.
    void waitUntilIdle();

private:
    void processJobs();
    bool takeNextJob(Job &job);
    void markFinished();

    std::mutex m_mutex;
    std::condition_variable m_jobQueued;
    std::condition_variable m_jobFinished;
    std::deque<Job> m_jobs;
    quint64 m_queuedCount = 0;
    quint64 m_finishedCount = 0;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};
