#pragma once

#include "Node.h"

#include <QRectF>

namespace engine {

class ClippingNode;
using ClippingNodePtr = std::shared_ptr<ClippingNode>;

// While clipping is on, its subtree is drawn only inside the clipping region. The region is a
// rectangle in the node's own space (y up, x/y its bottom-left corner). It follows the node's transform:
// while that keeps it axis-aligned it clips with the scissor, once it is rotated or sheared with the
// stencil, so a rotated clipping node clips to its rotated rectangle exactly.
class ClippingNode : public Node
{
public:
    static ClippingNodePtr create();

    bool isClippingEnabled() const { return m_clipping; }
    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    QRectF clippingRegion() const { return m_region; }
    void setClippingRegion(const QRectF &region) { m_region = region; }

    // The axis-aligned window rectangle that holds the clipping region under a node-to-world transform.
    QRectF windowClipRect(const QTransform &nodeToWorld) const;

protected:
    void visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity,
                      bool parentChanged) override;

private:
    bool m_clipping = false;
    QRectF m_region;
};

} // namespace engine
