#include "EngineNodeManager.h"

#include "EngineWrapper.h"

#include <QQuickItem>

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
    return EngineWrapper::existsChildInheritingClassnameList(drawnClassNames, item);
}

engine::NodePtr EngineNodeManager::createNodeFromItem(QObject *item, engine::Node *parentNode)
{
    engine::NodePtr node = createBaseNodeAndAddToParent(item, parentNode);
    if (!node)
        return {};
    node->setDrawable(false);
    applyItemPropertiesToNode(item, node.get());
    applyTransformOriginToNode(item, node.get());
    wrapper.connectItemSignals(item, this);
    insertNodeWithObjectAsKey(item, node);
    return node;
}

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
