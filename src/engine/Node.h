#pragma once

#include "Color3B.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Whether `t` has a perspective term, read from its elements: QTransform::isAffine() classifies the
// whole matrix, which costs more than the drawing it decides for.
inline bool projects(const QTransform &t)
{
    return t.m13() != 0 || t.m23() != 0 || t.m33() != 1;
}

class Action;
class Renderer;
class Node;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

// A scene-graph node. Parents own their children (shared_ptr); a child knows its parent by a plain
// pointer that the parent clears when it lets the child go.
//
// Coordinates: y points up, the window's origin is its bottom-left corner. A node's local space has
// its origin at the bottom-left corner of its content box; the anchor point (normalised in the content
// size) is the pivot of rotation and scale and, when the anchor is relative (the default for plain
// nodes), the point that sits at `position()` in the parent. Rotation is in degrees, clockwise.
//
// Children are kept sorted by z order; children of equal z keep the order they were added in, and a
// reordered child goes after the others of its new z.
//
// Opacity cascades: a node is drawn with its own opacity times its ancestors' (each 0-255). Colour
// does not cascade: it tints only the node's own drawing.
class Node : public std::enable_shared_from_this<Node>
{
public:
    static constexpr int InvalidTag = -1;

    static NodePtr create();
    Node();
    virtual ~Node();

    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    // Tree.
    void addChild(const NodePtr &child);
    void addChild(const NodePtr &child, int zOrder);
    void addChild(const NodePtr &child, int zOrder, int tag);
    // `cleanup` stops the removed subtree's actions and scheduled work.
    void removeChild(Node *child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node *child, int zOrder);
    NodePtr childByTag(int tag) const;
    const std::vector<NodePtr> &children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    NodePtr lastChild() const;
    Node *parent() const { return m_parent; }

    // Geometry.
    QPointF position() const { return m_position; }
    void setPosition(const QPointF &position);
    void setPositionX(qreal x);
    void setPositionY(qreal y);
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degreesClockwise);
    qreal scaleX() const { return m_scaleX; }
    qreal scaleY() const { return m_scaleY; }
    void setScaleX(qreal scale);
    void setScaleY(qreal scale);
    void setScale(qreal scale);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF &normalised);
    QPointF anchorPointInPoints() const
    {
        return {m_anchorPoint.x() * m_contentSize.width(), m_anchorPoint.y() * m_contentSize.height()};
    }
    // A relative anchor places the anchor point at `position()`; otherwise the content box's
    // bottom-left corner sits there and the anchor is only the pivot of rotation and scale.
    bool isRelativeAnchorPoint() const { return m_relativeAnchorPoint; }
    void setRelativeAnchorPoint(bool relative);
    QSizeF contentSize() const { return m_contentSize; }
    virtual void setContentSize(const QSizeF &size);

    // Stored for callers that order by depth; the 2D renderer draws in tree order regardless.
    float vertexZ() const { return m_vertexZ; }
    void setVertexZ(float z) { m_vertexZ = z; }

    int zOrder() const { return m_zOrder; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // A node that is not drawable draws nothing of its own; its children are still drawn.
    bool isDrawable() const { return m_drawable; }
    void setDrawable(bool drawable) { m_drawable = drawable; }

    uint8_t opacity() const { return m_opacity; }
    virtual void setOpacity(uint8_t opacity);
    // Own opacity times the ancestors' displayed opacity.
    uint8_t displayedOpacity() const;
    Color3B color() const { return m_color; }
    virtual void setColor(Color3B color);

    void *userData() const { return m_userData; }
    void setUserData(void *data) { m_userData = data; }

    // Keeps this node upright against `ancestor`'s rotation (and that of the nodes between it and this
    // node) while it still follows their positions. Exact for uniform scales. Null clears it.
    void cancelRotationOf(Node *ancestor);
    void clearCancelledRotation() { cancelRotationOf(nullptr); }
    Node *rotationCancelledAncestor() const { return m_cancelledRotationAncestor; }

    // A whole node-to-parent transform, perspective included, that stands in for position, rotation
    // and scales: what a turn about an axis in the plane of the screen projects to. Cleared, the node
    // is placed by its position, rotation and scales again.
    void setProjection(const QTransform &nodeToParent);
    void clearProjection();
    bool hasProjection() const { return m_projection != nullptr; }

    // Transforms, computed from the node's geometry when asked. updateTransform() makes the next
    // draw compute this node's world transform afresh.
    QTransform nodeToParentTransform() const;
    QTransform nodeToWorldTransform() const;
    QTransform worldToNodeTransform() const;
    QPointF convertToWorldSpace(const QPointF &nodePoint) const;
    QPointF convertToNodeSpace(const QPointF &worldPoint) const;
    void updateTransform();

    // Life in a running scene.
    bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onExit();
    // Stops this subtree's actions and scheduled work.
    virtual void cleanup();

    // Actions, run by the director's action manager on engine frames.
    ActionPtr runAction(const ActionPtr &action);
    void stopAllActions();
    void stopAction(const ActionPtr &action);
    void stopActionByTag(int tag);
    ActionPtr actionByTag(int tag) const;
    int numberOfRunningActions() const;

    // Per-frame update: update(dt) is called every frame while scheduled; lower priorities run first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return m_updateScheduled; }
    virtual void update(float dt);

    // Pauses this node's actions and scheduled update (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Draws the subtree with the ancestors' transform and opacity.
    void visit(Renderer &renderer);

protected:
    struct DrawState
    {
        const QTransform &nodeToWorld;
        uint8_t opacity; // displayed opacity of the node being drawn
        // The world transform is not the one of the node's last draw (see keepDrawingWhenMoved()).
        bool moved;
    };
    // Draws children with z < 0, the node, then the other children; skips invisible and fully
    // transparent subtrees. `parentChanged`: the parent's world transform or displayed opacity is not
    // the one this node last drew under.
    virtual void visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity,
                              bool parentChanged);
    // The node's own drawing; plain nodes draw nothing.
    virtual void draw(Renderer &renderer, const DrawState &state);
    QTransform worldTransformFor(const QTransform &parentToWorld) const;

    // What the renderer knows the node's last written quads by (see Renderer::retainQuads). Reset when
    // the node's world transform or displayed opacity changes; a subclass resets it whenever anything
    // else it draws from changes.
    uint64_t &drawStamp() { return m_drawStamp; }
    void invalidateDrawing() { m_drawStamp = 0; }
    // For a drawer that can rewrite the place of its drawing alone (Renderer::retainMovableQuad): a
    // change of its world transform then keeps the draw stamp and sets DrawState::moved instead.
    void keepDrawingWhenMoved() { m_keepsDrawingWhenMoved = true; }

private:
    void insertChild(const NodePtr &child, int zOrder);
    void detachChild(const NodePtr &child, bool cleanup);
    void markTransformDirty() { m_worldStale = true; }
    qreal cancelledAncestorRotation() const { return m_cancelledRotationAncestor ? rotationUpTo(m_cancelledRotationAncestor) : 0; }
    qreal rotationUpTo(const Node *ancestor) const;
    void storeAffineWorld(const QTransform &parentToWorld);
    void prefetchSiblingsAfter(size_t index) const;
    void visitChildrenAndDraw(Renderer &renderer, const QTransform &world, uint8_t opacity, bool changed);
    QTransform computeNodeToParentTransform(qreal rotation) const;

    // What a draw reads of every node comes first, in the cache line of the vtable pointer: a visit
    // of many nodes is bound by their memory, not by arithmetic.
    std::vector<NodePtr> m_children;
    int m_zOrder = 0;
    uint8_t m_opacity = 255;
    uint8_t m_drawnOpacity = 0;
    bool m_visible = true;
    bool m_drawable = true;
    // The geometry, the parent or the ancestors changed since m_world was computed, or the node missed
    // a draw (hidden), so its subtree must not trust what it drew before.
    bool m_worldStale = true;
    bool m_relativeAnchorPoint = true;
    bool m_running = false;
    bool m_updateScheduled = false;
    bool m_keepsDrawingWhenMoved = false;
    uint64_t m_drawStamp = 0;
    // The world transform of the node's last draw, valid while m_worldStale is false: the six numbers
    // of an affine transform, where a QTransform would keep nine and its classification.
    double m_world[6] = {1, 0, 0, 1, 0, 0};
    Node *m_parent = nullptr;
    QPointF m_position;
    qreal m_rotation = 0;
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    QPointF m_anchorPoint;
    QSizeF m_contentSize{0, 0}; // QSizeF() would be -1 x -1
    void *m_userData = nullptr;
    Node *m_cancelledRotationAncestor = nullptr;
    // Only the rare projected node pays for a transform of its own.
    std::unique_ptr<QTransform> m_projection;
    float m_vertexZ = 0;
    int m_tag = InvalidTag;
    Color3B m_color;
};

} // namespace engine
