#include "ItemClipFollower.h"

#include "engine/ClippingNode.h"

#include <QQuickItem>

void ItemClipFollower::follow(QQuickItem *item, const engine::NodePtr &node, QObject *context)
{
    if (!item || !node || item->inherits("QQuickFlickable") || !dynamic_cast<engine::ClippingNode *>(node.get()))
        return;
    const std::weak_ptr<engine::Node> weak = node;
    // Most items never clip, and the size matters only to a clip region: the size is followed from
    // the first time the item clips.
    const bool clipsNow = item->clip();
    if (clipsNow)
        followSize(item, weak, context);
    QObject::connect(item, &QQuickItem::clipChanged, context,
                     [item, weak, context, sizeFollowed = clipsNow]() mutable {
                         const engine::NodePtr current = weak.lock();
                         if (!current)
                             return;
                         if (!sizeFollowed && item->clip()) {
                             followSize(item, weak, context);
                             sizeFollowed = true;
                         }
                         apply(item, current.get());
                     });
    apply(item, node.get());
}

void ItemClipFollower::followSize(QQuickItem *item, const std::weak_ptr<engine::Node> &node, QObject *context)
{
    const auto update = [item, node] {
        if (const engine::NodePtr current = node.lock())
            apply(item, current.get());
    };
    QObject::connect(item, &QQuickItem::widthChanged, context, update);
    QObject::connect(item, &QQuickItem::heightChanged, context, update);
}

void ItemClipFollower::apply(const QQuickItem *item, engine::Node *node)
{
    auto *clipping = dynamic_cast<engine::ClippingNode *>(node);
    if (!clipping)
        return;
    clipping->setClippingEnabled(item->clip());
    if (!item->clip()) {
        clipping->setClippingRegion(QRectF());
        return;
    }
    // The node turns about the item's top-left corner, which sits at the top of its content box; the
    // item's y runs down, the node's up.
    const qreal top = clipping->contentSize().height();
    clipping->setClippingRegion(QRectF(0, top - item->height(), item->width(), item->height()));
}
