#include "EngineFallbackManager.h"

#include "EngineNodeManager.h"
#include "EngineWrapper.h"
#include "QuickItemPicture.h"
#include "engine/Director.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <private/qqmldata_p.h>
#include <private/qquickitem_p.h>

Q_LOGGING_CATEGORY(lcKelvoRender, "kelvo.render", QtWarningMsg)

namespace {

// After the bridge's own frame work (priority 0), which polishes the items and applies their moves.
constexpr int pictureUpdatePriority = 1;

QString trimmedTypeName(const char *className)
{
    QString name = QString::fromLatin1(className);
    name = name.left(name.indexOf(QLatin1String("_QML")));
    if (name.startsWith(QLatin1String("QQuick"))) {
        name = name.mid(6);
        if (name.endsWith(QLatin1String("Item")) && name.size() > 4)
            name.chop(4);
    }
    return name;
}

// "Board (Canvas, id board, at file:///game/Main.qml:12)": the item's type, the kind of Qt Quick item
// it is, its id and where it was declared.
QString describe(const QQuickItem *item)
{
    const QString type = trimmedTypeName(item->metaObject()->className());
    QStringList details;
    for (const QMetaObject *meta = item->metaObject(); meta; meta = meta->superClass()) {
        if (QByteArray(meta->className()).startsWith("QQuick")) {
            const QString kind = trimmedTypeName(meta->className());
            if (kind != type)
                details << kind;
            break;
        }
    }
    if (const QQmlContext *context = qmlContext(item)) {
        const QString id = context->nameForObject(const_cast<QQuickItem *>(item));
        if (!id.isEmpty())
            details << QStringLiteral("id %1").arg(id);
    }
    if (const QQmlData *data = QQmlData::get(item); data && data->outerContext)
        details << QStringLiteral("at %1:%2").arg(data->outerContext->url().toString()).arg(data->lineNumber);
    return details.isEmpty() ? type : QStringLiteral("%1 (%2)").arg(type, details.join(QLatin1String(", ")));
}

// Kinds that Qt Quick draws only with shaders, and so not with its software scene graph.
bool needsShaders(const QQuickItem *item)
{
    return item->inherits("QQuickShaderEffect") || item->inherits("QQuickImageParticle")
           || item->inherits("QQuickCustomParticle");
}

} // namespace

EngineFallbackManager::EngineFallbackManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
    engine::Director::instance().scheduler().scheduleUpdate(this, pictureUpdatePriority,
                                                             [this](float) { updatePictures(); });
}

EngineFallbackManager::~EngineFallbackManager()
{
    engine::Director::instance().scheduler().unscheduleUpdate(this);
}

bool EngineFallbackManager::hasContents(const QQuickItem *item)
{
    return item->flags().testFlag(QQuickItem::ItemHasContents);
}

bool EngineFallbackManager::hasLayerEnabled(const QQuickItem *item)
{
    // Qt Quick's layer() makes the layer, and the item's extra data with it, when there is none: an
    // item without either has never had its layer enabled.
    const QQuickItemPrivate *d = QQuickItemPrivate::get(item);
    return d->extra.isAllocated() && d->extra->layer && d->extra->layer->enabled();
}

bool EngineFallbackManager::isLayerOfAnotherItem(const QQuickItem *item)
{
    // With `layer.enabled` Qt Quick draws the item through an effect source it places beside the item;
    // the item itself is drawn here, so its layer's source must not be drawn again.
    if (!item->inherits("QQuickShaderEffectSource"))
        return false;
    const auto *source = item->property("sourceItem").value<QQuickItem *>();
    return source && source->parentItem() == item->parentItem() && hasLayerEnabled(source);
}

bool EngineFallbackManager::isDrawnNatively(QObject *item) const
{
    for (AbstractEngineNodeManager *manager : wrapper.nodeManagers()) {
        if (manager != this && !qobject_cast<EngineNodeManager *>(manager) && manager->canCreateNodeFromItem(item))
            return true;
    }
    return false;
}

bool EngineFallbackManager::isDrawnByQtQuick(QQuickItem *item) const
{
    if (item->inherits("VisualItemPropertyObserver") || (!hasContents(item) && isDrawnNatively(item)))
        return false;
    const QList<QQuickItem *> children = item->childItems();
    return std::all_of(children.cbegin(), children.cend(), [this](QQuickItem *child) { return isDrawnByQtQuick(child); });
}

bool EngineFallbackManager::canCreateNodeFromItem(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || item->inherits("VisualItemPropertyObserver"))
        return false;
    if (hasLayerEnabled(item)) {
        if (isDrawnByQtQuick(item))
            return true;
        // Qt Quick would leave out what only the engine draws (Kelvo's own images and sprites): the
        // children are drawn one by one instead, each with the group's opacity.
        qCDebug(lcKelvoRender).noquote() << QStringLiteral("%1 has layer.enabled but holds items only the engine draws: "
                                                           "its children are drawn one by one").arg(describe(item));
    }
    return hasContents(item) && !isLayerOfAnotherItem(item) && !isDrawnNatively(item);
}

bool EngineFallbackManager::canRenderWithQtQuick(const QQuickWindow *window)
{
    return window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

engine::NodePtr EngineFallbackManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!item || !base)
        return {};
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());
    wrapper.connectItemSignals(object, this);
    insertNodeWithObjectAsKey(object, base);
    connectOpacityChangedSignals(item);

    Drawn &drawn = drawnItems[item];
    drawn.node = engine::PictureNode::create();
    base->addChild(drawn.node, 0, pictureTag);
    itemOpacityChanged(item);
    startPicture(item, drawn);
    return base;
}

void EngineFallbackManager::startPicture(QQuickItem *item, Drawn &drawn)
{
    // An item is mirrored before it is shown in a window; its picture waits for one.
    if (drawn.picture || drawn.refused || !item->window())
        return;
    if (!canRenderWithQtQuick(item->window())) {
        drawn.refused = true;
        qWarning().noquote() << QStringLiteral("%1 cannot be drawn: Qt Quick renders it only with its software "
                                               "scene graph").arg(describe(item));
        return;
    }
    QuickItemPicture::initialiseRenderContext(item->window());
    if (needsShaders(item)) {
        qWarning().noquote() << QStringLiteral("%1 is not drawn: Qt Quick's software scene graph, which draws it "
                                               "for the engine, has no shaders").arg(describe(item));
    }
    qCDebug(lcKelvoRender).noquote() << QStringLiteral("%1 is drawn by Qt Quick into a texture").arg(describe(item));
    drawn.picture = std::make_shared<QuickItemPicture>(item);
}

void EngineFallbackManager::updatePictures()
{
    if (drawnItems.isEmpty())
        return;
    QQuickWindow *window = nullptr;
    for (auto entry = drawnItems.begin(); entry != drawnItems.end(); ++entry) {
        startPicture(entry.key(), entry.value());
        if (entry.value().picture)
            window = entry.key()->window();
    }
    if (!window)
        return;
    const bool changed = QuickItemPicture::synchroniseSceneGraph(window, [this](const QQuickItem *item) { return isInPicture(item); });
    for (auto entry = drawnItems.begin(); entry != drawnItems.end(); ++entry) {
        if (!entry.value().picture)
            continue;
        const qreal scale = EngineWrapper::getSceneContentScaleFactorForItem(entry.key());
        if (entry.value().picture->update(scale > 0 ? scale : 1, changed))
            showPicture(entry.value());
    }
}

bool EngineFallbackManager::isInPicture(const QQuickItem *item) const
{
    for (; item; item = item->parentItem()) {
        const auto entry = drawnItems.constFind(const_cast<QQuickItem *>(item));
        if (entry != drawnItems.cend() && entry->picture)
            return true;
    }
    return false;
}

void EngineFallbackManager::showPicture(Drawn &drawn)
{
    const QImage &picture = drawn.picture->picture();
    if (picture.isNull()) {
        drawn.node->clearPicture();
        return;
    }
    // The base node's origin is the item's top-left corner, its y up.
    const QRectF area = drawn.picture->area();
    drawn.node->setPicture(picture, QRectF(area.left(), -area.bottom(), area.width(), area.height()));
}

void EngineFallbackManager::itemOpacityChanged(QQuickItem *item)
{
    const auto entry = drawnItems.constFind(item);
    if (entry != drawnItems.cend())
        applyEffectiveOpacity(item, getNodeFromObject(item).get(), entry->node.get());
}

void EngineFallbackManager::itemDestroyed(QObject *item)
{
    drawnItems.remove(static_cast<QQuickItem *>(item));
    AbstractEngineNodeManager::itemDestroyed(item);
}
