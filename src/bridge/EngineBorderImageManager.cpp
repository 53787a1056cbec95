/*
 * Mirrors a BorderImage item as two engine nodes: a base node that takes the item's properties and
 * transform origin, and a nine-part child that draws the picture. Creation builds both, registers
 * the base under its item and connects the item's signals; later handlers find the patch again
 * through that registration. A status or source change fetches the picture and then reapplies the
 * look, while border, tile, mirror and size changes reapply the look alone. Pictures go through
 * the Director's texture cache, keyed by address.
 */
#include "EngineBorderImageManager.h"

#include "EngineWrapper.h"
#include "ItemSignalRelay.h"
#include "engine/Director.h"

#include <QQmlContext>
#include <QQuickItem>
#include <private/qquickborderimage_p.h>
#include <private/qquickborderimage_p_p.h>
#include <private/qquickscalegrid_p_p.h>

namespace {

engine::NinePatchNode::TileMode tileMode(int mode)
{
    switch (mode) {
    case QQuickBorderImage::Repeat:
        return engine::NinePatchNode::TileMode::Repeat;
    case QQuickBorderImage::Round:
        return engine::NinePatchNode::TileMode::Round;
    // Stretch lands here, and so does any value outside the enum.
    default:
        return engine::NinePatchNode::TileMode::Stretch;
    }
}

// The picture's address: for a .sci file the picture it names (Qt Quick has read the file and keeps
// the address it resolved), else the source itself.
QUrl pictureUrl(QQuickBorderImage *image)
{
    const auto *d = static_cast<QQuickBorderImagePrivate *>(QQuickItemPrivate::get(image));
    QUrl url = d->sciurl.isEmpty() ? image->source() : d->sciurl;
    // A relative address is resolved against the item's QML context: "pics/frame.png" declared in
    // qrc:/ui/Main.qml becomes qrc:/ui/pics/frame.png. An item without a context keeps it
    // relative.
    if (const QQmlContext *context = url.isRelative() ? qmlContext(image) : nullptr)
        url = context->resolvedUrl(url);
    return url;
}

} // namespace

EngineBorderImageManager::EngineBorderImageManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

bool EngineBorderImageManager::canCreateNodeFromItem(QObject *item)
{
    return qobject_cast<QQuickBorderImage *>(item) != nullptr;
}

engine::NodePtr EngineBorderImageManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *item = qobject_cast<QQuickBorderImage *>(object);
    const engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!base)
        return {};
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());

    const engine::NinePatchNodePtr patch = engine::NinePatchNode::create();
    // The base's origin is the item's top-left corner with y up, so the patch hangs from its own
    // top-left: at a height of 80 it covers y from -80 to 0.
    patch->setAnchorPoint(QPointF(0, 1));
    patch->setTexture(pictureFor(item));
    applyLook(item, *patch);
    base->addChild(patch, 0, patchTag);

    wrapper.connectItemSignals(object, this);
    // Must come before the opacity call below, which finds the base through this registration.
    insertNodeWithObjectAsKey(object, base);
    connectOpacityChangedSignals(item);
    // A .sci file or a remote picture arrives later: the status turns Ready once the picture is there.
    connect(item, &QQuickImageBase::statusChanged, this, [this, item] { pictureChanged(item); });
    // Going from one loaded file to another can leave the status at Ready, and then no status
    // signal comes.
    connect(item, &QQuickImageBase::sourceChanged, this, [this, item] { pictureChanged(item); });
    const auto changed = [this, item] { lookChanged(item); };
    connect(item, &QQuickBorderImage::horizontalTileModeChanged, this, changed);
    connect(item, &QQuickBorderImage::verticalTileModeChanged, this, changed);
    connect(item, &QQuickImageBase::mirrorChanged, this, changed);
    connect(item, &QQuickImageBase::mirrorVerticallyChanged, this, changed);
    // The border widths belong to a separate grid object, so the item's own signals do not report
    // them.
    connect(item->border(), &QQuickScaleGrid::borderChanged, this, changed);
    itemOpacityChanged(item);
    return base;
}

engine::NinePatchNodePtr EngineBorderImageManager::patchOf(const engine::Node *base)
{
    return base ? std::dynamic_pointer_cast<engine::NinePatchNode>(base->childByTag(patchTag)) : nullptr;
}

engine::NinePatchNodePtr EngineBorderImageManager::patchFor(const QQuickItem *item) const
{
    return patchOf(getNodeFromObject(const_cast<QQuickItem *>(item)).get());
}

// Tries the cache, then the engine's own loader for local files, then Qt Quick's decoded image.
// Returns null while the item is not Ready.
engine::TexturePtr EngineBorderImageManager::pictureFor(QQuickItem *item)
{
    auto *image = static_cast<QQuickBorderImage *>(item);
    // Qt Quick has already named a file it could not read; a .sci file is not a picture until read.
    if (image->status() != QQuickImageBase::Ready)
        return {};
    const QUrl url = pictureUrl(image);
    engine::TextureCache &cache = engine::Director::instance().textureCache();
    // Local files load as Image's pictures do; anything else (image providers, the network) is taken
    // as Qt Quick decoded it.
    const bool local = url.isLocalFile() || url.scheme() == QLatin1String("qrc") || url.scheme().isEmpty();
    const QString key = local ? EngineWrapper::getPlatformUrlString(url) : url.toString();
    if (key.isEmpty())
        return {};
    if (engine::TexturePtr texture = cache.textureForKey(key))
        return texture;
    if (engine::TexturePtr texture = local ? cache.addImage(key) : nullptr)
        return texture;
    // Also reached by a local file that the engine could not load.
    const QImage decoded = image->image();
    return decoded.isNull() ? nullptr : cache.addImage(decoded, key);
}

void EngineBorderImageManager::applyLook(const QQuickItem *item, engine::NinePatchNode &patch)
{
    auto *image = static_cast<QQuickBorderImage *>(const_cast<QQuickItem *>(item));
    const QQuickScaleGrid *border = image->border();
    patch.setBorders(QMarginsF(border->left(), border->top(), border->right(), border->bottom()));
    patch.setTileModes(tileMode(image->horizontalTileMode()), tileMode(image->verticalTileMode()));
    patch.setMirrored(image->mirror(), image->mirrorVertically());
    // The size is the item's, not the picture's: a 30x30 picture in a 200x80 item gives a 200x80
    // patch.
    patch.setContentSize(QSizeF(item->width(), item->height()));
}

void EngineBorderImageManager::pictureChanged(QQuickItem *item)
{
    if (const engine::NinePatchNodePtr patch = patchFor(item)) {
        // Passes null when the item has left Ready, so the former picture does not stay.
        patch->setTexture(pictureFor(item));
        applyLook(item, *patch);
    }
}

void EngineBorderImageManager::lookChanged(QQuickItem *item)
{
    if (const engine::NinePatchNodePtr patch = patchFor(item))
        applyLook(item, *patch);
}

void EngineBorderImageManager::itemSizeChanged(QQuickItem *item)
{
    // The patch has a content size of its own, which must follow the item along with the base
    // class's handling.
    lookChanged(item);
    AbstractEngineNodeManager::itemSizeChanged(item);
}

void EngineBorderImageManager::itemOpacityChanged(QQuickItem *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    applyEffectiveOpacity(item, base.get(), patchOf(base.get()).get());
}
