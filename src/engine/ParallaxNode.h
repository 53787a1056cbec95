#pragma once

#include "Node.h"

#include <QPointF>
#include <vector>

namespace engine {

class ParallaxNode;
using ParallaxNodePtr = std::shared_ptr<ParallaxNode>;

// Moves its layers at their own ratios of its movement, for backgrounds that scroll slower or faster than
// the scene in front of them.
//
// The movement m is the node's place in its movement reference: its own position plus those of its
// ancestors below the reference (all of them without one), as given, scale and rotation left out. A layer
// added with `ratio` and `offset` stands at offset + (ratio - 1) * m in the node, so seen from the
// reference it sits at ratio * m + offset: ratio 1 moves with the node, 0.5 half as far, 0 not at all.
// Children added without a ratio move with the node.
class ParallaxNode : public Node
{
public:
    static ParallaxNodePtr create();

    using Node::addChild;
    void addChild(const NodePtr &child, int zOrder, const QPointF &ratio, const QPointF &offset);

    // An ancestor that the movement is measured in (held weakly); null: the whole tree.
    void setMovementReference(const NodePtr &ancestor) { m_reference = ancestor; }
    // The node's movement now.
    QPointF movement() const;

protected:
    void visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity,
                      bool parentChanged) override;

private:
    struct Layer
    {
        std::weak_ptr<Node> node;
        QPointF ratio;
        QPointF offset;
    };

    void placeLayers();

    std::vector<Layer> m_layers;
    std::weak_ptr<Node> m_reference;
};

} // namespace engine
