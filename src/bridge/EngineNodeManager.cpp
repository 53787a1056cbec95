/*
 * Decides by searching an item's subtree whether the item needs a node, and makes one that draws
 * nothing itself. canCreateNodeFromItem() starts the search, and createNodeFromItem() builds,
 * connects and registers the node. The answer is not stored: it reflects the children present at
 * the time of the call.
 */
#include "EngineNodeManager.h"

#include "EngineFallbackManager.h"
#include "EngineWrapper.h"

#include <QQuickItem>
#include <algorithm>

// The names are matched with inherits(), so derived classes count too: QQuickFlickable also covers
// QQuickListView.
EngineNodeManager::EngineNodeManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
    , drawnClassNames({QStringLiteral("QQuickImage"), QStringLiteral("VisualItemPropertyObserver"),
                       QStringLiteral("SimpleImage"), QStringLiteral("SpriteImageItem"),
                       QStringLiteral("QQuickRectangle"), QStringLiteral("QQuickLoader"), QStringLiteral("QQuickText"),
                       QStringLiteral("ParticleSystem"), QStringLiteral("QQuickFlickable"),
                       QStringLiteral("QQuickTextInput"), QStringLiteral("QQuickTextEdit"),
                       QStringLiteral("QQuickBorderImage"), QStringLiteral("QQuickAnimatedSprite"),
                       QStringLiteral("QQuickSpriteSequence")})
{
}

bool EngineNodeManager::canCreateNodeFromItem(QObject *item)
{
    return leadsToDrawing(item);
}

// Checks the object itself first and then its children, depth first, stopping at the first hit. An
// Item that holds an Item that holds a QQuickText gives true; an empty Item without contents or
// layer gives false.
bool EngineNodeManager::leadsToDrawing(QObject *object) const
{
    for (const QString &name : drawnClassNames) {
        if (object->inherits(name.toLatin1().constData()))
            return true;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return false;
    // What no manager draws natively, Qt Quick draws for the fallback.
    if (EngineFallbackManager::hasContents(item) || EngineFallbackManager::hasLayerEnabled(item))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [this](QQuickItem *child) { return leadsToDrawing(child); });
}

engine::NodePtr EngineNodeManager::createNodeFromItem(QObject *item, engine::Node *parentNode)
{
    engine::NodePtr node = createBaseNodeAndAddToParent(item, parentNode);
    // Without a node nothing has been connected or registered yet, so there is nothing to undo.
    if (!node)
        return {};
    node->setDrawable(false);
    applyItemPropertiesToNode(item, node.get());
    applyTransformOriginToNode(item, node.get());
    wrapper.connectItemSignals(item, this);
    insertNodeWithObjectAsKey(item, node);
    return node;
}

// The position is brought up to date before the node is shown, so that it does not appear at its
// old place first.
void EngineNodeManager::itemVisibleChanged(QQuickItem *item)
{
    const engine::NodePtr node = getNodeFromObject(item);
    if (!node)
        return;
    // While hidden the node may have missed queued moves.
    if (item->isVisible())
        wrapper.updateItemPositionAndRotationImmediately(item);
    node->setVisible(item->isVisible());
}
