#include "AbstractEngineNodeManager.h"

#include "EngineWrapper.h"
#include "ItemChangeForwarder.h"
#include "MirroredItem.h"
#include "engine/ClippingNode.h"

#include <QQmlListReference>
#include <QQuickItem>
#include <private/qquickitem_p.h>
#include <QTransform>
#include <QVector3D>
#include <QtDebug>

namespace {

// The item's QML "transform" list, in declaration order.
template<typename Visitor>
void forEachTransform(QObject *item, Visitor visit)
{
    QQmlListReference transforms(item, "transform");
    if (!transforms.isValid())
        return;
    for (qsizetype i = 0; i < transforms.count(); ++i) {
        if (QObject *transform = transforms.at(i))
            visit(transform);
    }
}

bool isRotationAboutZAxis(const QObject *transform)
{
    return transform->inherits("QQuickRotation")
           && transform->property("axis").value<QVector3D>() == QVector3D(0, 0, 1);
}

} // namespace

AbstractEngineNodeManager::AbstractEngineNodeManager(EngineWrapper &wrapper, QObject *parent)
    : QObject(parent)
    , wrapper(wrapper)
    , changes(std::make_unique<ItemChangeForwarder>(*this, wrapper))
{
}

AbstractEngineNodeManager::~AbstractEngineNodeManager() = default;

void AbstractEngineNodeManager::listenToItemChanges(QQuickItem *item, bool geometryToo)
{
    wrapper.recordFor(item).listenFor(*this, MirroredItem::Mirrored | (geometryToo ? MirroredItem::FollowsGeometry : 0));
}

void AbstractEngineNodeManager::followNewAncestorsOpacity(QQuickItem *item)
{
    const MirroredItem *mirrored = wrapper.mirroredItemOf(item);
    if (!mirrored || !mirrored->followsOpacityFor(this))
        return;
    changes->followAncestorsOf(item, true);
    itemOpacityChanged(item);
}

engine::NodePtr AbstractEngineNodeManager::getNodeFromObject(QObject *item) const
{
    const MirroredItem *mirrored = wrapper.mirroredItemOf(item);
    return mirrored && mirrored->nodeKeptBy(this) ? mirrored->node : nullptr;
}

bool AbstractEngineNodeManager::existsNode(QObject *item) const
{
    const MirroredItem *mirrored = wrapper.mirroredItemOf(item);
    return mirrored && mirrored->nodeKeptBy(this);
}

engine::NodePtr AbstractEngineNodeManager::createPlainNode()
{
    // Clipping stays off until the item asks for it (ItemClipFollower).
    return engine::ClippingNode::create();
}

QPointF AbstractEngineNodeManager::enginePositionForItem(const QQuickItem *item)
{
    // An item that is neither turned nor scaled sits at its x and y: the common case needs no mapping.
    const QQuickItemPrivate *d = QQuickItemPrivate::get(item);
    if (d->transforms.isEmpty()) {
        const QPointF position = item->position();
        if (d->rotation() == 0 && d->scale() == 1)
            return {position.x(), -position.y()};
        // Turned and scaled about its transform origin, as Qt Quick places it in its parent; bodies turn
        // their items every step, and mapping through the window would cost two transforms and an inverse.
        const QPointF origin = d->computeTransformOrigin();
        QTransform turn;
        turn.rotate(d->rotation());
        const QPointF topLeft = position + origin + turn.map(-origin) * d->scale();
        return {topLeft.x(), -topLeft.y()};
    }
    // Includes the item's rotation and scale about its transform origin, so the node only has to turn
    // about its top-left corner.
    const QPointF topLeft = item->mapToItem(item->parentItem(), QPointF(0, 0));
    return {topLeft.x(), -topLeft.y()};
}

int AbstractEngineNodeManager::zOrderForItem(const QObject *item)
{
    if (const auto *quickItem = qobject_cast<const QQuickItem *>(item))
        return int(quickItem->z());
    return int(item->property("z").toReal());
}

qreal AbstractEngineNodeManager::calculateRotation(QObject *item)
{
    // Bodies turn their items every step: an item without transforms needs no lookup by name.
    if (auto *quickItem = qobject_cast<QQuickItem *>(item); quickItem && QQuickItemPrivate::get(quickItem)->transforms.isEmpty())
        return quickItem->rotation();
    qreal rotation = item->property("rotation").toReal();
    forEachTransform(item, [&rotation](QObject *transform) {
        if (isRotationAboutZAxis(transform))
            rotation += transform->property("angle").toReal();
    });
    return rotation;
}

QPair<qreal, qreal> AbstractEngineNodeManager::calculateScaleData(QObject *item)
{
    // Every mirrored item asks once; most have no transforms to look through by name.
    if (auto *quickItem = qobject_cast<QQuickItem *>(item); quickItem && QQuickItemPrivate::get(quickItem)->transforms.isEmpty())
        return {quickItem->scale(), quickItem->scale()};
    const qreal scale = item->property("scale").isValid() ? item->property("scale").toReal() : 1.0;
    qreal sx = 1;
    qreal sy = 1;
    forEachTransform(item, [&sx, &sy](QObject *transform) {
        if (transform->inherits("QQuickScale")) {
            sx *= transform->property("xScale").toReal();
            sy *= transform->property("yScale").toReal();
        }
    });
    return {scale * sx, scale * sy};
}

engine::NodePtr AbstractEngineNodeManager::createBaseNodeAndAddToParent(QObject *item, engine::Node *parentNode)
{
    engine::NodePtr node = createPlainNode();
    engine::Node *parent = parentNode ? parentNode : m_engineScene;
    if (!parent) {
        qCritical() << "ERROR: AbstractEngineNodeManager: m_engineScene was not initialized before, programmer error!";
        return {};
    }
    parent->addChild(node, zOrderForItem(item));
    applyVertexZ(item, node.get(), "AbstractEngineNodeManager");
    if (item->property("ignoreParentRotation").isValid())
        QMetaObject::invokeMethod(item, "nodeIsInitializedUdateIgnoreParentRotation", Q_ARG(engine::Node *, node.get()));
    return node;
}

void AbstractEngineNodeManager::applyVertexZ(QObject *item, engine::Node *node, const char *reporter)
{
    bool converted = false;
    const float vertexZ = item->property("vertexZ").toFloat(&converted);
    if (!converted || vertexZ == 0)
        return;
    node->setVertexZ(vertexZ);
    if (vertexZ > 50) {
        qWarning().noquote() << QStringLiteral("WARNING: %1: setting the vertexZ property to a too high value can lead "
                                               "to undesired effects, like position changes!!! thus choose vertexZ "
                                               "between -20 to +20! used vertexZ:")
                                    .arg(QLatin1String(reporter))
                             << vertexZ << "for item:" << item;
    }
}

void AbstractEngineNodeManager::applyItemPropertiesToNode(QObject *object, engine::Node *node)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !node)
        return;
    const auto [scaleX, scaleY] = calculateScaleData(item);
    node->setPosition(enginePositionForItem(item));
    node->setRotation(calculateRotation(item));
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    node->setVisible(item->isVisible());
}

void AbstractEngineNodeManager::applyTransformOriginToNode(QObject *, engine::Node *node)
{
    // Items turn about any origin; mapping the item's top-left corner into the parent already accounts
    // for it, so the node always turns about its own top-left corner.
    node->setAnchorPoint(QPointF(0, 1));
}

void AbstractEngineNodeManager::insertNodeWithObjectAsKey(QObject *item, const engine::NodePtr &node)
{
    // Managers mirror items only; the node is kept in the item's record.
    if (auto *quickItem = qobject_cast<QQuickItem *>(item))
        wrapper.recordFor(quickItem).keepNode(*this, node);
}

void AbstractEngineNodeManager::connectOpacityChangedSignals(QQuickItem *item)
{
    if (!item)
        return;
    wrapper.recordFor(item).listenFor(*this, MirroredItem::FollowsOpacity);
    changes->followAncestorsOf(item, false);
}

// A re-parented item asks again with Qt::UniqueConnection. New items must not: the check walks every
// connection of an ancestor's signal, and a parent of thousands of children would make that quadratic.
void AbstractEngineNodeManager::forwardAncestorOpacityChanges(QQuickItem *item, Qt::ConnectionType type)
{
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem())
        connect(ancestor, &QQuickItem::opacityChanged, item, &QQuickItem::opacityChanged, type);
}

qreal AbstractEngineNodeManager::effectiveOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity;
}

void AbstractEngineNodeManager::applyEffectiveOpacity(const QQuickItem *item, engine::Node *base, engine::Node *drawn)
{
    if (!item || !base || !drawn)
        return;
    const double opacity = effectiveOpacity(item);
    drawn->setOpacity(uint8_t(unsigned(opacity * 255) & 0xff));
    if (opacity <= 0.01)
        base->setVisible(false);
    else if (item->isVisible())
        base->setVisible(true);
}

void AbstractEngineNodeManager::itemPositionChanged(MirroredItem &mirrored)
{
    wrapper.queuePositionChange(mirrored);
}

void AbstractEngineNodeManager::itemRotationChanged(MirroredItem &mirrored)
{
    QQuickItem *item = mirrored.item();
    if (!wrapper.queueRotationChange(mirrored, calculateRotation(item)) && !existsNode(item))
        qWarning() << "the item sending the signal does not exist in the nodes list:" << item;
}

void AbstractEngineNodeManager::itemSizeChanged(QQuickItem *item)
{
    const engine::NodePtr node = getNodeFromObject(item);
    if (!node)
        return;
    const auto [scaleX, scaleY] = calculateScaleData(item);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    wrapper.updateItemPosition(item);
}

void AbstractEngineNodeManager::itemScaleChanged(QQuickItem *item)
{
    itemSizeChanged(item);
}

void AbstractEngineNodeManager::itemVisibleChanged(QQuickItem *item)
{
    if (const engine::NodePtr node = getNodeFromObject(item))
        node->setVisible(item->isVisible());
}

void AbstractEngineNodeManager::itemZChanged(QQuickItem *item)
{
    const engine::NodePtr node = getNodeFromObject(item);
    if (!node) {
        qWarning() << "WARNING: AbstractEngineNodeManager: changing the z value not possible - no node exists for this item with z yet:"
                   << item;
        return;
    }
    if (!node->parent()) {
        qWarning() << "AbstractEngineNodeManager: z cannot be changed, because it has no parent! for this item" << item;
        return;
    }
    node->parent()->reorderChild(node.get(), zOrderForItem(item));
}

void AbstractEngineNodeManager::itemChildrenChanged(QQuickItem *)
{
}

void AbstractEngineNodeManager::itemOpacityChanged(QQuickItem *)
{
}

void AbstractEngineNodeManager::itemComponentCompleted()
{
}

void AbstractEngineNodeManager::itemDestroyed(QObject *item)
{
    // Qt deletes child objects after their parent's destroyed(), so a child's node may already have
    // left the tree with its parent's node; only a node orphaned below a still mirrored parent is a fault.
    MirroredItem *mirrored = wrapper.mirroredItemOf(item);
    const engine::NodePtr node = mirrored ? mirrored->releaseNodeKeptBy(this) : nullptr;
    if (node) {
        if (node->parent()) {
            node->parent()->removeChild(node.get(), true);
        } else if (item->parent() && wrapper.getNodeFromObject(item->parent())
                   && !wrapper.hasNodeTakenOutOfTree(item)) {
            qCritical() << "ERROR: AbstractEngineNodeManager: the node to remove does not have a parent! that should "
                           "never happen, because it means the root object wanted to be deleted!";
        }
    }
    wrapper.itemDestroyed(item);
}
