#include "frame/KelvoScheduler.h"

#include "frame/KelvoTask.h"

#include <QDebug>

KelvoScheduler::KelvoScheduler(QObject *parent)
    : QObject(parent)
{
}

void KelvoScheduler::schedule(ISchedulable *schedulable, float rate)
{
    if (!schedulable) {
        qWarning("WARNING: No schedulable element found! Schedulable element not added!");
        return;
    }
    if (m_tasks.contains(schedulable)) {
        qWarning("WARNING: Schedulable element already sheduling! Schedulable element not added!");
        return;
    }
    m_tasks.insert(schedulable, new KelvoTask(schedulable, rate, this));
}

void KelvoScheduler::unschedule(ISchedulable *schedulable)
{
    if (m_tasks.isEmpty())
        return;
    if (!schedulable) {
        qWarning("WARNING: No shedulable element found! Schedulable element not removed!");
        return;
    }
    if (m_tasks.remove(schedulable) == 0)
        qWarning("WARNING: Schedulable element not found! Schedulable element not removed!");
}

bool KelvoScheduler::isScheduled(ISchedulable *schedulable) const
{
    return m_tasks.contains(schedulable);
}

void KelvoScheduler::setPauseState(ISchedulable *schedulable, bool paused)
{
    if (m_tasks.isEmpty())
        return;
    KelvoTask *task = m_tasks.value(schedulable);
    if (!task) {
        qWarning("WARNING: No shedulable element found! Pause state of Schedulable element not changed!");
        return;
    }
    task->setPaused(paused);
}

void KelvoScheduler::setUpdateRate(ISchedulable *schedulable, float rate)
{
    if (m_tasks.isEmpty())
        return;
    KelvoTask *task = m_tasks.value(schedulable);
    if (!task) {
        qWarning("WARNING: No shedulable element found! UpdateRate of Schedulable element not removed!");
        return;
    }
    task->setUpdateRate(rate);
}

void KelvoScheduler::setSchedulingMethod(int method)
{
    if (m_schedulingMethod == method)
        return;
    m_schedulingMethod = method;
    Q_EMIT schedulingMethodChanged();
    for (KelvoTask *task : std::as_const(m_tasks))
        task->setMethod(method);
}

void KelvoScheduler::scheduleUpdates(float dt)
{
    if (m_tasks.isEmpty())
        return;
    // The copy is shared and only detaches when an update changes the table.
    const QMap<ISchedulable *, KelvoTask *> snapshot = m_tasks;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        // Tasks are never deleted while the scheduler lives, so an object
        // unscheduled (or destroyed and unscheduled) by an earlier update of
        // this pass no longer maps to its task and is skipped, as is one
        // scheduled anew at the same address.
        if (m_tasks.value(it.key()) != it.value())
            continue;
        it.value()->run(dt);
    }
}
