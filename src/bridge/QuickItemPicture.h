#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;
class QSGLayer;

// Qt Quick's own rendering of an item and its children into a picture, through a layer of the item's
// window's scene graph, the way a ShaderEffectSource renders its source: the item's own opacity and
// transform stay out of it (the engine applies them), its clip stays in. The layer is live: it renders
// again only when a node of the subtree changed or the area did.
class QuickItemPicture
{
public:
    explicit QuickItemPicture(QQuickItem *item);
    ~QuickItemPicture();

    QuickItemPicture(const QuickItemPicture &) = delete;
    QuickItemPicture &operator=(const QuickItemPicture &) = delete;

    // What Qt Quick's software render loop does before its first frame: items that wait for a ready
    // scene graph (a Canvas becomes available and asks to be painted) hear of it. Once per window.
    static void initialiseRenderContext(QQuickWindow *window);
    // The window's scene graph brought up to date with its items, once per frame before the pictures
    // are updated, as far as the items `isShown` names (those in a picture) go. Qt Quick's renderer is
    // never asked to draw the window itself. False when nothing shown had changed.
    static bool synchroniseSceneGraph(QQuickWindow *window, const std::function<bool(const QQuickItem *)> &isShown);

    // Renders again if needed, `scale` device pixels to the item's pixel; true when picture() changed.
    // Without a change of the scene graph only a new area or scale can need a new picture.
    bool update(qreal scale, bool sceneGraphChanged);
    const QImage &picture() const { return m_picture; }
    // The part of the item's coordinates the picture covers: the item and its children.
    QRectF area() const { return m_area; }

private:
    QPointer<QQuickItem> m_item;
    std::unique_ptr<QSGLayer> m_layer;
    QRectF m_area;
    QSize m_pixelSize;
    QImage m_picture;
};
