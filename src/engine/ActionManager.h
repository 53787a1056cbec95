#pragma once

#include "Action.h"

#include <unordered_set>
#include <vector>

namespace engine {

class Node;

// Runs the actions of all nodes, advancing them by each frame's dt. A paused target's actions wait.
class ActionManager
{
public:
    void addAction(const ActionPtr &action, Node *target, bool paused);
    void removeAction(const ActionPtr &action);
    void removeActionByTag(int tag, Node *target);
    void removeAllActionsFromTarget(Node *target);
    void removeAllActions();
    // For a node being destroyed: drops its actions without stopping them (they would touch it).
    void forgetTarget(Node *target);
    ActionPtr actionByTag(int tag, const Node *target) const;
    int numberOfRunningActionsInTarget(const Node *target) const;

    void pauseTarget(Node *target);
    void resumeTarget(Node *target);
    bool isTargetPaused(const Node *target) const;

    void update(float dt);

private:
    struct Entry
    {
        ActionPtr action;
        Node *target;
        bool removed = false;
    };
    void removeEntries(const Node *target, int tag, bool stop);
    void compact();

    std::vector<Entry> m_entries;
    std::unordered_set<const Node *> m_pausedTargets;
    bool m_updating = false;
};

} // namespace engine
