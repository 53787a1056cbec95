/*
 * Draws its subtree between a pushClip() and a popClip() on the renderer, or as a plain node when
 * there is nothing to clip. The region goes over untransformed, together with the node's world
 * transform.
 */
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

void ClippingNode::visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity,
                                bool parentChanged)
{
    // A hidden or fully transparent subtree draws nothing to clip.
    if (!m_clipping || !isVisible() || opacity() * parentOpacity < 255) {
        // Below 255 the product divides down to zero: 15 * 16 = 240 skips the clip, 16 * 16 = 256
        // keeps it.
        Node::visitSubtree(renderer, parentToWorld, parentOpacity, parentChanged);
        return;
    }
    renderer.pushClip(m_region, worldTransformFor(parentToWorld));
    Node::visitSubtree(renderer, parentToWorld, parentOpacity, parentChanged);
    renderer.popClip();
}

} // namespace engine
