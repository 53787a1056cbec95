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

QPointF Node::anchorPointInPoints() const
{
    return {m_anchorPoint.x() * m_contentSize.width(), m_anchorPoint.y() * m_contentSize.height()};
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
}

void Node::cancelRotationOf(Node *ancestor)
{
    m_cancelledRotationAncestor = ancestor;
}

// Sum of the rotations between this node and the ancestor whose rotation it cancels, or 0 when that
// node is not (or no longer) an ancestor.
qreal Node::cancelledAncestorRotation() const
{
    if (!m_cancelledRotationAncestor)
        return 0;
    qreal sum = 0;
    for (const Node *ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        sum += ancestor->m_rotation;
        if (ancestor == m_cancelledRotationAncestor)
            return sum;
    }
    return 0;
}

// Local point q goes to: pivot - scale - rotate clockwise - place, with y up.
void Node::setProjection(const QTransform &nodeToParent)
{
    m_projection = nodeToParent;
    m_hasProjection = true;
    markTransformDirty();
}

void Node::clearProjection()
{
    m_hasProjection = false;
    markTransformDirty();
}

QTransform Node::computeNodeToParentTransform(qreal rotation) const
{
    if (m_hasProjection)
        return m_projection;
    const qreal radians = qDegreesToRadians(rotation);
    const qreal c = std::cos(radians);
    const qreal s = std::sin(radians);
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
    const qreal cancelled = cancelledAncestorRotation();
    if (cancelled != 0)
        return computeNodeToParentTransform(m_rotation - cancelled);
    if (m_transformDirty) {
        m_transform = computeNodeToParentTransform(m_rotation);
        m_transformDirty = false;
    }
    return m_transform;
}

QTransform Node::worldTransformFor(const QTransform &parentToWorld) const
{
    return nodeToParentTransform() * parentToWorld;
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
    m_transform = computeNodeToParentTransform(m_rotation);
    m_transformDirty = false;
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
    m_updatePriority = priority;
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

void Node::visit(Renderer &renderer)
{
    visitSubtree(renderer, m_parent ? m_parent->nodeToWorldTransform() : QTransform(),
                 m_parent ? m_parent->displayedOpacity() : 255);
}

void Node::visitSubtree(Renderer &renderer, const QTransform &parentToWorld, uint8_t parentOpacity)
{
    if (!m_visible)
        return;
    const DrawState state{worldTransformFor(parentToWorld), uint8_t(m_opacity * parentOpacity / 255)};
    auto child = m_children.cbegin();
    for (; child != m_children.cend() && (*child)->m_zOrder < 0; ++child)
        (*child)->visitSubtree(renderer, state.nodeToWorld, state.opacity);
    if (m_drawable)
        draw(renderer, state);
    for (; child != m_children.cend(); ++child)
        (*child)->visitSubtree(renderer, state.nodeToWorld, state.opacity);
}

void Node::draw(Renderer &, const DrawState &)
{
}

} // namespace engine
