#include "ParallaxItem.h"

#include "EngineWrapper.h"

#include <QtDebug>
#include <cmath>

ParallaxItem::ParallaxItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
}

void ParallaxItem::setRatio(const QPointF &ratio)
{
    if (std::abs(ratio.x() - m_ratio.x()) <= 1e-5 && std::abs(ratio.y() - m_ratio.y()) <= 1e-5)
        return;
    m_ratio = ratio;
    Q_EMIT ratioChanged();
}

void ParallaxItem::setup()
{
    createBaseNodeAndAddToParent();
    const engine::NodePtr node = getEngineNode();
    if (!node || !node->parent()) {
        qWarning("ParallaxItem: The node of this item was not available. The function createBaseNodeAndAddToParent() "
                 "may not be called before.");
        return;
    }
    m_parallax = engine::ParallaxNode::create();
    node->addChild(m_parallax);
    m_parallax->cancelRotationOf(node->parent());

    EngineWrapper *wrapper = engineWrapper();
    if (!wrapper)
        return;
    // The movement that counts is that of this item and of the item it sits in (a moving level or
    // background), measured in the item above those.
    QQuickItem *reference = parentItem() ? parentItem()->parentItem() : nullptr;
    if (reference && wrapper->getNodeFromObject(reference))
        m_parallax->setMovementReference(wrapper->getNodeFromObject(reference));
    else if (parentItem())
        m_parallax->setMovementReference(rootLayer());
    // Each child's node moves over: taken from its parent (held meanwhile, so it is never released or left
    // with two parents), then added to the parallax node where it stood.
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        const engine::NodePtr childNode = wrapper->getNodeFromObject(child);
        if (!childNode || childNode == m_parallax)
            continue;
        const QPointF offset = childNode->position();
        const int z = childNode->zOrder();
        if (engine::Node *oldParent = childNode->parent())
            oldParent->removeChild(childNode.get(), false);
        m_parallax->addChild(childNode, z, m_ratio, offset);
    }
}
