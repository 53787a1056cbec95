#pragma once

#include <QPointer>
#include <QQuickItem>

class EngineWrapper;

namespace engine {
class Node;
}

// An item that reports its own moves, turns and scale changes straight to the engine wrapper, so the
// node managers need no position, rotation or size connections for it. It can also keep itself upright
// while its parent turns (`ignoreParentRotation`): through its node when the engine draws, by
// counter-rotating itself when Qt Quick draws on its own.
class VisualItemPropertyObserver : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool observingEnabled READ observingEnabled WRITE setObservingEnabled NOTIFY observingEnabledChanged)
    Q_PROPERTY(bool ignoreParentRotation READ ignoreParentRotation WRITE setIgnoreParentRotation NOTIFY
                   ignoreParentRotationChanged)

public:
    explicit VisualItemPropertyObserver(QQuickItem *parent = nullptr);

    bool observingEnabled() const { return m_observingEnabled; }
    // Emits the change signal also when the value stays.
    void setObservingEnabled(bool enabled);
    bool ignoreParentRotation() const { return m_ignoreParentRotation; }
    void setIgnoreParentRotation(bool ignore);

    EngineWrapper *engineWrapper() const;

public Q_SLOTS:
    void parentRotationChanged();
    void updateItemPositionAndRotationImmediately();
    // Called once the item's node exists: it starts cancelling the parent node's rotation if asked to.
    void nodeIsInitializedUdateIgnoreParentRotation(engine::Node *node);

Q_SIGNALS:
    void observingEnabledChanged();
    void ignoreParentRotationChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    void forgetEngineWrapper();

private Q_SLOTS:
    void updateNodeScaleFromItemScaleAndTransform();

private:
    bool isForwarding() const;
    void findEngineWrapper();
    void connectScaleSources();
    void followParentRotation(bool follow);
    void cancelParentNodeRotation(engine::Node *node);

    QPointer<EngineWrapper> m_engineWrapper;
    QMetaObject::Connection m_parentRotationConnection;
    bool m_completed = false;
    bool m_observingEnabled = true;
    bool m_ignoreParentRotation = false;
};
