/*
 * Mirrors an image item as a base node with one tagged sprite child. The base carries the item's
 * general properties, while the sprite carries picture, fill layout and flips. Change signals of
 * the item lead to handlers that look the base up by item and the sprite by tag, so the base must
 * be registered before any of them can work. An item without a loadable picture has a base alone,
 * and a later source change can add the sprite. The pixel format is shared state of the texture
 * cache, switched for a single load.
 */
#include "EngineSpriteManager.h"

#include "EngineWrapper.h"
#include "ItemSignalRelay.h"
#include "ImageFillLayout.h"
#include "SimpleImage.h"
#include "engine/Director.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QtDebug>

EngineSpriteManager::EngineSpriteManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

bool EngineSpriteManager::canCreateNodeFromItem(QObject *item)
{
    // Matches by class name, derived classes included, so Qt's private image header is not needed.
    return item->inherits("QQuickImage") || item->inherits("SimpleImage");
}

engine::NodePtr EngineSpriteManager::createNodeFromItem(QObject *item, engine::Node *parentNode)
{
    const engine::NodePtr base = createBaseNodeAndAddToParent(item, parentNode);
    if (!base)
        return {};
    // A missing picture is no failure here: the base is still made and registered, and
    // sourceChanged() attaches a sprite once there is one.
    if (const engine::SpritePtr sprite = createSpriteFromSource(item))
        attachSprite(sprite, base.get(), item);

    applyItemPropertiesToNode(item, base.get());
    applyTransformOriginToNode(item, base.get());
    wrapper.connectItemSignals(item, this);
    const ItemSignalRelay relay(item, this);
    relay.connectNotifySignal("source", [this, item] { sourceChanged(item); });
    // Must come before the update calls at the end, which find the node through
    // getNodeFromObject().
    insertNodeWithObjectAsKey(item, base);
    connectOpacityChangedSignals(qobject_cast<QQuickItem *>(item));
    relay.connectNotifySignal("mirror", [this, item] { itemMirrorChanged(item); });
    relay.connectNotifySignal("mirrorY", [this, item] { itemMirrorYChanged(item); });
    relay.connectNotifySignal("fillMode", [this, item] { itemFillModeChanged(item); });
    relay.connectNotifySignal("horizontalAlignment", [this, item] { itemFillModeChanged(item); });
    relay.connectNotifySignal("verticalAlignment", [this, item] { itemFillModeChanged(item); });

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
    // A sprite reloaded by sourceChanged() already hangs below the base and must not be added a
    // second time.
    if (!sprite->parent())
        base->addChild(sprite, 0, spriteTag);
}

engine::SpritePtr EngineSpriteManager::getSpriteFromNode(const engine::Node *node)
{
    if (!node)
        return {};
    // Empty as well when the tagged child is missing or is not a Sprite, so callers need a single
    // null test.
    return std::dynamic_pointer_cast<engine::Sprite>(node->childByTag(spriteTag));
}

engine::SpritePtr EngineSpriteManager::createSpriteFromSource(QObject *item)
{
    const QString path = EngineWrapper::getPlatformUrlString(urlProperty(item, "source"));
    if (path.isEmpty() || qtQuickFailedToLoad(item))
        return {};
    // The format is a default of the shared texture cache, so it is set just for this create() and
    // put back right after, before the result is tested. Otherwise a failed load would leave it on
    // for the pictures of other items.
    const int applied = setPixelFormat(item);
    engine::SpritePtr sprite = engine::Sprite::create(path);
    resetPixelFormatToDefault(applied);
    if (!sprite)
        reportLoadFailure(item);
    return sprite;
}

// Image.Error in Qt Quick's status enumeration.
constexpr int qtQuickImageError = 3;

// Qt Quick's own Image has already loaded (and named) a file it could not read: trying again here
// would only repeat the warning.
bool EngineSpriteManager::qtQuickFailedToLoad(const QObject *item)
{
    // The status is read for Qt Quick's Image only; a property of that name on another class need
    // not use the same numbers.
    return item->inherits("QQuickImage") && item->property("status").toInt() == qtQuickImageError;
}

void EngineSpriteManager::reportLoadFailure(QObject *item)
{
    // Does nothing for items of other classes.
    if (auto *image = qobject_cast<SimpleImage *>(item))
        image->setLoadFailedInEngine();
}

QUrl EngineSpriteManager::urlProperty(const QObject *item, const char *name)
{
    const QUrl url = item->property(name).toUrl();
    // A relative "a.png" in a document at qrc:/ui/Main.qml becomes qrc:/ui/a.png. An absolute URL,
    // or an item without a QML context, gets the URL back as it stands.
    const QQmlContext *context = url.isRelative() ? qmlContext(item) : nullptr;
    return context ? context->resolvedUrl(url) : url;
}

int EngineSpriteManager::pixelFormatOf(const QObject *item)
{
    QVariant format = item->property("pixelFormat");
    // An invalid value means the item has no such property at all; an item that has it set to 0
    // keeps its 0 and does not ask the parent. If neither has the property, toInt() gives 0, which
    // is KeepDefault.
    if (!format.isValid() && item->parent())
        format = item->parent()->property("pixelFormat");
    return format.toInt();
}

int EngineSpriteManager::setPixelFormat(QObject *item)
{
    const int format = pixelFormatOf(item);
    // KeepDefault is tested first so that it never reaches the switch, where it would raise the
    // warning. An unsupported value also returns KeepDefault, which tells
    // resetPixelFormatToDefault() that there is nothing to undo.
    if (format == KeepDefault || !applyDefaultPixelFormat(format))
        return KeepDefault;
    return format;
}

bool EngineSpriteManager::applyDefaultPixelFormat(int value)
{
    engine::PixelFormat format;
    // PVRTC4 (9) and PVRTC2 (10) have no case, so they end in the warning and leave the cache's
    // default untouched.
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
    // Goes back to RGBA8888, not to a remembered earlier value, so RGBA8888 is taken to be the
    // normal default.
    if (appliedFormat != KeepDefault)
        engine::Director::instance().textureCache().setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
}

void EngineSpriteManager::updateBlendFuncForSprite(engine::Sprite *sprite)
{
    if (!sprite || !sprite->texture())
        return;
    const engine::PixelFormat format = sprite->texture()->pixelFormat();
    // These two formats store no alpha, so blending would have nothing to work with. For other
    // formats the sprite's blend function is not touched.
    if (format == engine::PixelFormat::RGB888 || format == engine::PixelFormat::RGB565)
        sprite->setBlendFunc(engine::BlendFunc::disabled());
}

void EngineSpriteManager::updateSpriteSize(engine::Sprite *sprite, QObject *object)
{
    if (!sprite || !sprite->texture())
        return;
    const QSize picture = sprite->texture()->size();
    // Done before width and height are read below, so that a size the item takes from its picture
    // already counts in the layout.
    if (auto *image = qobject_cast<SimpleImage *>(object))
        image->setSizeFromEngine(picture);
    const auto *item = qobject_cast<QQuickItem *>(object);
    // The two properties hold Qt alignment flags and are joined by OR: left (1) and top (32) give
    // 33. Items without a horizontalAlignment property are centred.
    const Qt::Alignment alignment(object->property("horizontalAlignment").isValid()
                                      ? object->property("horizontalAlignment").toInt() | object->property("verticalAlignment").toInt()
                                      : int(Qt::AlignCenter));
    // A missing fillMode property reads as 0.
    ImageFillLayout::apply(*sprite, QSizeF(item->width(), item->height()), object->property("fillMode").toInt(),
                           alignment);
}

void EngineSpriteManager::itemSizeChanged(QQuickItem *item)
{
    // The node may be unknown or have no picture yet; getSpriteFromNode() accepts null, so the
    // layout is skipped and the base class still handles the new size.
    if (const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get()))
        updateSpriteSize(sprite.get(), item);
    AbstractEngineNodeManager::itemSizeChanged(item);
}

void EngineSpriteManager::itemFillModeChanged(QObject *item)
{
    if (const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get()))
        updateSpriteSize(sprite.get(), item);
}

void EngineSpriteManager::itemOpacityChanged(QQuickItem *item)
{
    updateOpacityFromItem(item);
}

void EngineSpriteManager::updateOpacityFromItem(QObject *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base) {
        qWarning() << "WARNING: EngineSpriteManager: no engine node found for object" << item;
        return;
    }
    // The sprite may be null here, as for an item without a picture; the base's opacity is still
    // brought up to date.
    applyEffectiveOpacity(qobject_cast<QQuickItem *>(item), base.get(), getSpriteFromNode(base.get()).get());
}

void EngineSpriteManager::itemMirrorChanged(QObject *item)
{
    updateMirrorPropertyFromItem(item);
}

void EngineSpriteManager::itemMirrorYChanged(QObject *item)
{
    updateMirrorYPropertyFromItem(item);
}

void EngineSpriteManager::updateMirrorPropertyFromItem(QObject *item)
{
    const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(item).get());
    const QVariant mirror = item->property("mirror");
    // An item without a mirror property keeps the flip its sprite has.
    if (!sprite || !mirror.isValid())
        return;
    sprite->setFlipX(mirror.toBool());
    // The flip is set on the main sprite alone, so it has to be copied to the tiles as well.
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

void EngineSpriteManager::sourceChanged(QObject *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base)
        return;
    engine::SpritePtr sprite = getSpriteFromNode(base.get());
    if (sprite) {
        // The existing sprite is reloaded in place and so stays the tagged child that the other
        // handlers look up.
        if (!sprite->initWithFile(EngineWrapper::getPlatformUrlString(urlProperty(item, "source"))))
            reportLoadFailure(item);
    } else
        sprite = createSpriteFromSource(item);
    if (!sprite)
        return;
    // The new picture may differ in size and format, so blending and layout are worked out again,
    // for a reloaded sprite too. A sprite made just now also needs the item's opacity.
    attachSprite(sprite, base.get(), item);
    updateOpacityFromItem(item);
}
