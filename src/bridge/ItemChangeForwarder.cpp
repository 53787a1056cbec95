#include "ItemChangeForwarder.h"

#include "AbstractEngineNodeManager.h"

namespace {

// Qt's own update of a listener's types compares the old types too and would enter the listener a
// second time: the entry is looked up by listener only.
void setListenerTypes(QQuickItem *item, QQuickItemChangeListener *listener, QQuickItemPrivate::ChangeTypes types)
{
    QList<QQuickItemPrivate::ChangeListener> &listeners = QQuickItemPrivate::get(item)->changeListeners;
    for (QQuickItemPrivate::ChangeListener &entry : listeners) {
        if (entry.listener == listener) {
            entry.types = types;
            return;
        }
    }
    listeners.append(QQuickItemPrivate::ChangeListener(listener, types));
}

} // namespace

ItemChangeForwarder::ItemChangeForwarder(AbstractEngineNodeManager &manager)
    : manager(manager)
{
}

ItemChangeForwarder::~ItemChangeForwarder()
{
    // Items that outlive the manager must not call it any more.
    for (auto entry = roles.cbegin(); entry != roles.cend(); ++entry) {
        QQuickItemPrivate::get(entry.key())->changeListeners.removeIf(
            [this](const QQuickItemPrivate::ChangeListener &listener) { return listener.listener == this; });
    }
}

QQuickItemPrivate::ChangeTypes ItemChangeForwarder::changeTypesFor(int roles)
{
    QQuickItemPrivate::ChangeTypes types = QQuickItemPrivate::Destroyed;
    if (roles & Mirrored)
        types |= QQuickItemPrivate::Visibility | QQuickItemPrivate::Children;
    if (roles & MirroredGeometry)
        types |= QQuickItemPrivate::Geometry | QQuickItemPrivate::Rotation;
    if (roles & (FollowsOpacity | OpacitySource))
        types |= QQuickItemPrivate::Opacity;
    return types;
}

void ItemChangeForwarder::addRoles(QQuickItem *item, int added)
{
    int &itemRoles = roles[item];
    if ((itemRoles | added) == itemRoles)
        return;
    itemRoles |= added;
    setListenerTypes(item, this, changeTypesFor(itemRoles));
}

void ItemChangeForwarder::mirror(QQuickItem *item, bool geometryToo)
{
    addRoles(item, Mirrored | (geometryToo ? MirroredGeometry : 0));
}

void ItemChangeForwarder::followOpacity(QQuickItem *item)
{
    addRoles(item, FollowsOpacity);
    followAncestorsOf(item, false);
}

bool ItemChangeForwarder::followNewAncestors(QQuickItem *item)
{
    if (!(roles.value(item) & FollowsOpacity))
        return false;
    followAncestorsOf(item, true);
    return true;
}

void ItemChangeForwarder::followAncestorsOf(QQuickItem *item, bool allTheWayUp)
{
    // Above an ancestor followed already, every ancestor is too, unless the items were re-parented since.
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!allTheWayUp && (roles.value(ancestor) & OpacitySource))
            return;
        addRoles(ancestor, OpacitySource);
    }
}

void ItemChangeForwarder::itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change, const QRectF &)
{
    if (change.positionChange())
        manager.itemPositionChanged(item);
    if (change.sizeChange())
        manager.itemSizeChanged(item);
}

void ItemChangeForwarder::itemRotationChanged(QQuickItem *item)
{
    manager.itemRotationChanged(item);
}

void ItemChangeForwarder::itemVisibilityChanged(QQuickItem *item)
{
    manager.itemVisibleChanged(item);
}

void ItemChangeForwarder::itemOpacityChanged(QQuickItem *item)
{
    tellFollowersInSubtree(item);
}

void ItemChangeForwarder::tellFollowersInSubtree(QQuickItem *item)
{
    const int itemRoles = roles.value(item);
    if (itemRoles & FollowsOpacity)
        manager.itemOpacityChanged(item);
    // Only followed items and their ancestors lead to followers.
    if (!(itemRoles & OpacitySource))
        return;
    const QList<QQuickItem *> children = QQuickItemPrivate::get(item)->childItems;
    for (QQuickItem *child : children)
        tellFollowersInSubtree(child);
}

void ItemChangeForwarder::itemChildAdded(QQuickItem *item, QQuickItem *)
{
    manager.itemChildrenChanged(item);
}

void ItemChangeForwarder::itemChildRemoved(QQuickItem *item, QQuickItem *)
{
    manager.itemChildrenChanged(item);
}

void ItemChangeForwarder::itemDestroyed(QQuickItem *item)
{
    if (roles.take(item) & Mirrored)
        manager.itemDestroyed(item);
}
