#pragma once

#include <QSet>
#include <private/qquickitem_p.h>
#include <private/qquickitemchangelistener_p.h>

class AbstractEngineNodeManager;
class EngineWrapper;

// Brings an opacity change of an ancestor to the items below it whose opacity a manager follows,
// since that changes what those items look like: one listener per manager, entered in the ancestors'
// own lists of listeners, instead of a connection per item and ancestor. The followed items hear of
// their own opacity through their records (MirroredItem).
class ItemChangeForwarder : public QQuickItemChangeListener
{
public:
    ItemChangeForwarder(AbstractEngineNodeManager &manager, const EngineWrapper &wrapper);
    ~ItemChangeForwarder() override;
    ItemChangeForwarder(const ItemChangeForwarder &) = delete;
    ItemChangeForwarder &operator=(const ItemChangeForwarder &) = delete;

    // Listens to the ancestors of an item whose opacity the manager follows; `allTheWayUp` after the
    // item moved to other ancestors.
    void followAncestorsOf(QQuickItem *item, bool allTheWayUp);

    void itemOpacityChanged(QQuickItem *item) override;
    void itemDestroyed(QQuickItem *item) override;

private:
    void tellFollowersInSubtree(QQuickItem *item);

    AbstractEngineNodeManager &manager;
    const EngineWrapper &wrapper;
    // The ancestors listened to.
    QSet<QQuickItem *> sources;
};
