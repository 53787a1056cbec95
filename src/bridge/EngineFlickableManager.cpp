/*
 * Turns scrolling and geometry changes of a QQuickFlickable into positions, scales and clipping
 * regions of engine nodes. createNodeFromItem() builds the clipping node and the base node and
 * connects the item's signals. Later handlers look up the base node by its item and reach the
 * clipping node as that node's parent, so the pair has to stay directly linked. Moves and resizes
 * refresh both nodes, while scrolling touches only the base node.
 */
#include "EngineFlickableManager.h"

#include "EngineWrapper.h"
#include "ItemSignalRelay.h"
#include "MirroredItem.h"
#include "engine/ClippingNode.h"

#include <QQuickItem>
#include <QtDebug>

namespace {

// Gives null both for a missing base node and for one whose parent is no clipping node, so callers
// test the result before using it.
engine::ClippingNode *clippingNodeAbove(const engine::NodePtr &base)
{
    return base ? dynamic_cast<engine::ClippingNode *>(base->parent()) : nullptr;
}

qreal contentX(const QObject *item)
{
    return item->property("contentX").toReal();
}

qreal contentY(const QObject *item)
{
    return item->property("contentY").toReal();
}

} // namespace

EngineFlickableManager::EngineFlickableManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

bool EngineFlickableManager::canCreateNodeFromItem(QObject *item)
{
    return item->inherits("QQuickFlickable");
}

engine::NodePtr EngineFlickableManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    engine::Node *parent = parentNode ? parentNode : m_engineScene;
    if (!parent)
        return {};
    engine::ClippingNodePtr clipping = engine::ClippingNode::create();
    // The clipping node takes the item's place among its siblings, so the z order goes to it; the
    // base node is then its child.
    parent->addChild(clipping, zOrderForItem(item));

    engine::NodePtr base = createBaseNodeAndAddToParent(object, clipping.get());
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());
    wrapper.connectItemSignals(object, this);
    const ItemSignalRelay relay(item, this);
    relay.connectSignal("contentXChanged()", [this, item] { itemContentXChanged(item); });
    relay.connectSignal("contentYChanged()", [this, item] { itemContentYChanged(item); });
    // placeBaseNode() and updateClipping() look the node up by its item, so it has to be
    // registered before they run.
    insertNodeWithObjectAsKey(object, base);

    placeBaseNode(item);
    updateClipping(object);

    connect(item, &QQuickItem::clipChanged, this, [this, item](bool clip) { itemClipChanged(item, clip); });

    // clipChanged reports only later changes, so the present value is applied by hand.
    clipping->setClippingEnabled(item->clip());
    return base;
}

// Scrolling right moves the content left; y is negated because the engine's y points up. An item
// at (10, 5) with content offset (30, 40) puts the base node at (10 - 30, 40 - 5) = (-20, 35).
void EngineFlickableManager::placeBaseNode(QQuickItem *item)
{
    if (const engine::NodePtr base = getNodeFromObject(item))
        base->setPosition(QPointF(item->x() - contentX(item), contentY(item) - item->y()));
}

// The region starts at its lower edge: an item at y 20 with height 100 spans -120 to -20 in engine
// coordinates.
void EngineFlickableManager::updateClipping(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    engine::ClippingNode *clipping = clippingNodeAbove(getNodeFromObject(item));
    if (!clipping)
        return;
    // The region lives in the clipping node's own space (at the parent's origin, y up), so it follows
    // moving ancestors by itself.
    clipping->setClippingRegion(QRectF(item->x(), -(item->y() + item->height()), item->width(), item->height()));
    clipping->setRotation(item->rotation());
}

void EngineFlickableManager::itemContentXChanged(QQuickItem *item)
{
    if (const engine::NodePtr base = getNodeFromObject(item))
        base->setPositionX(item->property("x").toReal() - contentX(item));
}

void EngineFlickableManager::itemContentYChanged(QQuickItem *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base) {
        qWarning() << "no node found for this flickable yet:" << item;
        return;
    }
    base->setPositionY(contentY(item) - item->property("y").toReal());
}

void EngineFlickableManager::itemFlickableSizeChanged(QQuickItem *item)
{
    updateClipping(item);
}

void EngineFlickableManager::itemFlickablePositionChanged(QQuickItem *item)
{
    placeBaseNode(item);
    updateClipping(item);
}

void EngineFlickableManager::itemPositionChanged(MirroredItem &mirrored)
{
    // Not through the queue: the base node carries the content offset too.
    itemFlickablePositionChanged(mirrored.item());
}

void EngineFlickableManager::itemSizeChanged(QQuickItem *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base)
        return;
    const auto [scaleX, scaleY] = calculateScaleData(item);
    base->setScaleX(scaleX);
    base->setScaleY(scaleY);
    placeBaseNode(item);
    itemFlickableSizeChanged(item);
}

void EngineFlickableManager::itemClipChanged(QQuickItem *item, bool clip)
{
    if (engine::ClippingNode *clipping = clippingNodeAbove(getNodeFromObject(item)))
        clipping->setClippingEnabled(clip);
}

// The clipping node can be reached only through the item's base node, so it is looked up before
// the base class handles the destruction.
void EngineFlickableManager::itemDestroyed(QObject *item)
{
    // The clipping node exists only for this flickable: it goes with the base node.
    engine::ClippingNode *clipping = clippingNodeAbove(getNodeFromObject(item));
    AbstractEngineNodeManager::itemDestroyed(item);
    if (clipping)
        clipping->removeFromParent(true);
}
