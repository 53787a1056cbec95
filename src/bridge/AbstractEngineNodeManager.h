#pragma once

#include "engine/Layer.h"

#include <QHash>
#include <QObject>
#include <QPair>

#include <memory>

class EngineWrapper;
class ItemChangeForwarder;
class MirroredItem;
class QQuickItem;

// Base of the per-kind node managers: decides whether it mirrors an item, creates the item's engine
// node and keeps it in step with the item's change signals.
//
// Every node made for an item has its anchor at its top-left corner, sits at the item's top-left corner
// mapped into the parent item with y negated, and takes the item's z truncated towards zero as z order.
class AbstractEngineNodeManager : public QObject
{
    Q_OBJECT
public:
    AbstractEngineNodeManager(EngineWrapper &wrapper, QObject *parent);
    ~AbstractEngineNodeManager() override;

    virtual bool canCreateNodeFromItem(QObject *item) = 0;
    // Adds the new node to `parentNode`, or to the root layer when it is null, connects the item's
    // signals and records the node. Returns null when no node could be made.
    virtual engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) = 0;
    virtual bool shouldProcessChildren() { return true; }

    // The root layer that nodes without a parent node go to.
    void setEngineScene(engine::Layer *scene) { m_engineScene = scene; }
    engine::Layer *engineScene() const { return m_engineScene; }

    engine::NodePtr getNodeFromObject(QObject *item) const;
    bool existsNode(QObject *item) const;

    static engine::NodePtr createPlainNode();
    static qreal effectiveOpacity(const QQuickItem *item);
    // The item's top-left corner in its parent item's coordinates, y negated for the engine.
    static QPointF enginePositionForItem(const QQuickItem *item);
    static int zOrderForItem(const QObject *item);
    static qreal calculateRotation(QObject *item);
    static QPair<qreal, qreal> calculateScaleData(QObject *item);
    // Position, rotation, scales and visibility of the item, at once.
    static void applyItemPropertiesToNode(QObject *item, engine::Node *node);
    // The item's "vertexZ", when it has one other than 0; a high value is reported under `reporter`'s name.
    static void applyVertexZ(QObject *item, engine::Node *node, const char *reporter);
    // An ancestor's opacity change reaches the item as its own opacityChanged().
    static void forwardAncestorOpacityChanges(QQuickItem *item, Qt::ConnectionType type);

    // The item's changes reach the handlers below; its geometry and rotation only when `geometryToo`.
    void listenToItemChanges(QQuickItem *item, bool geometryToo);
    // After the item moved to other ancestors: their opacity changes reach it too, and its look follows
    // its new effective opacity. Nothing happens when this manager does not follow the item's opacity.
    void followNewAncestorsOpacity(QQuickItem *item);

    // What the item's change signals lead to; each is told the item that changed.
    virtual void itemSizeChanged(QQuickItem *item);
    virtual void itemVisibleChanged(QQuickItem *item);
    virtual void itemDestroyed(QObject *item);
    // Told the item's record, which carries its node and queue entry.
    virtual void itemPositionChanged(MirroredItem &mirrored);
    virtual void itemZChanged(QQuickItem *item);
    // For the managers that draw with the item's effective opacity; the others ignore it.
    virtual void itemOpacityChanged(QQuickItem *item);
    void itemRotationChanged(MirroredItem &mirrored);
    void itemScaleChanged(QQuickItem *item);
    void itemChildrenChanged(QQuickItem *item);

public Q_SLOTS:
    void itemComponentCompleted();

protected:
    // A plain node added to `parentNode` (or the root layer) with the item's z order and vertexZ.
    engine::NodePtr createBaseNodeAndAddToParent(QObject *item, engine::Node *parentNode);
    void applyTransformOriginToNode(QObject *item, engine::Node *node);
    void insertNodeWithObjectAsKey(QObject *item, const engine::NodePtr &node);
    // The item's and its ancestors' opacity changes reach itemOpacityChanged() for the item.
    void connectOpacityChangedSignals(QQuickItem *item);
    // The item's opacity times its ancestors'.
    // Gives `drawn` the item's effective opacity and hides `base` while the item is all but transparent,
    // so it costs no drawing.
    static void applyEffectiveOpacity(const QQuickItem *item, engine::Node *base, engine::Node *drawn);

    engine::Layer *m_engineScene = nullptr;
    EngineWrapper &wrapper;

private:
    std::unique_ptr<ItemChangeForwarder> changes;
};
