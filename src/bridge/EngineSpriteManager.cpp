#include "EngineSpriteManager.h"

#include "EngineWrapper.h"
#include "ImageFillLayout.h"
#include "SimpleImage.h"
#include "engine/Director.h"

#include <QMetaMethod>
#include <QQmlContext>
#include <QQuickItem>
#include <QtDebug>

EngineSpriteManager::EngineSpriteManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

bool EngineSpriteManager::canCreateNodeFromItem(QObject *item)
{
    return item->inherits("QQuickImage") || item->inherits("SimpleImage");
}

engine::NodePtr EngineSpriteManager::createNodeFromItem(QObject *item, engine::Node *parentNode)
{
    const engine::NodePtr base = createBaseNodeAndAddToParent(item, parentNode);
    if (!base)
        return {};
    if (const engine::SpritePtr sprite = createSpriteFromSource(item))
        attachSprite(sprite, base.get(), item);

    applyItemPropertiesToNode(item, base.get());
    applyTransformOriginToNode(item, base.get());
    wrapper.connectItemSignals(item, this);
    connectNotifySignal(item, "source", SLOT(sourceChanged()));
    insertNodeWithObjectAsKey(item, base);
    connectOpacityChangedSignals(qobject_cast<QQuickItem *>(item));
    connectNotifySignal(item, "mirror", SLOT(itemMirrorChanged()));
    connectNotifySignal(item, "mirrorY", SLOT(itemMirrorYChanged()));
    connectNotifySignal(item, "fillMode", SLOT(itemFillModeChanged()));

    updateOpacityFromItem(item);
    updateMirrorPropertyFromItem(item);
    updateMirrorYPropertyFromItem(item);
    return base;
}

void EngineSpriteManager::attachSprite(const engine::SpritePtr &sprite, engine::Node *base, QObject *item)
{
    updateBlendFuncForSprite(sprite.get());
    sprite->setAnchorPoint(QPointF(0, 1));
    updateSpriteSize(sprite.get(), item);
    if (!sprite->parent())
        base->addChild(sprite, 0, spriteTag);
}

engine::SpritePtr EngineSpriteManager::getSpriteFromNode(const engine::Node *node)
{
    if (!node)
        return {};
    return std::dynamic_pointer_cast<engine::Sprite>(node->childByTag(spriteTag));
}

engine::SpritePtr EngineSpriteManager::createSpriteFromSource(QObject *item)
{
    const QString path = EngineWrapper::getPlatformUrlString(urlProperty(item, "source"));
    if (path.isEmpty())
        return {};
    const int applied = setPixelFormat(item);
    engine::SpritePtr sprite = engine::Sprite::create(path);
    resetPixelFormatToDefault(applied);
    return sprite;
}

QUrl EngineSpriteManager::urlProperty(const QObject *item, const char *name)
{
    const QUrl url = item->property(name).toUrl();
    const QQmlContext *context = url.isRelative() ? qmlContext(item) : nullptr;
    return context ? context->resolvedUrl(url) : url;
}

int EngineSpriteManager::pixelFormatOf(const QObject *item)
{
    QVariant format = item->property("pixelFormat");
    if (!format.isValid() && item->parent())
        format = item->parent()->property("pixelFormat");
    return format.toInt();
}

int EngineSpriteManager::setPixelFormat(QObject *item)
{
    const int format = pixelFormatOf(item);
    if (format == KeepDefault || !applyDefaultPixelFormat(format))
        return KeepDefault;
    return format;
}

bool EngineSpriteManager::applyDefaultPixelFormat(int value)
{
    engine::PixelFormat format;
    switch (value) {
    case RGBA8888:
        format = engine::PixelFormat::RGBA8888;
        break;
    case RGB888:
        format = engine::PixelFormat::RGB888;
        break;
    case RGB565:
        format = engine::PixelFormat::RGB565;
        break;
    case RGBA4444:
        format = engine::PixelFormat::RGBA4444;
        break;
    case RGB5A1:
        format = engine::PixelFormat::RGB5A1;
        break;
    default:
        qWarning() << "WARNING: EngineSpriteManager: the engine does not support the texture pixel format" << value
                   << "- the default format is used";
        return false;
    }
    engine::Director::instance().textureCache().setDefaultAlphaPixelFormat(format);
    return true;
}

void EngineSpriteManager::resetPixelFormatToDefault(int appliedFormat)
{
    if (appliedFormat != KeepDefault)
        engine::Director::instance().textureCache().setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
}

void EngineSpriteManager::updateBlendFuncForSprite(engine::Sprite *sprite)
{
    if (!sprite || !sprite->texture())
        return;
    const engine::PixelFormat format = sprite->texture()->pixelFormat();
    if (format == engine::PixelFormat::RGB888 || format == engine::PixelFormat::RGB565)
        sprite->setBlendFunc(engine::BlendFunc::disabled());
}

void EngineSpriteManager::updateSpriteSize(engine::Sprite *sprite, QObject *object)
{
    if (!sprite || !sprite->texture())
        return;
    const QSize picture = sprite->texture()->size();
    if (auto *image = qobject_cast<SimpleImage *>(object))
        image->setSizeFromEngine(picture);
    const auto *item = qobject_cast<QQuickItem *>(object);
    ImageFillLayout::apply(*sprite, QSizeF(item->width(), item->height()), object->property("fillMode").toInt());
}

void EngineSpriteManager::itemSizeChanged()
{
    QObject *item = sender();
    if (const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get()))
        updateSpriteSize(sprite.get(), item);
    AbstractEngineNodeManager::itemSizeChanged();
}

void EngineSpriteManager::itemFillModeChanged()
{
    QObject *item = sender();
    if (const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get()))
        updateSpriteSize(sprite.get(), item);
}

void EngineSpriteManager::itemOpacityChanged()
{
    updateOpacityFromItem(sender());
}

void EngineSpriteManager::updateOpacityFromItem(QObject *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base) {
        qWarning() << "WARNING: EngineSpriteManager: no engine node found for object" << item;
        return;
    }
    applyEffectiveOpacity(qobject_cast<QQuickItem *>(item), base.get(), getSpriteFromNode(base.get()).get());
}

void EngineSpriteManager::itemMirrorChanged()
{
    updateMirrorPropertyFromItem(sender());
}

void EngineSpriteManager::itemMirrorYChanged()
{
    updateMirrorYPropertyFromItem(sender());
}

void EngineSpriteManager::updateMirrorPropertyFromItem(QObject *item)
{
    const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get());
    const QVariant mirror = item->property("mirror");
    if (!sprite || !mirror.isValid())
        return;
    sprite->setFlipX(mirror.toBool());
    ImageFillLayout::copyLookToTiles(*sprite);
}

void EngineSpriteManager::updateMirrorYPropertyFromItem(QObject *item)
{
    const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get());
    const QVariant mirror = item->property("mirrorY");
    if (!sprite || !mirror.isValid())
        return;
    sprite->setFlipY(mirror.toBool());
    ImageFillLayout::copyLookToTiles(*sprite);
}

void EngineSpriteManager::sourceChanged()
{
    QObject *item = sender();
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base)
        return;
    engine::SpritePtr sprite = getSpriteFromNode(base.get());
    if (sprite)
        sprite->initWithFile(EngineWrapper::getPlatformUrlString(urlProperty(item, "source")));
    else
        sprite = createSpriteFromSource(item);
    if (!sprite)
        return;
    attachSprite(sprite, base.get(), item);
    updateOpacityFromItem(item);
}

bool EngineSpriteManager::connectNotifySignal(QObject *item, const char *property, const char *slot)
{
    const QMetaObject *meta = item->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return false;
    // SLOT() prefixes the signature with a code digit.
    const QMetaMethod receiver = metaObject()->method(metaObject()->indexOfSlot(slot + 1));
    return bool(connect(item, meta->property(index).notifySignal(), this, receiver));
}

bool EngineSpriteManager::connectSignalByName(QObject *item, const char *signal, const char *slot)
{
    const QMetaObject *meta = item->metaObject();
    const QMetaMethod receiver = metaObject()->method(metaObject()->indexOfSlot(slot + 1));
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == signal)
            return bool(connect(item, method, this, receiver));
    }
    return false;
}
