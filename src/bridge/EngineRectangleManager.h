#pragma once

#include "AbstractEngineNodeManager.h"

class QQuickItem;

// Draws a rectangle's colour, size and opacity as a colour layer below a plain base node; border,
// radius and gradient are not drawn.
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
    void itemColorChanged(QQuickItem *item);

private:
    engine::NodePtr colorLayerFor(QObject *item) const;
};
