#include "ItemProjectionFollower.h"

#include "AbstractEngineNodeManager.h"
#include "engine/Director.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQuickItem>
#include <QVector3D>
#include <private/qquickitem_p.h>

namespace {

// After the bridge's frame work (priority 0), which polishes the items: a Flipable picks its side then.
constexpr int followPriority = 1;

bool isFlatTransform(const QObject *transform)
{
    // Translations reach the node through its position, rotations about z and scales through its
    // rotation and scales.
    if (transform->inherits("QQuickTranslate") || transform->inherits("QQuickScale"))
        return true;
    return transform->inherits("QQuickRotation")
           && transform->property("axis").value<QVector3D>() == QVector3D(0, 0, 1);
}

} // namespace

void ItemProjectionFollower::follow(QQuickItem *item, const engine::NodePtr &node)
{
    if (!item || !node || QQuickItemPrivate::get(item)->transforms.isEmpty())
        return;
    auto *follower = new ItemProjectionFollower(item, node);
    follower->apply();
}

ItemProjectionFollower::ItemProjectionFollower(QQuickItem *item, const engine::NodePtr &node)
    : QObject(item)
    , m_item(item)
    , m_node(node)
{
    for (const char *signal : {SIGNAL(xChanged()), SIGNAL(yChanged()), SIGNAL(widthChanged()), SIGNAL(heightChanged()),
                               SIGNAL(rotationChanged()), SIGNAL(scaleChanged()), SIGNAL(transformOriginChanged(TransformOrigin))})
        connect(item, signal, this, SLOT(apply()));
    bool allNotify = true;
    for (QQuickTransform *transform : std::as_const(QQuickItemPrivate::get(item)->transforms))
        allNotify = connectNotifiers(transform) && allNotify;
    // A transform that tells no one of its changes (the one a Flipable gives its back side, set again
    // when the side turns) is read every frame.
    if (!allNotify)
        engine::Director::instance().scheduler().scheduleUpdate(this, followPriority, [this](float) { apply(); });
}

ItemProjectionFollower::~ItemProjectionFollower()
{
    engine::Director::instance().scheduler().unscheduleUpdate(this);
}

bool ItemProjectionFollower::connectNotifiers(QObject *source)
{
    const QMetaObject *meta = source->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("apply()"));
    bool notifies = false;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal()) {
            connect(source, property.notifySignal(), this, slot);
            notifies = true;
        }
    }
    return notifies;
}

bool ItemProjectionFollower::needsProjection(const QQuickItem *item)
{
    const auto &transforms = QQuickItemPrivate::get(item)->transforms;
    return std::any_of(transforms.cbegin(), transforms.cend(),
                       [](const QQuickTransform *transform) { return !isFlatTransform(transform); });
}

QTransform ItemProjectionFollower::nodeToParentFor(const QQuickItem *item)
{
    QTransform itemToParent;
    QQuickItemPrivate::get(item)->itemToParentTransform(itemToParent);
    // The engine's y runs up: flip into item space, transform, flip back.
    const QTransform flip(1, 0, 0, -1, 0, 0);
    return flip * itemToParent * flip;
}

void ItemProjectionFollower::apply()
{
    const engine::NodePtr node = m_node.lock();
    if (!node)
        return;
    if (needsProjection(m_item)) {
        node->setProjection(nodeToParentFor(m_item));
    } else if (node->hasProjection()) {
        node->clearProjection();
        AbstractEngineNodeManager::applyItemPropertiesToNode(m_item, node.get());
    }
}
