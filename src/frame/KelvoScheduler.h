/*
 * Keeps a table from scheduled objects to their tasks; scheduleUpdates() walks a snapshot of it,
 * so an update may schedule or unschedule objects in mid-pass.
 */
#pragma once

#include <QMap>
#include <QObject>

class ISchedulable;
class KelvoTask;

// Calls every scheduled object once per engine frame with the elapsed game
// time, each through its own task.
class KelvoScheduler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int schedulingMethod READ schedulingMethod WRITE setSchedulingMethod NOTIFY schedulingMethodChanged)

public:
    enum SchedulingMethod { Accumulated = 0, None = 1 };
    Q_ENUM(SchedulingMethod)

    explicit KelvoScheduler(QObject *parent = nullptr);

    void schedule(ISchedulable *schedulable, float rate);
    // The table holds a plain pointer, so an object has to be unscheduled before a pass could
    // reach it after its destruction.
    void unschedule(ISchedulable *schedulable);
    bool isScheduled(ISchedulable *schedulable) const;
    void setPauseState(ISchedulable *schedulable, bool paused);
    void setUpdateRate(ISchedulable *schedulable, float rate);

    int schedulingMethod() const { return m_schedulingMethod; }
    void setSchedulingMethod(int method);

    // An object scheduled during a pass gets its first update in the next.
    void scheduleUpdates(float dt);

Q_SIGNALS:
    void schedulingMethodChanged();

private:
    QMap<ISchedulable *, KelvoTask *> m_tasks;
    int m_schedulingMethod = Accumulated;
};
