#pragma once

#include "EngineNodeItem.h"

// Cuts its children's drawing at its own bounds, following its size, place, scale and rotation; a turned
// clipping item cuts to its turned rectangle. Its node is the clipping node, so nothing sits between it and
// its parent's node.
class ClippingItem : public EngineNodeItem
{
    Q_OBJECT

public:
    explicit ClippingItem(QQuickItem *parent = nullptr);

protected Q_SLOTS:
    void setup() override;

private Q_SLOTS:
    void itemSizeChanged();

private:
    void updateClipping();
};
