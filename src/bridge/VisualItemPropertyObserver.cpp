/*
 * Passes geometry, rotation and scale changes of a QML item on to its engine node, through the
 * EngineWrapper looked up at completion. Forwarding needs both a wrapper and observing switched
 * on. Ignoring the parent's rotation works in two ways: with a wrapper the engine node cancels the
 * parent node's rotation, without one the item turns itself against its current parent.
 */
#include "VisualItemPropertyObserver.h"

#include "AbstractEngineNodeManager.h"
#include "EngineWrapper.h"

#include <QQmlContext>
#include <QQmlListReference>
#include <QtDebug>

namespace {

// The context of the outermost ancestor that was made by QML: every document's context property
// "engineWrapper" is visible from there, also for items created later by a Loader or a script.
QQmlContext *outermostContext(QObject *object)
{
    QQmlContext *found = nullptr;
    // The walk does not stop at the first context: each later find replaces the one before, so the
    // outermost remains. Null comes back when no object on the way was made by QML.
    for (QObject *ancestor = object; ancestor; ancestor = ancestor->parent()) {
        if (QQmlContext *context = qmlContext(ancestor))
            found = context;
    }
    return found;
}

} // namespace

VisualItemPropertyObserver::VisualItemPropertyObserver(QQuickItem *parent)
    : QQuickItem(parent)
{
}

EngineWrapper *VisualItemPropertyObserver::engineWrapper() const
{
    return m_engineWrapper;
}

void VisualItemPropertyObserver::forgetEngineWrapper()
{
    m_engineWrapper = nullptr;
}

bool VisualItemPropertyObserver::isForwarding() const
{
    return m_engineWrapper && m_observingEnabled;
}

void VisualItemPropertyObserver::componentComplete()
{
    QQuickItem::componentComplete();
    findEngineWrapper();
    // The value stays the same; the call sends observingEnabledChanged() now that the wrapper is
    // known.
    if (m_engineWrapper)
        setObservingEnabled(m_observingEnabled);
    connectScaleSources();
    if (m_ignoreParentRotation && !m_engineWrapper)
        followParentRotation(true);
    // Set last: until then geometry changes are not forwarded, a new parent is not followed and
    // setIgnoreParentRotation() only stores its value.
    m_completed = true;
}

void VisualItemPropertyObserver::findEngineWrapper()
{
    QQmlContext *context = outermostContext(this);
    if (!context)
        return;
    // Without such a property the variant holds no object and the cast gives null, which leaves
    // the item without a wrapper.
    m_engineWrapper = qobject_cast<EngineWrapper *>(
        context->contextProperty(QStringLiteral("engineWrapper")).value<QObject *>());
}

void VisualItemPropertyObserver::connectScaleSources()
{
    connect(this, &QQuickItem::scaleChanged, this,
            &VisualItemPropertyObserver::updateNodeScaleFromItemScaleAndTransform);
    connect(this, &QQuickItem::transformOriginChanged, this,
            &VisualItemPropertyObserver::updateNodeScaleFromItemScaleAndTransform);
    // Qt Quick reports no change of the transform list to the item itself; its Scale entries tell.
    QQmlListReference transforms(this, "transform");
    // Only the entries in the list at completion are connected.
    for (qsizetype i = 0; i < transforms.count(); ++i) {
        QObject *transform = transforms.at(i);
        // QQuickScale is a private Qt class, so it is matched by name and its signals are
        // connected by string.
        if (!transform || !transform->inherits("QQuickScale"))
            continue;
        for (const char *signal : {SIGNAL(xScaleChanged()), SIGNAL(yScaleChanged()), SIGNAL(originChanged())})
            connect(transform, signal, this, SLOT(updateNodeScaleFromItemScaleAndTransform()));
    }
}

void VisualItemPropertyObserver::setObservingEnabled(bool enabled)
{
    m_observingEnabled = enabled;
    Q_EMIT observingEnabledChanged();
}

void VisualItemPropertyObserver::itemChange(ItemChange change, const ItemChangeData &value)
{
    // For this change realValue holds the new angle.
    if (change == ItemRotationHasChanged && isForwarding())
        m_engineWrapper->updateItemRotation(this, value.realValue);
    // Counter-rotating by itself, the item follows whichever parent it has now.
    if (change == ItemParentHasChanged && m_completed && m_ignoreParentRotation && !m_engineWrapper)
        followParentRotation(true);
    QQuickItem::itemChange(change, value);
}

void VisualItemPropertyObserver::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_completed && isForwarding())
        m_engineWrapper->updateItemPosition(this);
}

void VisualItemPropertyObserver::updateNodeScaleFromItemScaleAndTransform()
{
    if (!isForwarding())
        return;
    const engine::NodePtr node = m_engineWrapper->getNodeFromObject(this);
    if (!node)
        return;
    const auto [scaleX, scaleY] = AbstractEngineNodeManager::calculateScaleData(this);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    // Scaling about an origin other than the item's corner also moves that corner, so the position
    // is refreshed after the scale.
    m_engineWrapper->updateItemPosition(this);
}

void VisualItemPropertyObserver::updateItemPositionAndRotationImmediately()
{
    // Asks only for a wrapper, not for observing to be enabled, so an explicit call works while
    // forwarding is off.
    if (m_engineWrapper)
        m_engineWrapper->updateItemPositionAndRotationImmediately(this);
}

void VisualItemPropertyObserver::parentRotationChanged()
{
    // Cancels the direct parent's angle only: a parent at 30 degrees gives the item -30. Rotations
    // further up still show.
    if (QQuickItem *parent = parentItem())
        setRotation(-parent->rotation());
}

void VisualItemPropertyObserver::setIgnoreParentRotation(bool ignore)
{
    if (m_ignoreParentRotation == ignore)
        return;
    m_ignoreParentRotation = ignore;
    if (!m_completed)
        return;
    if (parentItem()) {
        // The flag already has its new value, which cancelParentNodeRotation() reads to choose
        // between cancelling and clearing.
        if (m_engineWrapper)
            cancelParentNodeRotation(m_engineWrapper->getNodeFromObject(this).get());
        else
            followParentRotation(ignore);
    }
    Q_EMIT ignoreParentRotationChanged();
}

void VisualItemPropertyObserver::nodeIsInitializedUdateIgnoreParentRotation(engine::Node *node)
{
    if (!m_engineWrapper)
        return;
    // Nothing to cancel: no parent node is needed, so its absence is no fault.
    if (!m_ignoreParentRotation) {
        // Undoes a cancelling the node may still carry.
        if (node)
            node->clearCancelledRotation();
        return;
    }
    cancelParentNodeRotation(node);
}

void VisualItemPropertyObserver::cancelParentNodeRotation(engine::Node *node)
{
    // The wrapper is used unchecked, so callers must have tested it. A null node is allowed and
    // ends in the warning below.
    const engine::NodePtr parentNode = m_engineWrapper->getNodeFromObject(parentItem());
    if (!node || !parentNode) {
        qWarning() << "WARNING: VisualItemPropertyObserver: no parent of ignoreParentNode found or!? a parent must "
                      "exist!?"
                   << parentNode.get() << node;
        return;
    }
    if (m_ignoreParentRotation)
        node->cancelRotationOf(parentNode.get());
    else
        node->clearCancelledRotation();
}

void VisualItemPropertyObserver::followParentRotation(bool follow)
{
    // Dropped first, so at most one parent is followed. When following ends, the item keeps the
    // angle it was last given.
    disconnect(m_parentRotationConnection);
    QQuickItem *parent = parentItem();
    if (!follow || !parent)
        return;
    m_parentRotationConnection = connect(parent, &QQuickItem::rotationChanged, this,
                                         &VisualItemPropertyObserver::parentRotationChanged);
    // The signal tells only of later changes, so the parent's present angle is applied once here.
    parentRotationChanged();
}
