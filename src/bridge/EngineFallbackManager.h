#pragma once

#include "AbstractEngineNodeManager.h"
#include "engine/PictureNode.h"

#include <QHash>
#include <memory>

class QuickItemPicture;
class QQuickItem;
class QQuickWindow;

// Draws what no other manager draws natively: any item with contents of its own (Canvas, Shapes,
// ShaderEffect, Qt Quick's particles, whatever a module adds) and any item with `layer.enabled`, whose
// subtree then is drawn once with the item's opacity. Qt Quick renders the item and its children into a
// picture drawn in the item's place; the picture is rendered again only in frames where
// the subtree changed. Each item drawn this way is named once on the "kelvo.render" debug category.
//
// Asked first: an item with `layer.enabled` is drawn here whatever its kind.
class EngineFallbackManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    static constexpr int pictureTag = 0;

    EngineFallbackManager(EngineWrapper &wrapper, QObject *parent);
    ~EngineFallbackManager() override;

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;
    // Qt Quick draws the children into the picture.
    bool shouldProcessChildren() override { return false; }

    void itemOpacityChanged(QQuickItem *item) override;
    void itemDestroyed(QObject *item) override;

    // Whether the item draws something of its own that Qt Quick would render.
    static bool hasContents(const QQuickItem *item);
    static bool hasLayerEnabled(const QQuickItem *item);

private:
    struct Drawn
    {
        std::shared_ptr<QuickItemPicture> picture;
        engine::PictureNodePtr node;
        bool refused = false; // its window's Qt Quick cannot render it
    };

    bool isDrawnNatively(QObject *item) const;
    // Whether Qt Quick draws the item and everything below it.
    bool isDrawnByQtQuick(QQuickItem *item) const;
    void startPicture(QQuickItem *item, Drawn &drawn);
    void updatePictures();
    // Whether the item is drawn into a picture, its own or an ancestor's.
    bool isInPicture(const QQuickItem *item) const;
    void showPicture(Drawn &drawn);
    static bool isLayerOfAnotherItem(const QQuickItem *item);
    static bool canRenderWithQtQuick(const QQuickWindow *window);

    QHash<QQuickItem *, Drawn> drawnItems;

};
