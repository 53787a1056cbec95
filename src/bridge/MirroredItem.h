#pragma once

#include "engine/Node.h"

#include <private/qquickitemchangelistener_p.h>

#include <cstdint>

class AbstractEngineNodeManager;
class EngineWrapper;

// What the bridge keeps for one mirrored item: its node, its manager and where its entry in the
// change queue is. The wrapper and the manager share the one node the manager made; a manager may
// also keep a node for an item the wrapper does not mirror (a sprite of an animated image). The record is entered in the item's own list of change listeners, so that a move
// reaches the node's queue entry straight from Qt Quick's call, without looking the item up.
//
// It lives as long as the wrapper mirrors the item, and leaves the item's listeners when it goes;
// when the item goes first it tells the item's manager (or the wrapper, for an item no manager
// follows).
class MirroredItem : public QQuickItemChangeListener
{
public:
    enum Role {
        // Visibility, children and destruction.
        Mirrored = 1,
        // Geometry and rotation.
        FollowsGeometry = 2,
        FollowsOpacity = 4,
        // The visual tree around the item, for the wrapper: its parent item, its children.
        WatchedParent = 8,
        WatchedChildren = 16,
    };

    MirroredItem(EngineWrapper &wrapper, QQuickItem *item);
    ~MirroredItem() override;
    MirroredItem(const MirroredItem &) = delete;
    MirroredItem &operator=(const MirroredItem &) = delete;

    QQuickItem *item() const { return m_item; }
    AbstractEngineNodeManager *manager() const { return m_manager; }
    // Whether `manager` follows the item's opacity through this record.
    bool followsOpacityFor(const AbstractEngineNodeManager *manager) const
    {
        return m_manager == manager && (m_roles & FollowsOpacity);
    }

    // The changes `manager` hears of from now on; the roles only grow. An item has one manager.
    void listenFor(AbstractEngineNodeManager &manager, int roles);
    // The visual tree changes the wrapper hears of from now on (WatchedParent, WatchedChildren).
    void watchTree(int roles);
    bool watchesTree() const { return m_roles & (WatchedParent | WatchedChildren); }

    // The node the wrapper mirrors the item with; null when it has none.
    engine::Node *mirroredNode() const { return m_mirroredByWrapper ? node.get() : nullptr; }
    void setMirroredNode(const engine::NodePtr &mirrored);
    // The node `manager` keeps for the item; null when it keeps none.
    engine::Node *nodeKeptBy(const AbstractEngineNodeManager *manager) const
    {
        return m_keptByManager && m_manager == manager ? node.get() : nullptr;
    }
    void keepNode(AbstractEngineNodeManager &manager, const engine::NodePtr &kept);
    // The manager lets go of its node (the item is going away).
    engine::NodePtr releaseNodeKeptBy(const AbstractEngineNodeManager *manager);

    engine::NodePtr node;
    // The index of the item's entry in the change queue, while the wrapper mirrors the item's node.
    int queueSlot = -1;

    void itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change, const QRectF &) override;
    void itemRotationChanged(QQuickItem *item) override;
    void itemVisibilityChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void itemParentChanged(QQuickItem *item, QQuickItem *) override;
    void itemChildAdded(QQuickItem *item, QQuickItem *) override;
    void itemChildRemoved(QQuickItem *item, QQuickItem *) override;
    void itemDestroyed(QQuickItem *item) override;

private:
    void updateListenerEntry();
    void childrenChanged(QQuickItem *item);

    EngineWrapper &m_wrapper;
    QQuickItem *m_item;
    AbstractEngineNodeManager *m_manager = nullptr;
    std::uint8_t m_roles = 0;
    bool m_mirroredByWrapper = false;
    bool m_keptByManager = false;
};
