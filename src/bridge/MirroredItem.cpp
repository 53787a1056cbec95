/*
 * Holds one entry in an item's list of change listeners and passes each change on to the item's
 * manager or to the wrapper. The roles gathered by listenFor and watchTree decide which changes
 * the entry asks for, and so which callbacks run. The geometry, rotation, visibility and opacity
 * callbacks use the manager unchecked, so their roles may be added only once a manager is set.
 * Wrapper and manager share one node pointer, with a flag for each that holds it.
 */
#include "MirroredItem.h"

#include "AbstractEngineNodeManager.h"
#include "EngineWrapper.h"

#include <private/qquickitem_p.h>

namespace {

// Destruction is asked for even with no roles. Mirrored with FollowsOpacity (1 | 4 = 5) gives
// Destroyed, Visibility, Children and Opacity.
QQuickItemPrivate::ChangeTypes changeTypesFor(int roles)
{
    QQuickItemPrivate::ChangeTypes types = QQuickItemPrivate::Destroyed;
    if (roles & MirroredItem::Mirrored)
        types |= QQuickItemPrivate::Visibility | QQuickItemPrivate::Children;
    if (roles & MirroredItem::FollowsGeometry)
        types |= QQuickItemPrivate::Geometry | QQuickItemPrivate::Rotation;
    if (roles & MirroredItem::FollowsOpacity)
        types |= QQuickItemPrivate::Opacity;
    if (roles & MirroredItem::WatchedParent)
        types |= QQuickItemPrivate::Parent;
    if (roles & MirroredItem::WatchedChildren)
        types |= QQuickItemPrivate::Children;
    return types;
}

} // namespace

MirroredItem::MirroredItem(EngineWrapper &wrapper, QQuickItem *item)
    : m_wrapper(wrapper)
    , m_item(item)
{
    // Even an item no manager follows must take its record with it when it goes.
    updateListenerEntry();
}

MirroredItem::~MirroredItem()
{
    QQuickItemPrivate::get(m_item)->changeListeners.removeIf(
        [this](const QQuickItemPrivate::ChangeListener &entry) { return entry.listener == this; });
}

void MirroredItem::listenFor(AbstractEngineNodeManager &manager, int roles)
{
    // Nothing to do when the roles add no new bit: with 3 held, asking for 2 leaves 3, but asking
    // for 4 gives 7 and updates the entry. A different manager gets past this test even with the
    // same roles.
    if (m_manager == &manager && (m_roles | roles) == m_roles)
        return;
    m_manager = &manager;
    m_roles = std::uint8_t(m_roles | roles);
    updateListenerEntry();
}

void MirroredItem::watchTree(int roles)
{
    if ((m_roles | roles) == m_roles)
        return;
    m_roles = std::uint8_t(m_roles | roles);
    updateListenerEntry();
}

void MirroredItem::setMirroredNode(const engine::NodePtr &mirrored)
{
    node = mirrored;
    m_mirroredByWrapper = bool(mirrored);
}

// Adds no role, so keeping a node does not by itself make the record listen for more changes.
void MirroredItem::keepNode(AbstractEngineNodeManager &manager, const engine::NodePtr &kept)
{
    m_manager = &manager;
    node = kept;
    m_keptByManager = bool(kept);
}

engine::NodePtr MirroredItem::releaseNodeKeptBy(const AbstractEngineNodeManager *manager)
{
    if (!nodeKeptBy(manager))
        return {};
    m_keptByManager = false;
    // While the wrapper still mirrors the item the caller gets a second reference and the record
    // keeps its own; otherwise the pointer is moved out and the record's is left null.
    return m_mirroredByWrapper ? node : std::move(node);
}

void MirroredItem::updateListenerEntry()
{
    // Qt's own update of a listener's types compares the old types too and would enter the record a
    // second time: the entry is looked up by listener only.
    QList<QQuickItemPrivate::ChangeListener> &listeners = QQuickItemPrivate::get(m_item)->changeListeners;
    // Changing the types in place keeps a single entry per record, so no change is delivered
    // twice. Only the constructor's call normally finds none and appends.
    for (QQuickItemPrivate::ChangeListener &entry : listeners) {
        if (entry.listener == this) {
            entry.types = changeTypesFor(m_roles);
            return;
        }
    }
    listeners.append(QQuickItemPrivate::ChangeListener(this, changeTypesFor(m_roles)));
}

void MirroredItem::itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change, const QRectF &)
{
    // One change can carry both a move and a resize, so both tests are made.
    if (change.positionChange())
        m_manager->itemPositionChanged(*this);
    if (change.sizeChange())
        m_manager->itemSizeChanged(item);
}

void MirroredItem::itemRotationChanged(QQuickItem *)
{
    m_manager->itemRotationChanged(*this);
}

void MirroredItem::itemVisibilityChanged(QQuickItem *item)
{
    m_manager->itemVisibleChanged(item);
}

void MirroredItem::itemOpacityChanged(QQuickItem *item)
{
    m_manager->itemOpacityChanged(item);
}

void MirroredItem::itemParentChanged(QQuickItem *item, QQuickItem *)
{
    m_wrapper.watchedParentChanged(item);
}

void MirroredItem::itemChildAdded(QQuickItem *item, QQuickItem *)
{
    childrenChanged(item);
}

void MirroredItem::itemChildRemoved(QQuickItem *item, QQuickItem *)
{
    childrenChanged(item);
}

void MirroredItem::childrenChanged(QQuickItem *item)
{
    // Either role alone asks Qt Quick for child changes, so the roles are tested again here: with
    // only WatchedChildren there may be no manager to call.
    if (m_roles & Mirrored)
        m_manager->itemChildrenChanged(item);
    if (m_roles & WatchedChildren)
        m_wrapper.watchedChildrenChanged(item);
}

void MirroredItem::itemDestroyed(QQuickItem *item)
{
    // The manager's call drops this record, the wrapper's too if it is still there: nothing of it may be
    // touched after the first.
    EngineWrapper &wrapper = m_wrapper;
    // A manager set through keepNode alone has not asked for Mirrored and is not told. The wrapper
    // is reached through the local reference because the member may be gone by then.
    if (m_manager && (m_roles & Mirrored))
        m_manager->itemDestroyed(item);
    wrapper.itemDestroyed(item);
}
