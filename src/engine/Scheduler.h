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

    // Time runs `timeScale` times as fast for every target (1 by default).
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }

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
    std::vector<Entry>::iterator find(const void *target);
    std::vector<Entry>::const_iterator find(const void *target) const;
    void insertSorted(Entry entry);
    void compact();

    std::vector<Entry> m_entries;
    std::vector<Entry> m_pendingAdds;
    std::vector<const void *> m_pausedWhileUnscheduled;
    bool m_updating = false;
    float m_timeScale = 1;
};

} // namespace engine
