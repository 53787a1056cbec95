#include "EngineRectangleManager.h"

#include "EngineWrapper.h"
#include "ItemSignalRelay.h"
#include "engine/ColorLayer.h"

#include <QColor>
#include <QQuickItem>
#include <QtDebug>

namespace {

engine::Color3B color3BFromItem(const QObject *item)
{
    const QColor color = item->property("color").value<QColor>();
    return {uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue())};
}

} // namespace

EngineRectangleManager::EngineRectangleManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

bool EngineRectangleManager::canCreateNodeFromItem(QObject *item)
{
    return item->inherits("QQuickRectangle");
}

engine::NodePtr EngineRectangleManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!base)
        return {};
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());

    const engine::Color3B color = color3BFromItem(object);
    engine::ColorLayerPtr layer = engine::ColorLayer::create({color.r, color.g, color.b, 255},
                                                             QSizeF(item->width(), item->height()));
    layer->setRelativeAnchorPoint(true);
    layer->setAnchorPoint(QPointF(0, 1));
    base->addChild(layer, 0, colorLayerTag);

    wrapper.connectItemSignals(object, this);
    insertNodeWithObjectAsKey(object, base);
    connectOpacityChangedSignals(item);
    auto *relay = new ItemSignalRelay(item, this);
    relay->connectSignal("colorChanged()", [this, item] { itemColorChanged(item); });
    updateOpacityFromItem(object);
    return base;
}

engine::NodePtr EngineRectangleManager::colorLayerFor(QObject *item) const
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base)
        return {};
    engine::NodePtr layer = base->childByTag(colorLayerTag);
    if (!layer)
        qWarning() << "WARNING: layer not known for node" << base.get() << "and QDeclarativeRectangle item" << item;
    return layer;
}

void EngineRectangleManager::itemSizeChanged(QQuickItem *item)
{
    if (const engine::NodePtr layer = colorLayerFor(item))
        layer->setContentSize(QSizeF(item->width(), item->height()));
    AbstractEngineNodeManager::itemSizeChanged(item);
}

void EngineRectangleManager::itemColorChanged(QQuickItem *item)
{
    if (const engine::NodePtr layer = colorLayerFor(item))
        layer->setColor(color3BFromItem(item));
}

void EngineRectangleManager::itemOpacityChanged(QQuickItem *item)
{
    updateOpacityFromItem(item);
}

void EngineRectangleManager::updateOpacityFromItem(QObject *item)
{
    applyEffectiveOpacity(qobject_cast<QQuickItem *>(item), getNodeFromObject(item).get(), colorLayerFor(item).get());
}
