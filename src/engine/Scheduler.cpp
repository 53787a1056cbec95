/*
 * Keeps one live callback per target in a list sorted by priority and calls them from update().
 * While that loop runs, scheduling and unscheduling do not resize the list: new entries wait in
 * m_pending and dropped ones are only marked. Afterwards compact() erases the marked entries and
 * the waiting ones are sorted in.
 */
#include "Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Entry *Scheduler::find(const void *target)
{
    for (std::vector<Entry> *list : {&m_entries, &m_pending}) {
        for (Entry &entry : *list) {
            // A target rescheduled during update() has a marked entry and a new pending one;
            // skipping the marked one finds the new.
            if (entry.target == target && !entry.removed)
                return &entry;
        }
    }
    return nullptr;
}

const Scheduler::Entry *Scheduler::find(const void *target) const
{
    return const_cast<Scheduler *>(this)->find(target);
}

void Scheduler::scheduleUpdate(const void *target, int priority, UpdateFunction callback, bool paused)
{
    // A null target or empty callback changes nothing, so an existing schedule of that target
    // stays.
    if (!target || !callback)
        return;
    unscheduleUpdate(target);
    Entry entry{target, priority, std::move(callback), paused, false};
    if (m_updating)
        m_pending.push_back(std::move(entry));
    else
        insertSorted(std::move(entry));
}

void Scheduler::insertSorted(Entry entry)
{
    // The first entry of higher priority value is the insertion point: a new 0 among 0, 0, 5 goes
    // to index 2, behind its equals.
    const auto position = std::upper_bound(m_entries.begin(), m_entries.end(), entry.priority,
                                           [](int p, const Entry &other) { return p < other.priority; });
    m_entries.insert(position, std::move(entry));
}

void Scheduler::unscheduleUpdate(const void *target)
{
    if (Entry *entry = find(target)) {
        entry->removed = true;
        if (!m_updating)
            compact();
    }
}

void Scheduler::unscheduleAll()
{
    for (std::vector<Entry> *list : {&m_entries, &m_pending}) {
        for (Entry &entry : *list)
            entry.removed = true;
    }
    if (!m_updating)
        compact();
}

bool Scheduler::isScheduled(const void *target) const
{
    return find(target) != nullptr;
}

void Scheduler::pauseTarget(const void *target)
{
    if (Entry *entry = find(target))
        entry->paused = true;
}

void Scheduler::resumeTarget(const void *target)
{
    if (Entry *entry = find(target))
        entry->paused = false;
}

bool Scheduler::isTargetPaused(const void *target) const
{
    const Entry *entry = find(target);
    return entry && entry->paused;
}

// A callback may hold the last reference to a node, whose destructor unschedules it: the removed
// callbacks die only once both lists are consistent again.
void Scheduler::compact()
{
    std::vector<UpdateFunction> dropped;
    const auto removed = [](const Entry &entry) { return entry.removed; };
    for (std::vector<Entry> *list : {&m_entries, &m_pending}) {
        for (Entry &entry : *list) {
            // The swap leaves an empty function in the entry, so the erase below destroys no
            // captured state.
            if (entry.removed)
                dropped.emplace_back().swap(entry.callback);
        }
        list->erase(std::remove_if(list->begin(), list->end(), removed), list->end());
    }
}

void Scheduler::update(float dt)
{
    m_updating = true;
    // By index: callbacks may schedule (into m_pending) or unschedule (marking) targets.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Both flags are read at the entry's turn, so a pause or removal by an earlier callback
        // counts in this same frame.
        if (m_entries[i].removed || m_entries[i].paused)
            continue;
        const UpdateFunction callback = m_entries[i].callback;
        callback(dt);
    }
    m_updating = false;
    compact();
    // Comes after compact(), which has already erased pending entries that were unscheduled during
    // the loop.
    std::vector<Entry> pending = std::move(m_pending);
    m_pending.clear();
    for (Entry &entry : pending)
        insertSorted(std::move(entry));
}

} // namespace engine
