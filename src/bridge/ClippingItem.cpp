#include "ClippingItem.h"

#include "ItemClipFollower.h"
#include "engine/ClippingNode.h"

#include <QtDebug>

ClippingItem::ClippingItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
    setClip(true);
}

void ClippingItem::setup()
{
    createBaseNodeAndAddToParent();
    if (!getEngineNode() || !getEngineNode()->parent()) {
        qWarning("ClippingItem: The node of this item was not available. The function createBaseNodeAndAddToParent() "
                 "may not be called before.");
        return;
    }
    connect(this, &QQuickItem::widthChanged, this, &ClippingItem::itemSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ClippingItem::itemSizeChanged);
    connect(this, &QQuickItem::clipChanged, this, &ClippingItem::itemSizeChanged);
    updateClipping();
}

void ClippingItem::itemSizeChanged()
{
    updateClipping();
}

// Position, rotation and scale reach the node as for every item, and the region lives in the node's own
// space, so only the size needs following here.
void ClippingItem::updateClipping()
{
    ItemClipFollower::apply(this, getEngineNode().get());
}
