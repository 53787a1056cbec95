#pragma once

#include "AbstractEngineNodeManager.h"
#include "engine/NinePatchNode.h"

class QQuickItem;

// Draws Qt Quick's BorderImage as a nine-part picture below a plain base node: its borders, its
// horizontal and vertical tile modes (a .sci file's too, which Qt Quick reads into the item), its
// mirroring, size and effective opacity. The picture is shared with every image of the same file.
class EngineBorderImageManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    static constexpr int patchTag = 0;

    EngineBorderImageManager(EngineWrapper &wrapper, QObject *parent);

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    static engine::NinePatchNodePtr patchOf(const engine::Node *base);

    void itemSizeChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;

private:
    void pictureChanged(QQuickItem *item);
    void lookChanged(QQuickItem *item);
    engine::NinePatchNodePtr patchFor(const QQuickItem *item) const;
    static engine::TexturePtr pictureFor(QQuickItem *item);
    static void applyLook(const QQuickItem *item, engine::NinePatchNode &patch);
};
