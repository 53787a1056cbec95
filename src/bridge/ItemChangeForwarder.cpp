#include "ItemChangeForwarder.h"

#include "AbstractEngineNodeManager.h"
#include "EngineWrapper.h"
#include "MirroredItem.h"

ItemChangeForwarder::ItemChangeForwarder(AbstractEngineNodeManager &manager, const EngineWrapper &wrapper)
    : manager(manager)
    , wrapper(wrapper)
{
}

ItemChangeForwarder::~ItemChangeForwarder()
{
    // Items that outlive the manager must not call it any more.
    for (QQuickItem *source : std::as_const(sources)) {
        QQuickItemPrivate::get(source)->changeListeners.removeIf(
            [this](const QQuickItemPrivate::ChangeListener &listener) { return listener.listener == this; });
    }
}

void ItemChangeForwarder::followAncestorsOf(QQuickItem *item, bool allTheWayUp)
{
    // Above an ancestor followed already, every ancestor is too, unless the items were re-parented since.
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (sources.contains(ancestor)) {
            if (!allTheWayUp)
                return;
            continue;
        }
        sources.insert(ancestor);
        QQuickItemPrivate::get(ancestor)->addItemChangeListener(this, QQuickItemPrivate::Opacity | QQuickItemPrivate::Destroyed);
    }
}

void ItemChangeForwarder::itemOpacityChanged(QQuickItem *item)
{
    const QList<QQuickItem *> children = QQuickItemPrivate::get(item)->childItems;
    for (QQuickItem *child : children)
        tellFollowersInSubtree(child);
}

void ItemChangeForwarder::tellFollowersInSubtree(QQuickItem *item)
{
    const MirroredItem *mirrored = wrapper.mirroredItemOf(item);
    if (mirrored && mirrored->followsOpacityFor(&manager))
        manager.itemOpacityChanged(item);
    // Only followed items and their ancestors lead to followers.
    if (sources.contains(item))
        itemOpacityChanged(item);
}

void ItemChangeForwarder::itemDestroyed(QQuickItem *item)
{
    sources.remove(item);
}
