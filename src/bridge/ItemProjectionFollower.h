#pragma once

#include "engine/Node.h"

#include <QObject>
#include <QTransform>

class QQuickItem;

// Places the node of an item that Qt Quick turns out of the screen's plane (a Rotation about the x or
// y axis, a Flipable's back side, a Matrix4x4) by the item's whole item-to-parent transform, perspective
// included, as Qt Quick projects it. Follows the item's geometry and every property of its transforms,
// so a flip animated on its Rotation's angle moves the node each frame; when the transforms become flat
// again the node is placed by position, rotation and scales as before.
class ItemProjectionFollower : public QObject
{
    Q_OBJECT
public:
    // Only items with a transform list need one; the follower lives as long as the item.
    static void follow(QQuickItem *item, const engine::NodePtr &node);
    ~ItemProjectionFollower() override;

    // Whether a transform of the item leaves the plane or does something position, rotation and
    // scales cannot say.
    static bool needsProjection(const QQuickItem *item);
    // The item's transform to its parent item, in engine coordinates (y up, the item's top-left
    // corner at the node's origin).
    static QTransform nodeToParentFor(const QQuickItem *item);

private Q_SLOTS:
    void apply();

private:
    ItemProjectionFollower(QQuickItem *item, const engine::NodePtr &node);
    // False when the transform has no change signal to follow.
    bool connectNotifiers(QObject *source);

    QQuickItem *m_item;
    std::weak_ptr<engine::Node> m_node;
};
