/*
 * Remembers where the item's own origin (0, 0) lies in the scene and signals when a fresh
 * calculation gives another point. The item's geometry and rotation hooks and the signals of its
 * ancestors all end in checkScenePosition(). A new parent, of the item or of an ancestor, first
 * has the connections rebuilt by followAncestors(), since the chain above has changed.
 */
#include "ScenePositionObserver.h"

ScenePositionObserver::ScenePositionObserver(QQuickItem *parent)
    : QQuickItem(parent)
{
    followAncestors();
    m_scenePosition = mapToScene(QPointF());
}

void ScenePositionObserver::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        followAncestors();
        checkScenePosition();
    } else if (change == ItemRotationHasChanged) {
        checkScenePosition();
    }
}

void ScenePositionObserver::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    checkScenePosition();
}

void ScenePositionObserver::followAncestors()
{
    // The old chain is dropped whole before the new one is walked: otherwise former ancestors
    // would go on causing checks, and those still above the item would be connected twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_ancestorConnections))
        disconnect(connection);
    m_ancestorConnections.clear();
    for (QQuickItem *ancestor = parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        // Size matters too: an ancestor turned or scaled about its centre moves its children when it grows.
        using Signal = void (QQuickItem::*)();
        for (Signal signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                              &QQuickItem::heightChanged, &QQuickItem::rotationChanged, &QQuickItem::scaleChanged}) {
            m_ancestorConnections.append(connect(ancestor, signal, this, &ScenePositionObserver::checkScenePosition));
        }
        m_ancestorConnections.append(connect(ancestor, &QQuickItem::transformOriginChanged, this,
                                             &ScenePositionObserver::checkScenePosition));
        m_ancestorConnections.append(connect(ancestor, &QQuickItem::parentChanged, this, [this] {
            followAncestors();
            checkScenePosition();
        }));
    }
}

void ScenePositionObserver::checkScenePosition()
{
    const QPointF scenePosition = mapToScene(QPointF());
    if (scenePosition == m_scenePosition)
        return;
    // Stored before the signal, so a handler that moves something and comes back here compares
    // with the new point.
    m_scenePosition = scenePosition;
    Q_EMIT scenePositionChanged();
}
