#include "Node.h"

#include "Action.h"
#include "ActionManager.h"
#include "Director.h"
#include "Scheduler.h"

#include <QtMath>
#include <algorithm>

namespace engine {

NodePtr Node::create()
{
    return std::make_shared<Node>();
}

Node::Node() = default;

Node::~Node()
{
    for (const NodePtr &child : m_children)
        child->m_parent = nullptr;
    if (Director *director = Director::existingInstance()) {
        director->actionManager().forgetTarget(this);
        director->scheduler().unscheduleUpdate(this);
    }
}

void Node::addChild(const NodePtr &child)
{
    addChild(child, child ? child->m_zOrder : 0);
}

void Node::addChild(const NodePtr &child, int zOrder)
{
    addChild(child, zOrder, child ? child->m_tag : InvalidTag);
}

void Node::addChild(const NodePtr &child, int zOrder, int tag)
{
    if (!child) {
        qWarning("Node: cannot add a null child");
        return;
    }
    if (child->m_parent) {
        qWarning("Node: the child already has a parent; it is not added again");
        return;
    }
    for (const Node *ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == child.get()) {
            qWarning("Node: a node cannot become a child of itself or of its descendants");
            return;
        }
    }
    child->m_tag = tag;
    child->m_parent = this;
    child->m_worldStale = true;
    insertChild(child, zOrder);
    if (m_running)
        child->onEnter();
}

void Node::insertChild(const NodePtr &child, int zOrder)
{
    child->m_zOrder = zOrder;
    const auto position = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                                           [](int z, const NodePtr &other) { return z < other->m_zOrder; });
    m_children.insert(position, child);
}

void Node::removeChild(Node *child, bool cleanup)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [child](const NodePtr &candidate) { return candidate.get() == child; });
    if (found == m_children.end())
        return;
    const NodePtr keepAlive = *found;
    m_children.erase(found);
    detachChild(keepAlive, cleanup);
}

void Node::detachChild(const NodePtr &child, bool cleanup)
{
    if (child->m_running)
        child->onExit();
    if (cleanup)
        child->cleanup();
    child->m_parent = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (const NodePtr child = childByTag(tag))
        removeChild(child.get(), cleanup);
}

void Node::removeAllChildren(bool cleanup)
{
    const std::vector<NodePtr> children = std::move(m_children);
    m_children.clear();
    for (const NodePtr &child : children)
        detachChild(child, cleanup);
}

void Node::removeFromParent(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node *child, int zOrder)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [child](const NodePtr &candidate) { return candidate.get() == child; });
    if (found == m_children.end()) {
        qWarning("Node: reorderChild of a node that is not a child");
        return;
    }
    const NodePtr keep = *found;
    m_children.erase(found);
    insertChild(keep, zOrder);
}

NodePtr Node::childByTag(int tag) const
{
    if (tag == InvalidTag)
        return nullptr;
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [tag](const NodePtr &child) { return child->m_tag == tag; });
    return found == m_children.end() ? nullptr : *found;
}

NodePtr Node::lastChild() const
{
    return m_children.empty() ? nullptr : m_children.back();
}

void Node::setPosition(const QPointF &position)
{
    m_position = position;
    markTransformDirty();
}

void Node::setPositionX(qreal x)
{
    setPosition({x, m_position.y()});
}

void Node::setPositionY(qreal y)
{
    setPosition({m_position.x(), y});
}

void Node::setRotation(qreal degreesClockwise)
{
    m_rotation = degreesClockwise;
    markTransformDirty();
}

void Node::setScaleX(qreal scale)
{
    m_scaleX = scale;
    markTransformDirty();
}

void Node::setScaleY(qreal scale)
{
    m_scaleY = scale;
    markTransformDirty();
}

void Node::setScale(qreal scale)
{
    m_scaleX = m_scaleY = scale;
    markTransformDirty();
}

void Node::setAnchorPoint(const QPointF &normalised)
{
    m_anchorPoint = normalised;
    markTransformDirty();
}

void Node::setRelativeAnchorPoint(bool relative)
{
    m_relativeAnchorPoint = relative;
    markTransformDirty();
}

void Node::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    markTransformDirty();
}

void Node::setOpacity(uint8_t opacity)
{
    m_opacity = opacity;
}

uint8_t Node::displayedOpacity() const
{
    const int parentOpacity = m_parent ? m_parent->displayedOpacity() : 255;
    return uint8_t(m_opacity * parentOpacity / 255);
}

void Node::setColor(Color3B color)
{
    m_color = color;
    invalidateDrawing();
}

void Node::cancelRotationOf(Node *ancestor)
{
    m_cancelledRotationAncestor = ancestor;
    markTransformDirty();
}

// Sum of the rotations between this node and `ancestor`, or 0 when that node is not (or no longer) an
// ancestor.
qreal Node::rotationUpTo(const Node *ancestor) const
{
    qreal sum = 0;
    for (const Node *node = m_parent; node; node = node->m_parent) {
        sum += node->m_rotation;
        if (node == ancestor)
            return sum;
    }
    return 0;
}

void Node::setProjection(const QTransform &nodeToParent)
{
    m_projection = std::make_unique<QTransform>(nodeToParent);
    markTransformDirty();
}

void Node::clearProjection()
{
    m_projection.reset();
    markTransformDirty();
}

// Local point q goes to: pivot - scale - rotate clockwise - place, with y up.
QTransform Node::computeNodeToParentTransform(qreal rotation) const
{
    if (m_projection)
        return *m_projection;
    // Most nodes never turn: no trigonometry for them.
    const qreal radians = rotation == 0 ? 0 : qDegreesToRadians(rotation);
    const qreal c = radians == 0 ? 1 : std::cos(radians);
    const qreal s = radians == 0 ? 0 : std::sin(radians);
    const qreal m11 = m_scaleX * c;
    const qreal m12 = -m_scaleX * s;
    const qreal m21 = m_scaleY * s;
    const qreal m22 = m_scaleY * c;
    const QPointF pivot = anchorPointInPoints();
    const QPointF placed = m_relativeAnchorPoint ? m_position : m_position + pivot;
    const qreal dx = placed.x() - (m11 * pivot.x() + m21 * pivot.y());
    const qreal dy = placed.y() - (m12 * pivot.x() + m22 * pivot.y());
    return QTransform(m11, m12, m21, m22, dx, dy);
}

QTransform Node::nodeToParentTransform() const
{
    return computeNodeToParentTransform(m_rotation - cancelledAncestorRotation());
}

namespace {

// The product of two affine transforms (first `a`, then `b`), without QTransform's classification of
// both operands: almost no node transform projects.
QTransform affineProduct(const QTransform &a, const QTransform &b)
{
    return QTransform(a.m11() * b.m11() + a.m12() * b.m21(), a.m11() * b.m12() + a.m12() * b.m22(),
                      a.m21() * b.m11() + a.m22() * b.m21(), a.m21() * b.m12() + a.m22() * b.m22(),
                      a.dx() * b.m11() + a.dy() * b.m21() + b.dx(), a.dx() * b.m12() + a.dy() * b.m22() + b.dy());
}

} // namespace

// Only a node given a projection, and what lies below it, leaves the affine transforms.
QTransform Node::worldTransformFor(const QTransform &parentToWorld) const
{
    const QTransform local = nodeToParentTransform();
    if (projects(local) || projects(parentToWorld))
        return local * parentToWorld;
    return affineProduct(local, parentToWorld);
}

QTransform Node::nodeToWorldTransform() const
{
    return worldTransformFor(m_parent ? m_parent->nodeToWorldTransform() : QTransform());
}

QTransform Node::worldToNodeTransform() const
{
    return nodeToWorldTransform().inverted();
}

QPointF Node::convertToWorldSpace(const QPointF &nodePoint) const
{
    return nodeToWorldTransform().map(nodePoint);
}

QPointF Node::convertToNodeSpace(const QPointF &worldPoint) const
{
    return worldToNodeTransform().map(worldPoint);
}

void Node::updateTransform()
{
    markTransformDirty();
}

void Node::onEnter()
{
    m_running = true;
    resumeSchedulerAndActions();
    const std::vector<NodePtr> children = m_children;
    for (const NodePtr &child : children)
        child->onEnter();
}

void Node::onExit()
{
    pauseSchedulerAndActions();
    m_running = false;
    const std::vector<NodePtr> children = m_children;
    for (const NodePtr &child : children)
        child->onExit();
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleUpdate();
    const std::vector<NodePtr> children = m_children;
    for (const NodePtr &child : children)
        child->cleanup();
}

ActionPtr Node::runAction(const ActionPtr &action)
{
    if (!action) {
        qWarning("Node: runAction with a null action");
        return nullptr;
    }
    Director::instance().actionManager().addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    Director::instance().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(const ActionPtr &action)
{
    Director::instance().actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::instance().actionManager().removeActionByTag(tag, this);
}

ActionPtr Node::actionByTag(int tag) const
{
    return Director::instance().actionManager().actionByTag(tag, this);
}

int Node::numberOfRunningActions() const
{
    return Director::instance().actionManager().numberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate(int priority)
{
    m_updateScheduled = true;
    Director::instance().scheduler().scheduleUpdate(this, priority, [this](float dt) { update(dt); }, !m_running);
}

void Node::unscheduleUpdate()
{
    if (!m_updateScheduled)
        return;
    m_updateScheduled = false;
    Director::instance().scheduler().unscheduleUpdate(this);
}

void Node::update(float)
{
}

void Node::pauseSchedulerAndActions()
{
    Director &director = Director::instance();
    director.scheduler().pauseTarget(this);
    director.actionManager().pauseTarget(this);
}

void Node::resumeSchedulerAndActions()
{
    Director &director = Director::instance();
    director.scheduler().resumeTarget(this);
    director.actionManager().resumeTarget(this);
}

// A root's parent space is the window and never changes; below a parent, whatever the node last drew
// under is not trusted.
void Node::visit(Renderer &renderer)
{
    if (m_parent)
        visitSubtree(renderer, m_parent->nodeToWorldTransform(), m_parent->displayedOpacity(), true);
    else
        visitSubtree(renderer, QTransform(), 255, false);
}

void Node::visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity, bool parentChanged)
{
    const auto opacity = uint8_t(m_opacity * parentOpacity / 255);
    if (!m_visible || opacity == 0) {
        // Nothing of the subtree shows; what changes in it meanwhile is caught up when it shows again.
        m_worldStale = true;
        return;
    }
    if (m_projection || projects(parentToWorld)) {
        // Projected subtrees are rare and short-lived (a turn about an axis): computed afresh every
        // frame instead of cached.
        m_worldStale = true;
        invalidateDrawing();
        visitChildrenAndDraw(renderer, worldTransformFor(parentToWorld), opacity, true);
        return;
    }
    const bool changed = parentChanged || m_worldStale || opacity != m_drawnOpacity;
    if (changed) {
        storeAffineWorld(parentToWorld);
        if (!m_keepsDrawingWhenMoved || opacity != m_drawnOpacity)
            invalidateDrawing();
        m_drawnOpacity = opacity;
        m_worldStale = false;
    }
    visitChildrenAndDraw(renderer, QTransform(m_world[0], m_world[1], m_world[2], m_world[3], m_world[4], m_world[5]),
                         opacity, changed);
}

// The same product as worldTransformFor() for an affine node under an affine parent, written straight
// into m_world: the visit of a moving scene does this for every node.
void Node::storeAffineWorld(const QTransform &parentToWorld)
{
    const QTransform local = computeNodeToParentTransform(m_rotation - cancelledAncestorRotation());
    const QTransform &p = parentToWorld;
    m_world[0] = local.m11() * p.m11() + local.m12() * p.m21();
    m_world[1] = local.m11() * p.m12() + local.m12() * p.m22();
    m_world[2] = local.m21() * p.m11() + local.m22() * p.m21();
    m_world[3] = local.m21() * p.m12() + local.m22() * p.m22();
    m_world[4] = local.dx() * p.m11() + local.dy() * p.m21() + p.dx();
    m_world[5] = local.dx() * p.m12() + local.dy() * p.m22() + p.dy();
}

void Node::visitChildrenAndDraw(Renderer &renderer, const QTransform &world, uint8_t opacity, bool changed)
{
    const DrawState state{world, opacity, changed};
    const size_t count = m_children.size();
    size_t i = 0;
    for (; i < count && m_children[i]->m_zOrder < 0; ++i) {
        prefetchSiblingsAfter(i);
        m_children[i]->visitSubtree(renderer, world, opacity, changed);
    }
    if (m_drawable)
        draw(renderer, state);
    for (; i < count; ++i) {
        prefetchSiblingsAfter(i);
        m_children[i]->visitSubtree(renderer, world, opacity, changed);
    }
}

namespace {

// A drawing node's visit reads most of its object (a sprite spans six cache lines); prefetching past
// the end of a smaller one is harmless.
void prefetchNodeAt(const Node *node)
{
    const auto *bytes = reinterpret_cast<const char *>(node);
    for (int line = 0; line < 6; ++line)
        __builtin_prefetch(bytes + line * 64);
}

} // namespace

// A node with thousands of children spends its visit waiting for memory: each child, its children's
// array and its first child live apart on the heap. Each step asks ahead for what later steps read, a
// link further down the chain for each sibling nearer in turn, so every load was asked for a few
// steps before it is made: the chain's first link must have arrived by the time the next one is read.
void Node::prefetchSiblingsAfter(size_t index) const
{
    const size_t count = m_children.size();
    if (index + 4 < count)
        prefetchNodeAt(m_children[index + 4].get());
    if (index + 3 < count) {
        const Node *ahead = m_children[index + 3].get();
        if (!ahead->m_children.empty())
            __builtin_prefetch(ahead->m_children.data());
    }
    if (index + 2 < count) {
        const Node *next = m_children[index + 2].get();
        if (!next->m_children.empty())
            prefetchNodeAt(next->m_children.front().get());
    }
}

void Node::draw(Renderer &, const DrawState &)
{
}

} // namespace engine
