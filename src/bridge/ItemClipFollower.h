#pragma once

#include "engine/Node.h"

class QObject;
class QQuickItem;

// Gives an item's `clip` to its mirrored node: while the item clips, the node's subtree (the item's own
// drawing and its children's) is cut at the item's bounds, following its size, scale and rotation. The
// bridge makes every base node a clipping node (clipping off), so any item can turn clipping on later.
// A flickable is left alone: it clips through a node of its own above its moving content.
class ItemClipFollower
{
public:
    // Applies the item's clip now and on every change of its clip or size, for as long as `context` lives.
    static void follow(QQuickItem *item, const engine::NodePtr &node, QObject *context);
    static void apply(const QQuickItem *item, engine::Node *node);

private:
    static void followSize(QQuickItem *item, const std::weak_ptr<engine::Node> &node, QObject *context);
};
