#include "EngineRectangleManager.h"

#include "EngineWrapper.h"

#include <QColor>
#include <QGradient>
#include <QJSValue>
#include <QPointer>
#include <QQmlListReference>
#include <QQuickItem>
#include <QtDebug>
#include <private/qquickrectangle_p.h>
#include <cmath>

namespace {

// Orientation values of Qt Quick's Gradient.
constexpr int gradientHorizontal = Qt::Horizontal;

engine::Color4B color4B(const QColor &color)
{
    const QRgb rgba = color.rgba();
    return {uint8_t(qRed(rgba)), uint8_t(qGreen(rgba)), uint8_t(qBlue(rgba)), uint8_t(qAlpha(rgba))};
}

QJSValue gradientValue(const QQuickItem *item)
{
    if (const auto *rectangle = qobject_cast<const QQuickRectangle *>(item))
        return rectangle->gradient();
    return item->property("gradient").value<QJSValue>();
}

QObject *gradientObject(const QQuickItem *item)
{
    return gradientValue(item).toQObject();
}

// A Gradient object's stops, or those of one of Qt's preset gradients named by number.
std::vector<engine::GradientStop> gradientStops(const QQuickItem *item, int *orientation)
{
    std::vector<engine::GradientStop> stops;
    const QJSValue value = gradientValue(item);
    *orientation = Qt::Vertical;
    if (QObject *gradient = value.toQObject()) {
        *orientation = gradient->property("orientation").toInt();
        QQmlListReference list(gradient, "stops");
        for (qsizetype i = 0; i < list.count(); ++i) {
            const QObject *stop = list.at(i);
            stops.push_back({stop->property("position").toReal(), color4B(stop->property("color").value<QColor>())});
        }
    } else if (value.isNumber() && value.toInt() > 0) {
        const QGradient preset(QGradient::Preset(value.toInt()));
        if (preset.type() == QGradient::LinearGradient) {
            for (const QGradientStop &stop : preset.stops())
                stops.push_back({stop.first, color4B(stop.second)});
        }
    }
    return stops;
}

QColor fillColor(const QQuickItem *item)
{
    auto *rectangle = qobject_cast<const QQuickRectangle *>(item);
    return rectangle ? rectangle->color() : item->property("color").value<QColor>();
}

} // namespace

EngineRectangleManager::EngineRectangleManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

bool EngineRectangleManager::canCreateNodeFromItem(QObject *item)
{
    return qobject_cast<QQuickRectangle *>(item) != nullptr;
}

engine::NodePtr EngineRectangleManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *rectangle = qobject_cast<QQuickRectangle *>(object);
    if (!rectangle)
        return {};
    QQuickItem *item = rectangle;
    engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!base)
        return {};
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());

    engine::RectangleNodePtr layer = engine::RectangleNode::create(QSizeF(item->width(), item->height()));
    layer->setRelativeAnchorPoint(true);
    layer->setAnchorPoint(QPointF(0, 1));
    applyLook(item, *layer);
    base->addChild(layer, 0, colorLayerTag);

    wrapper.connectItemSignals(object, this);
    insertNodeWithObjectAsKey(object, base);
    connectOpacityChangedSignals(item);
    connectLook(rectangle, layer);
    connectGradient(item);
    applyEffectiveOpacity(item, base.get(), layer.get());
    return base;
}

// The colour layer is held by the connection itself: a colour change, the most frequent one, then
// needs no look-up of the item's node and layer.
void EngineRectangleManager::connectLook(QQuickRectangle *rectangle, const engine::RectangleNodePtr &layer)
{
    QQuickItem *item = rectangle;
    connect(rectangle, &QQuickRectangle::colorChanged, this,
            [this, item, colorLayer = std::weak_ptr<engine::RectangleNode>(layer)] { itemColorChanged(item, colorLayer); });
    const auto changed = [this, item] { itemLookChanged(item); };
    connect(rectangle, &QQuickRectangle::radiusChanged, this, changed);
    // The pen is the rectangle's child: the connection goes with the item.
    QQuickPen *pen = rectangle->border();
    connect(pen, &QQuickPen::widthChanged, this, changed);
    connect(pen, &QQuickPen::colorChanged, this, changed);
    connect(pen, &QQuickPen::pixelAlignedChanged, this, changed);
}

engine::RectangleNodePtr EngineRectangleManager::colorLayerFor(QObject *item) const
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base)
        return {};
    engine::RectangleNodePtr layer = std::dynamic_pointer_cast<engine::RectangleNode>(base->childByTag(colorLayerTag));
    if (!layer)
        qWarning() << "WARNING: layer not known for node" << base.get() << "and QDeclarativeRectangle item" << item;
    return layer;
}

void EngineRectangleManager::itemSizeChanged(QQuickItem *item)
{
    if (const engine::RectangleNodePtr layer = colorLayerFor(item))
        layer->setContentSize(QSizeF(item->width(), item->height()));
    AbstractEngineNodeManager::itemSizeChanged(item);
}

// A colour changes far more often than the rest of the look (tiles lighting up), and alone it needs
// no new gradient, border or masks.
void EngineRectangleManager::itemColorChanged(QQuickItem *item, const std::weak_ptr<engine::RectangleNode> &colorLayer)
{
    engine::RectangleNodePtr layer = colorLayer.lock();
    // A layer no longer below the item's node is looked up again (and its absence reported).
    if (!layer || !layer->parent())
        layer = colorLayerFor(item);
    if (layer)
        layer->setFillColor(color4B(fillColor(item)));
}

void EngineRectangleManager::itemLookChanged(QQuickItem *item)
{
    if (const engine::RectangleNodePtr layer = colorLayerFor(item))
        applyLook(item, *layer);
}

// A Gradient's stops change without the rectangle's gradient property changing. (The property itself
// has no change signal: a gradient assigned later is drawn from the next change of the look.)
void EngineRectangleManager::connectGradient(QQuickItem *item)
{
    auto *gradient = qobject_cast<QQuickGradient *>(gradientObject(item));
    if (!gradient)
        return;
    QPointer<QQuickItem> guarded(item);
    connect(gradient, &QQuickGradient::updated, this, [this, guarded] {
        if (guarded)
            itemLookChanged(guarded);
    });
}

void EngineRectangleManager::applyLook(const QQuickItem *item, engine::RectangleNode &node)
{
    auto *rectangle = qobject_cast<QQuickRectangle *>(const_cast<QQuickItem *>(item));
    node.setFillColor(color4B(fillColor(item)));
    int orientation = Qt::Vertical;
    std::vector<engine::GradientStop> stops = gradientStops(item, &orientation);
    node.setGradient(std::move(stops), orientation == gradientHorizontal ? engine::RectangleNode::Orientation::Horizontal
                                                                         : engine::RectangleNode::Orientation::Vertical);
    // Qt Quick draws a border only once its width or colour was set (the pen is "valid").
    qreal borderWidth = 0;
    QColor borderColor(Qt::black);
    if (QQuickPen *border = rectangle ? rectangle->border() : nullptr; border && border->isValid()) {
        borderWidth = border->pixelAligned() ? std::round(border->width()) : border->width();
        borderColor = border->color();
    }
    node.setBorder(borderWidth, color4B(borderColor));
    node.setRadius(rectangle ? rectangle->radius() : item->property("radius").toReal());
    node.setRenderScale(std::max<qreal>(1, EngineWrapper::getSceneContentScaleFactorForItem(const_cast<QQuickItem *>(item))));
}

void EngineRectangleManager::itemOpacityChanged(QQuickItem *item)
{
    updateOpacityFromItem(item);
}

void EngineRectangleManager::updateOpacityFromItem(QObject *item)
{
    applyEffectiveOpacity(qobject_cast<QQuickItem *>(item), getNodeFromObject(item).get(), colorLayerFor(item).get());
}
