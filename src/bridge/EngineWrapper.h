#pragma once

#include "MirroredItem.h"
#include "ModificationQueue.h"
#include "engine/Node.h"
#include "engine/TouchSet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <unordered_map>

class AbstractEngineNodeManager;
class EngineScene;
class InputEventSender;
class KelvoScheduler;
class QQuickItem;
class QQuickView;
class TreeChangeListener;
class QUrl;

// Keeps the engine's node tree in step with the QML item tree: the first node manager that accepts an
// item makes its node, and position, rotation and horizontal scale changes are queued per item and
// applied once per frame. Published to documents as "engineWrapper".
//
// The tree mirrored is the visual one (parent items and child items): delegates of repeaters and
// views, and items placed by a `parent:` assignment, have another object parent than the item they are
// drawn in. Items that enter, leave or move within the visual tree of a mirrored document are followed
// once per frame.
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
    // The node of the object's parent item; null, with a warning, when the parent has none.
    engine::Node *parentNodeFor(const QObject *object) const;
    // The item whose node the item's node hangs below: its parent item, or the flickable whose content
    // item the parent is. Null for the top item of a document.
    static QQuickItem *mirroredParentOf(const QQuickItem *item);
    // The items whose nodes hang below the item's node, in stacking order: a flickable's content item
    // stands aside for its children, which the flickable's node places in content coordinates.
    static QList<QQuickItem *> mirroredChildrenOf(const QQuickItem *item);
    // Whether the item's node waits outside the engine's tree, because the item left the visual tree
    // or is a delegate its view does not draw.
    bool hasNodeTakenOutOfTree(QObject *item) const
    {
        return itemsOutOfVisualTree.contains(item) || culledDelegates.contains(item);
    }
    // Keeps an existing node: an item is mirrored once.
    void setNodeFromObject(QQuickItem *item, const engine::NodePtr &node);
    // The item's record, made when asked for the first time; it goes with the item or the wrapper.
    MirroredItem &recordFor(QQuickItem *item);
    // Null when the wrapper keeps no record of the object.
    const MirroredItem *mirroredItemOf(const QObject *object) const;
    MirroredItem *mirroredItemOf(const QObject *object);
    // Changes that reach the node at the next frame; nothing happens for an item without a node.
    void queuePositionChange(MirroredItem &mirrored);
    // False when the item has no node.
    bool queueRotationChange(MirroredItem &mirrored, qreal rotation);
    const QList<AbstractEngineNodeManager *> &nodeManagers() const { return managers; }
    // A manager of a subsystem above the bridge; the wrapper owns it.
    void addNodeManager(AbstractEngineNodeManager *manager);
    KelvoScheduler *frameScheduler() const { return scheduler; }
    // The changes waiting for the next frame (inspection).
    const ModificationQueue &modifiedItemsQueue() const { return modifiedItems; }

    // The engine's touches become Qt touch events for the view, every active finger in each; the first
    // finger of a gesture also drives the left mouse button, so mouse areas work with one finger.
    void touchesBegan(const engine::TouchSet &touches);
    void touchesMoved(const engine::TouchSet &touches);
    // Also for cancelled touches: they are reported as released.
    void touchesEnded(const engine::TouchSet &touches);
    // The device's keys: a press each, never a release.
    void keyBackClicked();
    void keyMenuClicked();
    // Keyboard keys, for hosts that have them. The text is what the key types, so that text items take
    // it.
    void keyPressed(int key, int modifiers, const QString &text = QString(), bool autoRepeat = false);
    void keyReleased(int key, int modifiers, const QString &text = QString(), bool autoRepeat = false);

    void connectItemSignals(QObject *item, AbstractEngineNodeManager *manager);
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
    // False when the item has no node.
    bool updateItemRotation(QQuickItem *item, qreal rotation);
    void updateItemScaleX(QQuickItem *item, qreal scaleX);
    void updateItemPositionAndRotationImmediately(QQuickItem *item);
    void setKelvoContentScaleFactor(qreal factor);
    // Drops the sprite-batch nodes that no longer draw a sprite (after many entities of a sheet are gone).
    void removeUnusedSpriteBatchNodes();
    void setAppStarted(bool started) { appStarted = started; }
    bool getAppStarted() const { return appStarted; }

Q_SIGNALS:
    void applicationDidFinishLaunchingSignal();
    void applicationPaused();
    void applicationResumed();

private:
    AbstractEngineNodeManager *managerForItem(QObject *object) const;
    void recordNode(QQuickItem *item, const engine::NodePtr &node);
    // The node that hangs in the parent's node for the item: its own, or one a manager put above it.
    engine::Node *attachmentNodeOf(engine::Node *node) const;
    // Follows a re-parenting; true when the node moved.
    bool moveNodeBelowMirroredParent(QQuickItem *item, const engine::NodePtr &node);
    void followNewAncestorsOpacity(QQuickItem *item);
    void takeNodeOutOfTree(QQuickItem *item, const engine::NodePtr &node);
    void restackChildNodesOf(QQuickItem *parent);

    void watchMirroredItem(QQuickItem *item, bool childrenToo);
    void watchUnmirroredSubtree(QQuickItem *item);
    void watchChildrenOf(QQuickItem *watched, QQuickItem *reportedParent);
    enum Watch { ChildrenWatched = 1, ParentWatched = 2 };
    bool startWatching(QQuickItem *item, int watch);
    void noteChange(QQuickItem *item, Watch kind, QList<QPointer<QQuickItem>> &pending);
    friend class MirroredItem;
    friend class TreeChangeListener;
    void watchedParentChanged(QQuickItem *item);
    void watchedChildrenChanged(QQuickItem *item);
    void watchedItemDestroyed(QQuickItem *item);
    void mirrorVisualTreeChanges();
    void mirrorNewChildrenOf(QQuickItem *parent);
    void followParentChange(QQuickItem *item);
    // List and grid views keep delegates beyond their edges that Qt Quick does not draw.
    void cullDelegatesOutsideItemViews();
    engine::NodePtr nodeOf(const QObject *item) const;
    bool hasNode(const QObject *item) const;
    // The item's entry in the change queue; null when the item has no node.
    ModificationData *modificationFor(QQuickItem *item, bool *created = nullptr);
    ModificationData *modificationFor(MirroredItem &mirrored, bool *created = nullptr);
    static void notePlacement(ModificationData &data);
    void publishFrameRate();
    void runScheduledUpdates(float dt);
    void applyModifiedItems();
    static void updateTransformsOfSubtree(engine::Node *node);
    void sendMousePressForTouch(const engine::Touch &touch);

    // A map whose entries stay where they are: Qt Quick calls each record at its address.
    std::unordered_map<const QObject *, MirroredItem> nodes;
    QHash<const engine::Node *, QObject *> itemsByNode;
    // Mirrored items that left the visual tree: their nodes wait outside the engine's tree.
    QSet<QObject *> itemsOutOfVisualTree;
    QHash<QQuickItem *, int> watchedItems;
    // Watched content items of flickables, whose children count as the flickable's.
    QHash<QQuickItem *, QPointer<QQuickItem>> childrenReportedFor;
    // Visual tree changes seen since the last frame, and which kinds each item has noted.
    QList<QPointer<QQuickItem>> parentsWithChangedChildren;
    QList<QPointer<QQuickItem>> itemsWithChangedParent;
    QHash<QQuickItem *, int> notedChanges;
    QList<QPointer<QQuickItem>> itemViews;
    QSet<QObject *> culledDelegates;
    QList<AbstractEngineNodeManager *> managers;
    EngineScene *rootLayer = nullptr;
    QQuickView &view;
    std::unique_ptr<TreeChangeListener> treeChanges;
    bool treeBuildingEnabled = false;
    ModificationQueue modifiedItems;
    KelvoScheduler *scheduler = nullptr;
    // Read through its "gamePaused" property.
    QPointer<QObject> system;
    QPointer<QObject> rootGameWindow;
    bool appStarted = false;

    InputEventSender *input = nullptr;
    // Touches that began and have not ended, in the order they began.
    QList<engine::TouchPtr> activeTouches;
    // The touch that drives the mouse; kept after it ends while other fingers stay down.
    int mouseTouchId = 0;
    qint64 lastMouseReleaseTime = 0; // ms since the epoch
    int lastMouseEventType = 0; // QEvent::MouseButtonPress or MouseButtonDblClick
};
