#pragma once

#include <functional>
#include <vector>

namespace engine {

// Per-frame updates: each target gets callback(dt) once per frame, lower priorities first and equal
// priorities in the order they were scheduled. Targets scheduled or unscheduled during a frame take
// effect from the next frame (an unscheduled one is not called again in the current one).
class Scheduler
{
public:
    using UpdateFunction = std::function<void(float dt)>;

    // Scheduling a target again replaces its callback and priority.
    void scheduleUpdate(const void *target, int priority, UpdateFunction callback, bool paused = false);
    void unscheduleUpdate(const void *target);
    void unscheduleAll();
    bool isScheduled(const void *target) const;

    void pauseTarget(const void *target);
    void resumeTarget(const void *target);
    bool isTargetPaused(const void *target) const;

    void update(float dt);

private:
    struct Entry
    {
        const void *target;
        int priority;
        UpdateFunction callback;
        bool paused;
        bool removed;
    };
    Entry *find(const void *target);
    const Entry *find(const void *target) const;
    void insertSorted(Entry entry);
    void compact();

    std::vector<Entry> m_entries;   // sorted by priority, stable
    std::vector<Entry> m_pending;   // scheduled during update(), merged after it
    bool m_updating = false;
};

} // namespace engine
