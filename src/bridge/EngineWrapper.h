#pragma once

#include "ModificationData.h"
#include "engine/Node.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

class AbstractEngineNodeManager;
class EngineScene;
class KelvoScheduler;
class QQuickItem;
class QQuickView;
class QUrl;

// Keeps the engine's node tree in step with the QML item tree: the first node manager that accepts an
// item makes its node, and position, rotation and horizontal scale changes are queued per item and
// applied once per frame. Published to documents as "engineWrapper".
class EngineWrapper : public QObject
{
    Q_OBJECT
public:
    EngineWrapper(QQuickView &view, QObject *parent);
    ~EngineWrapper() override;

    // The root layer that every top-level node goes to; it gets the wrapper and the view, and every
    // manager gets it.
    void setTargetScene(EngineScene *layer);
    EngineScene *getRootEngineNode() const { return rootLayer; }
    // Places the root layer at the top edge of the engine window.
    void windowSizeChanged();

    // Until the window size is known, tree building does nothing.
    void setTreeBuildingEnabled(bool enabled) { treeBuildingEnabled = enabled; }
    bool isTreeBuildingEnabled() const { return treeBuildingEnabled; }

    // Once per engine frame: frame rate to the game window, scheduled objects, then the queue.
    void updateModifiedItemsForEngine(float dt);

    void applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The game window decides what a new engine surface size means; false until the game runs.
    bool reshape(const QSizeF &size);

    engine::NodePtr getNodeFromObject(QObject *item) const;
    // Keeps an existing node: an item is mirrored once.
    void setNodeFromObject(QQuickItem *item, const engine::NodePtr &node);
    const QList<AbstractEngineNodeManager *> &nodeManagers() const { return managers; }
    KelvoScheduler *frameScheduler() const { return scheduler; }
    // The changes waiting for the next frame (inspection).
    const QHash<QObject *, ModificationData> &modifiedItemsQueue() const { return modifiedItems; }

    void connectItemSignals(QObject *item, QObject *manager);
    static QQuickItem *castItem(QObject *object);
    static bool inherits(const char *className, QObject *object);
    static bool existsChildInheritingClassnameList(const QStringList &names, QObject *object);
    // How many device pixels one logical pixel of the item covers on screen.
    static qreal getSceneContentScaleFactorForItem(QQuickItem *item);
    static QString getPlatformUrlString(const QUrl &url);

public Q_SLOTS:
    void createEngineTreeFromQmlTree(QObject *object);
    void itemDestroyed(QObject *object);
    void updateItemPosition(QQuickItem *item);
    void updateItemRotation(QQuickItem *item, qreal rotation);
    void updateItemScaleX(QQuickItem *item, qreal scaleX);
    void updateItemPositionAndRotationImmediately(QQuickItem *item);
    void setKelvoContentScaleFactor(qreal factor);
    void setAppStarted(bool started) { appStarted = started; }
    bool getAppStarted() const { return appStarted; }

Q_SIGNALS:
    void applicationDidFinishLaunchingSignal();
    void applicationPaused();
    void applicationResumed();

private:
    AbstractEngineNodeManager *managerForItem(QObject *object) const;
    engine::Node *parentNodeFor(QObject *object) const;
    ModificationData &modificationFor(QQuickItem *item, const engine::NodePtr &node);
    void publishFrameRate();
    void runScheduledUpdates(float dt);
    void applyModifiedItems();
    static void updateTransformsOfSubtree(engine::Node *node);

    QHash<QObject *, engine::NodePtr> nodes;
    QList<AbstractEngineNodeManager *> managers;
    EngineScene *rootLayer = nullptr;
    QQuickView &view;
    bool treeBuildingEnabled = false;
    QHash<QObject *, ModificationData> modifiedItems;
    KelvoScheduler *scheduler = nullptr;
    // Read through its "gamePaused" property.
    QPointer<QObject> system;
    QPointer<QObject> rootGameWindow;
    bool appStarted = false;
};
