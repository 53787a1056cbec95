#include "ClippingNode.h"

#include "Renderer.h"

namespace engine {

ClippingNodePtr ClippingNode::create()
{
    return std::make_shared<ClippingNode>();
}

QRectF ClippingNode::windowClipRect(const QTransform &nodeToWorld) const
{
    return nodeToWorld.mapRect(m_region);
}

void ClippingNode::visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity)
{
    if (!m_clipping || !isVisible()) {
        Node::visitSubtree(renderer, parentToWorld, parentOpacity);
        return;
    }
    renderer.pushClip(m_region, worldTransformFor(parentToWorld));
    Node::visitSubtree(renderer, parentToWorld, parentOpacity);
    renderer.popClip();
}

} // namespace engine
