#pragma once

#include "AbstractEngineNodeManager.h"
#include "engine/RectangleNode.h"

class QQuickItem;
class QQuickRectangle;

// Draws a rectangle as Qt Quick does, below a plain base node: its colour with alpha, or its
// gradient (vertical or horizontal, or one of Qt's preset gradients), its border inside the edges
// and its rounded corners, at the item's size and effective opacity.
class EngineRectangleManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    static constexpr int colorLayerTag = 0;

    EngineRectangleManager(EngineWrapper &wrapper, QObject *parent);

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    void updateOpacityFromItem(QObject *item);

    void itemSizeChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void itemLookChanged(QQuickItem *item);

private:
    engine::RectangleNodePtr colorLayerFor(QObject *item) const;
    void connectLook(QQuickRectangle *rectangle, const engine::RectangleNodePtr &layer);
    void itemColorChanged(QQuickItem *item, const std::weak_ptr<engine::RectangleNode> &colorLayer);
    void connectGradient(QQuickItem *item);
    static void applyLook(const QQuickItem *item, engine::RectangleNode &node);
};
