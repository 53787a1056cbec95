#pragma once

#include "VisualItemPropertyObserver.h"

#include "engine/Node.h"

#include <QPointer>
#include <memory>

// An item that owns its engine node instead of having a node manager make one. The node is made at
// completion and recorded in the wrapper, so the item's children are mirrored below it, but it joins
// the tree only in setup(), on the first frame after creation, when the parent item's node exists.
// Derived items override setup() to build what they draw, and put their node into the tree with
// createBaseNodeAndAddToParent().
class EngineNodeItem : public VisualItemPropertyObserver
{
    Q_OBJECT

public:
    explicit EngineNodeItem(QQuickItem *parent = nullptr);
    ~EngineNodeItem() override;

    engine::NodePtr getEngineNode() const { return m_node; }

public Q_SLOTS:
    void itemVisibleChanged();
    void engineWrapperDestroyed();

protected Q_SLOTS:
    // Runs once, deferred from completion.
    virtual void setup();

protected:
    void componentComplete() override;

    // Adds the node to the parent item's node (or to the root layer when that has none), through
    // `intermediate` when one is given, then gives it the item's geometry.
    void createBaseNodeAndAddToParent(const engine::NodePtr &intermediate = {});
    void applyItemPropertiesToNode();
    // The item's opacity changes, its ancestors' included, reach its slot itemOpacityChanged().
    void connectOpacityChangedSignals();

    engine::NodePtr rootLayer() const { return m_rootLayer.lock(); }
    QObject *system() const { return m_system; }
    QObject *rootGameWindow() const { return m_rootGameWindow; }

private:
    engine::Node *parentNodeForNode(const engine::NodePtr &intermediate) const;
    void readContextObjects();
    void removeNodeFromTree();

    std::weak_ptr<engine::Node> m_rootLayer;
    QPointer<QObject> m_system;
    QPointer<QObject> m_rootGameWindow;
    engine::NodePtr m_node;
};
