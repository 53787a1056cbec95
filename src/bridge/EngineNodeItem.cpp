/*
 * Carries an item's own engine node from completion to destruction. componentComplete() makes the
 * node, registers it and posts setup(), which hangs it below the node that parentNodeForNode()
 * picks and copies the item's properties to it. The destructor takes the node out of the tree
 * first and then tells the wrapper. The wrapper may go before the item, so its pointer is tested
 * before use.
 */
#include "EngineNodeItem.h"

#include "AbstractEngineNodeManager.h"
#include "EngineWrapper.h"
#include "bridge/EngineScene.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QtDebug>

EngineNodeItem::EngineNodeItem(QQuickItem *parent)
    : VisualItemPropertyObserver(parent)
{
}

EngineNodeItem::~EngineNodeItem()
{
    removeNodeFromTree();
    if (EngineWrapper *wrapper = engineWrapper())
        wrapper->itemDestroyed(this);
}

void EngineNodeItem::removeNodeFromTree()
{
    // An item destroyed before its completion has no node yet.
    if (!m_node)
        return;
    if (engine::Node *parent = m_node->parent()) {
        parent->removeChild(m_node.get(), true);
        return;
    }
    // A parent item that goes first takes its node, and with it this one, out of the tree: no fault.
    EngineWrapper *wrapper = engineWrapper();
    // This is the QObject parent, not the visual parentItem(). The warning needs that object to
    // still have a node, which rules out a parent that went first.
    QObject *parentObject = parent();
    if (wrapper && parentObject && wrapper->getNodeFromObject(parentObject)) {
        qWarning("the node to remove does not have a parent! that should never happen, because it means the root "
                 "object wanted to be deleted!");
    }
}

void EngineNodeItem::componentComplete()
{
    VisualItemPropertyObserver::componentComplete();
    EngineWrapper *wrapper = engineWrapper();
    if (wrapper) {
        if (EngineScene *layer = wrapper->getRootEngineNode())
            m_rootLayer = layer->weak_from_this();
        // Without this the destructor could call a wrapper that is already gone.
        connect(wrapper, &QObject::destroyed, this, &EngineNodeItem::engineWrapperDestroyed);
    }
    connect(this, &QQuickItem::visibleChanged, this, &EngineNodeItem::itemVisibleChanged);
    if (!m_node) {
        m_node = AbstractEngineNodeManager::createPlainNode();
        if (wrapper)
            wrapper->setNodeFromObject(this, m_node);
    }
    // Read before setup() is posted, so that derived items can use system() and rootGameWindow()
    // there.
    readContextObjects();
    // The timer fires from the event loop, and Qt drops the call if the item is destroyed before
    // that.
    QTimer::singleShot(0, this, &EngineNodeItem::setup);
}

// An item without a QML context or engine leaves both pointers null, as does a property that is
// not set; this is only warned about.
void EngineNodeItem::readContextObjects()
{
    QQmlContext *context = qmlContext(this);
    QQmlContext *root = context && context->engine() ? context->engine()->rootContext() : nullptr;
    if (root) {
        m_system = root->contextProperty(QStringLiteral("system")).value<QObject *>();
        m_rootGameWindow = root->contextProperty(QStringLiteral("rootGameWindow")).value<QObject *>();
    }
    if (!m_system)
        qWarning("[EngineNodeItem] WARNING: System Context Property was not found!");
    if (!m_rootGameWindow)
        qWarning("[EngineNodeItem] WARNING: GameWindowItem Context Property was not found!");
}

void EngineNodeItem::setup()
{
    createBaseNodeAndAddToParent();
}

// Besides choosing the parent, this adds `intermediate` to the parent item's node. When the choice
// falls back to the root layer, `intermediate` is left out and the node goes directly below the
// layer.
engine::Node *EngineNodeItem::parentNodeForNode(const engine::NodePtr &intermediate) const
{
    EngineWrapper *wrapper = engineWrapper();
    if (!parentItem() || !wrapper)
        return m_rootLayer.lock().get();
    engine::Node *parentItemNode = wrapper->parentNodeFor(this);
    if (!parentItemNode)
        return m_rootLayer.lock().get();
    if (!intermediate)
        return parentItemNode;
    parentItemNode->addChild(intermediate, AbstractEngineNodeManager::zOrderForItem(this));
    return intermediate.get();
}

void EngineNodeItem::createBaseNodeAndAddToParent(const engine::NodePtr &intermediate)
{
    if (!m_node)
        return;
    engine::Node *parentNode = parentNodeForNode(intermediate);
    // Null here means that the root layer was not recorded or has since been destroyed; the node
    // then stays outside the tree.
    if (!parentNode) {
        qCritical("ERROR: AbstractEngineNodeManager: m_engineScene was not initialized before, programmer error!");
        return;
    }
    parentNode->addChild(m_node, AbstractEngineNodeManager::zOrderForItem(this));
    AbstractEngineNodeManager::applyVertexZ(this, m_node.get(), "EngineNodeItem");
    if (ignoreParentRotation())
        nodeIsInitializedUdateIgnoreParentRotation(m_node.get());
    applyItemPropertiesToNode();
}

void EngineNodeItem::applyItemPropertiesToNode()
{
    AbstractEngineNodeManager::applyItemPropertiesToNode(this, m_node.get());
}

// The slot is found by name at run time, so a derived item can supply itemOpacityChanged() without
// a virtual method here.
void EngineNodeItem::connectOpacityChangedSignals()
{
    connect(this, SIGNAL(opacityChanged()), this, SLOT(itemOpacityChanged()));
    AbstractEngineNodeManager::forwardAncestorOpacityChanges(this, Qt::AutoConnection);
}

void EngineNodeItem::itemVisibleChanged()
{
    if (m_node)
        m_node->setVisible(isVisible());
}

void EngineNodeItem::engineWrapperDestroyed()
{
    forgetEngineWrapper();
}
