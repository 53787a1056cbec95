#pragma once

#include "engine/Node.h"

class QQuickItem;

// One item's changes of a frame, waiting to be applied to its node. The node is kept alive by the
// wrapper's record of the item, which also drops the entry when the item goes.
struct ModificationData
{
    enum Flag {
        AppliedLastFrame = 1,
        PositionChanged = 2,
        RotationChanged = 4,
        ScaleXChanged = 8,
    };

    QQuickItem *item = nullptr;
    engine::Node *node = nullptr;
    // The node's position, worked out when the item changed, while its data was at hand.
    QPointF position;
    int flags = 0;
    // The item has transforms, which may still change before the frame: its position is read then.
    bool placedWhenApplied = false;
    float rotation = 0;
    float scaleX = 1;
    // The node's own vertical scale when the entry was made: a horizontal flip keeps it.
    float scaleY = 1;
};
