#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QQuickItem>

// Tells documents when the item's position in the scene changes, whether the item itself or one of its
// ancestors moved, turned or scaled. Qt Quick has no such notification, so the observer follows the
// geometry of the item and of every ancestor, and re-connects when any of them gets a new parent.
class ScenePositionObserver : public QQuickItem
{
    Q_OBJECT

public:
    explicit ScenePositionObserver(QQuickItem *parent = nullptr);

Q_SIGNALS:
    void scenePositionChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private Q_SLOTS:
    void checkScenePosition();
    void followAncestors();

private:
    QList<QMetaObject::Connection> m_ancestorConnections;
    QPointF m_scenePosition;
};
