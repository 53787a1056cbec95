/*
 * Places each layer so that it appears to move at its own ratio of the node's movement. Adding a
 * layer records its ratio and offset and places it at once; after that every visit of a visible
 * node recomputes the placement from the positions up the tree, so nothing has to report a move.
 * Layers are held weakly, and the tree's own child list keeps them alive.
 */
#include "ParallaxNode.h"

#include <algorithm>

namespace engine {

ParallaxNodePtr ParallaxNode::create()
{
    return std::make_shared<ParallaxNode>();
}

void ParallaxNode::addChild(const NodePtr &child, int zOrder, const QPointF &ratio, const QPointF &offset)
{
    if (!child)
        return;
    Node::addChild(child, zOrder);
    if (child->parent() != this)
        return; // refused: it has another parent
    m_layers.push_back({child, ratio, offset});
    const QPointF m = movement();
    // With ratio 0.5, offset x 10 and movement x 100 the child stands at 10 - 50 = -40, which the
    // reference sees at 60.
    child->setPosition(offset + QPointF((ratio.x() - 1) * m.x(), (ratio.y() - 1) * m.y()));
}

QPointF ParallaxNode::movement() const
{
    // An unset or expired reference locks to null, so the sum runs up to the root.
    const NodePtr reference = m_reference.lock();
    QPointF sum;
    for (const Node *node = this; node && node != reference.get(); node = node->parent())
        sum += node->position();
    return sum;
}

void ParallaxNode::placeLayers()
{
    const QPointF m = movement();
    // Layers that left this node are forgotten.
    m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(),
                                  [this](const Layer &layer) {
                                      const NodePtr node = layer.node.lock();
                                      return !node || node->parent() != this;
                                  }),
                   m_layers.end());
    for (const Layer &layer : m_layers) {
        const QPointF place = layer.offset
            + QPointF((layer.ratio.x() - 1) * m.x(), (layer.ratio.y() - 1) * m.y());
        const NodePtr node = layer.node.lock();
        if (node->position() != place)
            node->setPosition(place);
    }
}

void ParallaxNode::visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity,
                                bool parentChanged)
{
    // Must come before the base visit, which draws the children from the positions set here.
    if (isVisible())
        placeLayers();
    Node::visitSubtree(renderer, parentToWorld, parentOpacity, parentChanged);
}

} // namespace engine
