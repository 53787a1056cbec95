#include "QuickItemPicture.h"

#include <QPixmap>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <private/qquickitem_p.h>
#include <private/qquickwindow_p.h>
#include <private/qsgadaptationlayer_p.h>
#include <private/qsgcontext_p.h>
#include <private/qquickpath_p.h>
#include <private/qsgsoftwarecontext_p.h>
#include <private/qsgsoftwarelayer_p.h>

namespace {

// Beyond this a picture would cost more memory than any item is worth; larger items are drawn scaled down.
constexpr int largestPictureSide = 4096;

// Paths of a Shape are drawn wherever their points lie, often beyond the shape's own box.
QRectF pathBounds(QQuickItem *item)
{
    QRectF bounds;
    QQmlListReference data(item, "data");
    for (qsizetype i = 0; data.isValid() && i < data.count(); ++i) {
        if (auto *path = qobject_cast<QQuickPath *>(data.at(i))) {
            const qreal stroke = qMax(qreal(0), path->property("strokeWidth").toReal());
            bounds |= path->path().boundingRect().adjusted(-stroke, -stroke, stroke, stroke);
        }
    }
    return bounds;
}

QRectF pictureArea(QQuickItem *item)
{
    QRectF area = item->boundingRect().united(item->childrenRect());
    if (item->inherits("QQuickShape"))
        area |= pathBounds(item);
    return area.toAlignedRect();
}

// The software layer renders into a pixmap it makes opaque and never clears: what the subtree leaves
// uncovered would come out black. Given one of the right size, cleared, it keeps it.
void clearTarget(QSGLayer *layer, const QSize &pixelSize)
{
    auto &target = const_cast<QPixmap &>(static_cast<QSGSoftwareLayer *>(layer)->pixmap());
    if (target.size() != pixelSize)
        target = QPixmap(pixelSize);
    target.fill(Qt::transparent);
}

QSize pixelSizeFor(const QRectF &area, qreal scale)
{
    QSizeF size = area.size() * scale;
    const qreal longest = qMax(size.width(), size.height());
    if (longest > largestPictureSide)
        size *= largestPictureSide / longest;
    return QSize(qMax(1, qCeil(size.width())), qMax(1, qCeil(size.height())));
}

// Changed items of the subtree that left the window's list before the picture existed come back.
void enlistChangedItems(QQuickItem *item)
{
    QQuickItemPrivate *d = QQuickItemPrivate::get(item);
    if (d->dirtyAttributes && !d->prevDirtyItem && item->window())
        d->addToDirtyList();
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        enlistChangedItems(child);
}

} // namespace

QuickItemPicture::QuickItemPicture(QQuickItem *item)
    : m_item(item)
{
    enlistChangedItems(item);
    // As an effect's source the item gets a root node of its own below its transform and opacity: the
    // layer renders from there.
    QQuickItemPrivate::get(item)->refFromEffectItem(false);
}

QuickItemPicture::~QuickItemPicture()
{
    m_layer.reset();
    if (m_item)
        QQuickItemPrivate::get(m_item)->derefFromEffectItem(false);
}

void QuickItemPicture::initialiseRenderContext(QQuickWindow *window)
{
    if (!window || window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return;
    auto *context = static_cast<QSGSoftwareRenderContext *>(QQuickWindowPrivate::get(window)->context);
    if (context->m_initialized)
        return;
    context->m_initialized = true;
    Q_EMIT context->initialized();
}

bool QuickItemPicture::synchroniseSceneGraph(QQuickWindow *window, const std::function<bool(const QQuickItem *)> &isShown)
{
    if (!window)
        return false;
    initialiseRenderContext(window);
    QQuickWindowPrivate *d = QQuickWindowPrivate::get(window);
    // Items no picture shows leave the list of changed items, keeping what changed: a change of theirs
    // costs no synchronisation, and a later one puts them on the list again.
    for (QQuickItem *item = d->dirtyItemList; item;) {
        QQuickItemPrivate *itemPrivate = QQuickItemPrivate::get(item);
        QQuickItem *next = itemPrivate->nextDirtyItem;
        if (!isShown(item))
            itemPrivate->removeFromDirtyList();
        item = next;
    }
    // Nothing shown changed since the last synchronisation: every layer is current.
    if (d->renderer && !d->dirtyItemList)
        return false;
    d->syncSceneGraph();
    d->context->endSync();
    return true;
}

bool QuickItemPicture::update(qreal scale, bool sceneGraphChanged)
{
    if (!m_item || !m_item->window())
        return false;
    QQuickItemPrivate *d = QQuickItemPrivate::get(m_item);
    if (!d->rootNode())
        return false;
    if (!m_layer) {
        QSGRenderContext *context = QQuickWindowPrivate::get(m_item->window())->context;
        m_layer.reset(context->sceneGraphContext()->createLayer(context));
        m_layer->setLive(true);
        m_layer->setRecursive(false);
        m_layer->setHasMipmaps(false);
        m_layer->setMirrorHorizontal(false);
        m_layer->setMirrorVertical(false);
        m_layer->setItem(d->itemNode());
    }
    const QRectF area = pictureArea(m_item);
    const bool rendered = !m_picture.isNull() || m_area.isEmpty();
    if (!sceneGraphChanged && rendered && area == m_area && pixelSizeFor(area, scale) == m_pixelSize)
        return false;
    if (area.isEmpty()) {
        const bool hadPicture = !m_picture.isNull();
        m_area = area;
        m_picture = QImage();
        return hadPicture;
    }
    const QSize pixelSize = pixelSizeFor(area, scale);
    if (area != m_area || pixelSize != m_pixelSize) {
        m_area = area;
        m_pixelSize = pixelSize;
        m_layer->setRect(area);
        m_layer->setSize(pixelSize);
        m_layer->scheduleUpdate();
    }
    clearTarget(m_layer.get(), m_pixelSize);
    if (!m_layer->updateTexture() && !m_picture.isNull())
        return false;
    m_picture = m_layer->toImage();
    return true;
}
