#pragma once

#include "AbstractEngineNodeManager.h"

class QQuickItem;

// Mirrors a scrolling area: a clipping node in the parent and below it the base node that the
// flickable's children hang from in content coordinates; the content offset moves the base node.
class EngineFlickableManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    EngineFlickableManager(EngineWrapper &wrapper, QObject *parent);

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    void updateClipping(QObject *item);

    void itemContentXChanged(QQuickItem *item);
    void itemContentYChanged(QQuickItem *item);
    void itemFlickableSizeChanged(QQuickItem *item);
    void itemFlickablePositionChanged(QQuickItem *item);
    void itemClipChanged(QQuickItem *item, bool clip);
    void itemPositionChanged(MirroredItem &mirrored) override;
    void itemSizeChanged(QQuickItem *item) override;
    void itemDestroyed(QObject *item) override;

private:
    // The base node carries the content offset, so it is placed here and never through the queue.
    void placeBaseNode(QQuickItem *item);
};
