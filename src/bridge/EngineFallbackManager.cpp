#include "EngineFallbackManager.h"

#include "EngineNodeManager.h"
#include "EngineWrapper.h"
#include "QuickItemPicture.h"
#include "engine/Director.h"
#include "engine/Texture.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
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
    const QQuickItemLayer *layer = QQuickItemPrivate::get(item)->layer();
    return layer && layer->enabled();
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

bool EngineFallbackManager::canCreateNodeFromItem(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || item->inherits("VisualItemPropertyObserver"))
        return false;
    if (hasLayerEnabled(item))
        return true;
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

    if (!canRenderWithQtQuick(item->window())) {
        qWarning().noquote() << QStringLiteral("%1 cannot be drawn: Qt Quick renders only with its software "
                                               "renderer beside the engine").arg(describe(item));
        return base;
    }
    QuickItemPicture::initialiseRenderContext(item->window());
    qCDebug(lcKelvoRender).noquote() << QStringLiteral("%1 is drawn by Qt Quick into a texture").arg(describe(item));
    Drawn &drawn = drawnItems[item];
    drawn.picture = std::make_shared<QuickItemPicture>(item);
    drawn.sprite = std::make_shared<engine::Sprite>();
    drawn.sprite->setAnchorPoint(QPointF(0, 1));
    drawn.sprite->setVisible(false);
    base->addChild(drawn.sprite, 0, pictureTag);
    itemOpacityChanged(item);
    return base;
}

void EngineFallbackManager::updatePictures()
{
    if (drawnItems.isEmpty())
        return;
    QQuickWindow *window = drawnItems.cbegin().key()->window();
    QuickItemPicture::synchroniseSceneGraph(window);
    for (auto entry = drawnItems.begin(); entry != drawnItems.end(); ++entry) {
        const qreal scale = EngineWrapper::getSceneContentScaleFactorForItem(entry.key());
        if (entry.value().picture->update(scale > 0 ? scale : 1))
            showPicture(entry.value());
    }
}

void EngineFallbackManager::showPicture(Drawn &drawn)
{
    const QImage &picture = drawn.picture->picture();
    engine::Sprite &sprite = *drawn.sprite;
    if (picture.isNull()) {
        sprite.setVisible(false);
        return;
    }
    if (sprite.texture())
        sprite.texture()->setImage(picture);
    else
        sprite.setTexture(engine::Texture::fromImage(picture));
    sprite.setTextureRect(QRectF(QPointF(), QSizeF(picture.size())));
    const QRectF area = drawn.picture->area();
    sprite.setPosition(QPointF(area.x(), -area.y()));
    sprite.setScaleX(area.width() / picture.width());
    sprite.setScaleY(area.height() / picture.height());
    sprite.setVisible(true);
}

void EngineFallbackManager::itemOpacityChanged(QQuickItem *item)
{
    const auto entry = drawnItems.constFind(item);
    if (entry != drawnItems.cend())
        applyEffectiveOpacity(item, getNodeFromObject(item).get(), entry->sprite.get());
}

void EngineFallbackManager::itemDestroyed(QObject *item)
{
    drawnItems.remove(static_cast<QQuickItem *>(item));
    AbstractEngineNodeManager::itemDestroyed(item);
}
