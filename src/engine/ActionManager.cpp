#include "ActionManager.h"

#include "Node.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <vector>

namespace engine {

void ActionManager::addAction(const ActionPtr &action, Node *target, bool paused)
{
    if (!action || !target)
        return;
    const bool alreadyRunning = std::any_of(m_entries.begin(), m_entries.end(), [&action](const Entry &entry) {
        return entry.action == action && !entry.removed;
    });
    if (alreadyRunning) {
        qWarning("ActionManager: the action is already running; it is not started again");
        return;
    }
    if (paused)
        m_pausedTargets.insert(target);
    m_entries.push_back(Entry{action, target});
    action->startWithTarget(target);
}

void ActionManager::removeAction(const ActionPtr &action)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].action == action && !m_entries[i].removed) {
            m_entries[i].removed = true;
            action->stop();
        }
    }
    if (!m_updating)
        compact();
}

void ActionManager::removeActionByTag(int tag, Node *target)
{
    if (tag == Action::InvalidTag)
        return;
    removeEntries(target, tag, true);
}

void ActionManager::removeAllActionsFromTarget(Node *target)
{
    removeEntries(target, Action::InvalidTag, true);
}

void ActionManager::forgetTarget(Node *target)
{
    removeEntries(target, Action::InvalidTag, false);
    m_pausedTargets.erase(target);
}

void ActionManager::removeAllActions()
{
    removeEntries(nullptr, Action::InvalidTag, true);
}

// Marks matching entries (all targets when `target` is null, any tag for InvalidTag) removed. By
// index: a stopped action may run code that adds actions.
void ActionManager::removeEntries(const Node *target, int tag, bool stop)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.removed || (target && entry.target != target))
            continue;
        if (tag != Action::InvalidTag && entry.action->tag() != tag)
            continue;
        entry.removed = true;
        if (stop) {
            const ActionPtr action = entry.action;
            action->stop();
        }
    }
    if (!m_updating)
        compact();
}

ActionPtr ActionManager::actionByTag(int tag, const Node *target) const
{
    for (const Entry &entry : m_entries) {
        if (!entry.removed && entry.target == target && entry.action->tag() == tag)
            return entry.action;
    }
    return nullptr;
}

int ActionManager::numberOfRunningActionsInTarget(const Node *target) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [target](const Entry &entry) { return !entry.removed && entry.target == target; }));
}

void ActionManager::pauseTarget(Node *target)
{
    m_pausedTargets.insert(target);
}

void ActionManager::resumeTarget(Node *target)
{
    m_pausedTargets.erase(target);
}

bool ActionManager::isTargetPaused(const Node *target) const
{
    return m_pausedTargets.count(target) != 0;
}

// A removed entry may hold the last reference to a node whose destructor comes back here to forget
// its own actions: entries are let go only once the list is consistent again.
void ActionManager::compact()
{
    const auto firstRemoved =
        std::stable_partition(m_entries.begin(), m_entries.end(), [](const Entry &entry) { return !entry.removed; });
    std::vector<Entry> released(std::make_move_iterator(firstRemoved), std::make_move_iterator(m_entries.end()));
    m_entries.erase(firstRemoved, m_entries.end());
}

void ActionManager::update(float dt)
{
    const bool nested = m_updating;
    m_updating = true;
    // Actions started during this frame wait for the next one.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i].removed || isTargetPaused(m_entries[i].target))
            continue;
        // The step may stop this action, remove its node or add actions: the action and its node are
        // held until the step is over, and the entry is looked at again after it.
        const ActionPtr action = m_entries[i].action;
        const NodePtr node = m_entries[i].target->weak_from_this().lock();
        action->step(dt);
        if (!m_entries[i].removed && action->isDone()) {
            m_entries[i].removed = true;
            action->stop();
        }
    }
    m_updating = nested;
    if (!m_updating)
        compact();
}

} // namespace engine
