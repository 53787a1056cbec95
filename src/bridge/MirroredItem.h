#pragma once

#include "engine/Node.h"

#include <private/qquickitemchangelistener_p.h>

class AbstractEngineNodeManager;
class EngineWrapper;

// What the bridge keeps for one mirrored item: its node, its manager and where its entry in the
// change queue is. The record is entered in the item's own list of change listeners, so that a move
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

    engine::NodePtr node;
    // The index of the item's entry in the change queue, kept up to date by the queue.
    int queueSlot = -1;

    void itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change, const QRectF &) override;
    void itemRotationChanged(QQuickItem *item) override;
    void itemVisibilityChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void itemChildAdded(QQuickItem *item, QQuickItem *) override;
    void itemChildRemoved(QQuickItem *item, QQuickItem *) override;
    void itemDestroyed(QQuickItem *item) override;

private:
    void updateListenerEntry();

    EngineWrapper &m_wrapper;
    QQuickItem *m_item;
    AbstractEngineNodeManager *m_manager = nullptr;
    int m_roles = 0;
};
