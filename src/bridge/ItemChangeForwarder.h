#pragma once

#include <QHash>
#include <private/qquickitem_p.h>
#include <private/qquickitemchangelistener_p.h>

class AbstractEngineNodeManager;

// Hands Qt Quick's own change notifications of the items a manager mirrors to the manager: one
// listener per manager, entered in each item's list of listeners, instead of a set of signal
// connections (each its own allocation) per item. A move of x and y together arrives as one change.
//
// The manager also hears, as a change of the item, an opacity change of any ancestor of an item
// whose opacity it follows, since that changes what the item looks like.
class ItemChangeForwarder : public QQuickItemChangeListener
{
public:
    explicit ItemChangeForwarder(AbstractEngineNodeManager &manager);
    ~ItemChangeForwarder() override;
    ItemChangeForwarder(const ItemChangeForwarder &) = delete;
    ItemChangeForwarder &operator=(const ItemChangeForwarder &) = delete;

    // Geometry and rotation only when `geometryToo`; visibility, children and destruction always.
    void mirror(QQuickItem *item, bool geometryToo);
    void followOpacity(QQuickItem *item);
    // After the item moved to other ancestors; false when its opacity is not followed.
    bool followNewAncestors(QQuickItem *item);

    void itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change, const QRectF &) override;
    void itemRotationChanged(QQuickItem *item) override;
    void itemVisibilityChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void itemChildAdded(QQuickItem *item, QQuickItem *) override;
    void itemChildRemoved(QQuickItem *item, QQuickItem *) override;
    void itemDestroyed(QQuickItem *item) override;

private:
    enum Role { Mirrored = 1, MirroredGeometry = 2, FollowsOpacity = 4, OpacitySource = 8 };
    static QQuickItemPrivate::ChangeTypes changeTypesFor(int roles);
    void addRoles(QQuickItem *item, int roles);
    void followAncestorsOf(QQuickItem *item, bool allTheWayUp);
    void tellFollowersInSubtree(QQuickItem *item);

    AbstractEngineNodeManager &manager;
    QHash<QQuickItem *, int> roles;
};
