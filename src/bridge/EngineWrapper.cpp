#include "EngineWrapper.h"

#include "EngineAnimatedSpriteManager.h"
#include "EngineAnimatedImageManager.h"
#include "EngineBorderImageManager.h"
#include "EngineFallbackManager.h"
#include "EngineFlickableManager.h"
#include "EngineNodeItem.h"
#include "EngineNodeManager.h"
#include "EngineQuickSpriteManager.h"
#include "EngineRectangleManager.h"
#include "EngineSpriteManager.h"
#include "EngineTextManager.h"
#include "InputEventSender.h"
#include "TreeChangeListener.h"
#include "engine/FrameProfiler.h"
#include "ItemClipFollower.h"
#include "ItemProjectionFollower.h"
#include "bridge/EngineScene.h"
#include "engine/Director.h"
#include "frame/KelvoScheduler.h"
#include "services/KelvoFileUtils.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlContext>
#include <QStyleHints>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTransform>
#include <private/qobject_p_p.h>
#include <private/qquickitem_p.h>
#include <QtDebug>
#include <utility>

EngineWrapper::EngineWrapper(QQuickView &view, QObject *parent)
    : QObject(parent)
    , view(view)
    , treeChanges(std::make_unique<TreeChangeListener>(*this))
{
    // The first manager that accepts an item wins, so the special kinds come before the generic one.
    // The fallback asks the native managers itself, and takes any item with `layer.enabled`.
    managers.append(new EngineFallbackManager(*this, this));
    managers.append(new EngineFlickableManager(*this, this));
    managers.append(new EngineRectangleManager(*this, this));
    managers.append(new EngineTextManager(*this, this));
    managers.append(new EngineAnimatedImageManager(*this, this));
    managers.append(new EngineBorderImageManager(*this, this));
    managers.append(new EngineQuickSpriteManager(*this, this));
    managers.append(new EngineSpriteManager(*this, this));
    managers.append(new EngineAnimatedSpriteManager(*this, this));
    managers.append(new EngineNodeManager(*this, this));

    scheduler = new KelvoScheduler(this);
    view.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), scheduler);

    system = view.rootContext()->contextProperty(QStringLiteral("system")).value<QObject *>();
    if (!system)
        qWarning() << "EngineWrapper: WARNING: System Context Property was not found!";

    input = new InputEventSender(view, this);
    // The wrapper drives the mouse from the first finger itself; a second mouse made by Qt Quick from
    // the same touches would press every mouse area twice.
    QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
}

EngineWrapper::~EngineWrapper()
{
    // Items that outlive the wrapper must not report to it any more.
    for (auto watched = watchedItems.cbegin(); watched != watchedItems.cend(); ++watched)
        treeChanges->stopListening(watched.key());
}

void EngineWrapper::addNodeManager(AbstractEngineNodeManager *manager)
{
    manager->setParent(this);
    manager->setEngineScene(rootLayer);
    // Before the generic manager, which accepts every item.
    managers.insert(qMax(0, int(managers.size()) - 1), manager);
}

void EngineWrapper::setTargetScene(EngineScene *layer)
{
    rootLayer = layer;
    if (rootLayer) {
        rootLayer->setWrapper(this);
        rootLayer->setView(&view);
    }
    for (AbstractEngineNodeManager *manager : std::as_const(managers))
        manager->setEngineScene(rootLayer);
    windowSizeChanged();
}

void EngineWrapper::windowSizeChanged()
{
    if (rootLayer)
        rootLayer->setPosition(QPointF(0, engine::Director::instance().windowSize().height()));
    for (AbstractEngineNodeManager *manager : std::as_const(managers)) {
        if (auto *sprites = qobject_cast<EngineAnimatedSpriteManager *>(manager))
            sprites->updateSpriteBatchNodePositionsForWindowSize();
    }
}

void EngineWrapper::removeUnusedSpriteBatchNodes()
{
    for (AbstractEngineNodeManager *manager : std::as_const(managers)) {
        if (auto *sprites = qobject_cast<EngineAnimatedSpriteManager *>(manager))
            sprites->removeUnusedSpriteBatchNodes();
    }
}

namespace {

// A connection to a signal further down an item's list than any before grows the item's table of
// signals, and Qt keeps each outgrown table until the item next emits a connected signal, which an
// image that only moves may never do. Mirroring an image connects a dozen signals, so the outgrown
// tables would stay at a few KB per item: they are released once the item's connections are made.
void releaseOutgrownSignalTables(QObject *item)
{
    if (QObjectPrivate::ConnectionData *connections = QObjectPrivate::get(item)->connections.loadAcquire())
        connections->cleanOrphanedConnections(item);
}

} // namespace

void EngineWrapper::createEngineTreeFromQmlTree(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!treeBuildingEnabled || !item)
        return;
    AbstractEngineNodeManager *manager = managerForItem(item);
    if (!manager) {
        // Nothing below is drawn yet; a child added later may change that.
        watchUnmirroredSubtree(item);
        return;
    }
    if (const engine::NodePtr node = nodeOf(item)) {
        moveNodeBelowMirroredParent(item, node);
    } else if (engine::NodePtr created = manager->createNodeFromItem(item, parentNodeFor(item))) {
        recordNode(item, created);
        ItemClipFollower::follow(item, created, manager);
        ItemProjectionFollower::follow(item, created);
        releaseOutgrownSignalTables(item);
    }
    if (!hasNode(item))
        return;
    if (item->inherits("QQuickItemView") && !itemViews.contains(item))
        itemViews.append(item);
    const bool processChildren = manager->shouldProcessChildren();
    watchMirroredItem(item, processChildren);
    if (!processChildren)
        return;
    const QList<QQuickItem *> children = mirroredChildrenOf(item);
    for (QQuickItem *child : children)
        createEngineTreeFromQmlTree(child);
}

AbstractEngineNodeManager *EngineWrapper::managerForItem(QObject *object) const
{
    for (AbstractEngineNodeManager *manager : managers) {
        if (manager->canCreateNodeFromItem(object))
            return manager;
    }
    return nullptr;
}

void EngineWrapper::recordNode(QQuickItem *item, const engine::NodePtr &node)
{
    recordFor(item).setMirroredNode(node);
    itemsByNode.insert(node.get(), item);
}

MirroredItem &EngineWrapper::recordFor(QQuickItem *item)
{
    return nodes.try_emplace(item, *this, item).first->second;
}

const MirroredItem *EngineWrapper::mirroredItemOf(const QObject *object) const
{
    const auto mirrored = nodes.find(object);
    return mirrored == nodes.end() ? nullptr : &mirrored->second;
}

MirroredItem *EngineWrapper::mirroredItemOf(const QObject *object)
{
    const auto mirrored = nodes.find(object);
    return mirrored == nodes.end() ? nullptr : &mirrored->second;
}

engine::NodePtr EngineWrapper::nodeOf(const QObject *item) const
{
    const MirroredItem *mirrored = mirroredItemOf(item);
    return mirrored && mirrored->mirroredNode() ? mirrored->node : nullptr;
}

bool EngineWrapper::hasNode(const QObject *item) const
{
    const MirroredItem *mirrored = mirroredItemOf(item);
    return mirrored && mirrored->mirroredNode();
}

namespace {

QQuickItem *contentItemOfFlickable(const QQuickItem *item)
{
    if (!item || !item->inherits("QQuickFlickable"))
        return nullptr;
    return item->property("contentItem").value<QQuickItem *>();
}

} // namespace

QQuickItem *EngineWrapper::mirroredParentOf(const QQuickItem *item)
{
    QQuickItem *parent = item->parentItem();
    // The window's own root item is drawn by no node: the root layer stands for it.
    if (!parent || (item->window() && parent == item->window()->contentItem()))
        return nullptr;
    QQuickItem *grandParent = parent->parentItem();
    if (grandParent && contentItemOfFlickable(grandParent) == parent)
        return grandParent;
    return parent;
}

QList<QQuickItem *> EngineWrapper::mirroredChildrenOf(const QQuickItem *item)
{
    const QQuickItem *content = contentItemOfFlickable(item);
    QList<QQuickItem *> children;
    const QList<QQuickItem *> childItems = item->childItems();
    for (QQuickItem *child : childItems) {
        if (child == content)
            children += content->childItems();
        else
            children.append(child);
    }
    return children;
}

engine::Node *EngineWrapper::parentNodeFor(const QObject *object) const
{
    const auto *item = qobject_cast<const QQuickItem *>(object);
    QQuickItem *parent = item ? mirroredParentOf(item) : nullptr;
    if (!parent)
        return nullptr;
    const engine::NodePtr parentNode = nodeOf(parent);
    if (!parentNode) {
        qWarning() << "WARNING: no parentNode was found for this object, although the QML parent exists:" << object
                   << ", parentItem:" << parent
                   << " - this is probably an issue that the paren item is not supported by engine yet! The result is "
                      "the node is added directly to the layer, and not to the parent node (which does not exist).";
    }
    return parentNode.get();
}

engine::Node *EngineWrapper::attachmentNodeOf(engine::Node *node) const
{
    engine::Node *top = node;
    while (top->parent() && top->parent() != rootLayer && !itemsByNode.contains(top->parent()))
        top = top->parent();
    return top;
}

bool EngineWrapper::moveNodeBelowMirroredParent(QQuickItem *item, const engine::NodePtr &node)
{
    QQuickItem *parent = mirroredParentOf(item);
    if (culledDelegates.contains(item)) {
        // A view's delegate comes back when the view draws it again.
        if (parent && parent->inherits("QQuickItemView"))
            return false;
        culledDelegates.remove(item);
        itemsOutOfVisualTree.insert(item);
    }
    engine::Node *top = attachmentNodeOf(node.get());
    const bool outOfTree = itemsOutOfVisualTree.contains(item);
    // A node item hangs its node in the tree itself, on its first frame.
    if (!top->parent() && !outOfTree)
        return false;
    engine::Node *target = parent ? nodeOf(parent).get() : nullptr;
    if (!target)
        target = rootLayer;
    if (!target || (top->parent() == target && !outOfTree))
        return false;
    if (parent && !hasNode(parent))
        parentNodeFor(item); // the same warning as for a new node without a parent node
    const engine::NodePtr keep = top->shared_from_this();
    top->removeFromParent(false);
    target->addChild(keep, keep->zOrder());
    itemsOutOfVisualTree.remove(item);
    followNewAncestorsOpacity(item);
    return true;
}

void EngineWrapper::followNewAncestorsOpacity(QQuickItem *item)
{
    // The effective opacity of the item and of everything below it now comes from other ancestors.
    if (hasNode(item)) {
        // Items that draw themselves hear of their ancestors' opacity as their own opacityChanged(),
        // the managers through the listeners they entered in the ancestors.
        if (qobject_cast<EngineNodeItem *>(item)) {
            AbstractEngineNodeManager::forwardAncestorOpacityChanges(item, Qt::UniqueConnection);
            Q_EMIT item->opacityChanged();
        }
        for (AbstractEngineNodeManager *manager : std::as_const(managers))
            manager->followNewAncestorsOpacity(item);
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        followNewAncestorsOpacity(child);
}

void EngineWrapper::takeNodeOutOfTree(QQuickItem *item, const engine::NodePtr &node)
{
    engine::Node *top = attachmentNodeOf(node.get());
    top->removeFromParent(false);
    culledDelegates.remove(item);
    itemsOutOfVisualTree.insert(item);
}

void EngineWrapper::restackChildNodesOf(QQuickItem *parent)
{
    const engine::NodePtr parentNode = nodeOf(parent);
    if (!parentNode)
        return;
    // Among equal z the engine draws in insertion order, Qt Quick in stacking order: a child that
    // was stacked below its older siblings must be drawn below them.
    const QList<QQuickItem *> children = mirroredChildrenOf(parent);
    for (QQuickItem *child : children) {
        const engine::NodePtr node = nodeOf(child);
        if (!node)
            continue;
        engine::Node *top = attachmentNodeOf(node.get());
        if (top->parent() == parentNode.get())
            parentNode->reorderChild(top, top->zOrder());
    }
}

bool EngineWrapper::startWatching(QQuickItem *item, int watch)
{
    int &watched = watchedItems[item];
    if (watched & watch)
        return false;
    watched |= watch;
    return true;
}

void EngineWrapper::watchChildrenOf(QQuickItem *watched, QQuickItem *reportedParent)
{
    if (!startWatching(watched, ChildrenWatched))
        return;
    // Guarded: a content item may still report while its flickable is being destroyed.
    if (watched != reportedParent)
        childrenReportedFor.insert(watched, reportedParent);
    // A mirrored item's record hears it already: one listener entry less per item.
    if (MirroredItem *mirrored = mirroredItemOf(watched); mirrored && mirrored->mirroredNode())
        mirrored->watchTree(MirroredItem::WatchedChildren);
    else
        treeChanges->listen(watched, QQuickItemPrivate::Children);
}

void EngineWrapper::watchMirroredItem(QQuickItem *item, bool childrenToo)
{
    if (startWatching(item, ParentWatched))
        recordFor(item).watchTree(MirroredItem::WatchedParent);
    if (!childrenToo)
        return;
    watchChildrenOf(item, item);
    if (QQuickItem *content = contentItemOfFlickable(item))
        watchChildrenOf(content, item);
}

void EngineWrapper::watchedParentChanged(QQuickItem *item)
{
    noteChange(item, ParentWatched, itemsWithChangedParent);
}

void EngineWrapper::watchedChildrenChanged(QQuickItem *item)
{
    const auto reported = childrenReportedFor.constFind(item);
    if (reported == childrenReportedFor.cend())
        noteChange(item, ChildrenWatched, parentsWithChangedChildren);
    else if (reported.value())
        noteChange(reported.value(), ChildrenWatched, parentsWithChangedChildren);
}

void EngineWrapper::watchedItemDestroyed(QQuickItem *item)
{
    watchedItems.remove(item);
    notedChanges.remove(item);
    childrenReportedFor.remove(item);
}

void EngineWrapper::noteChange(QQuickItem *item, Watch kind, QList<QPointer<QQuickItem>> &pending)
{
    // One entry per item and kind, however many children a model adds at once.
    int &noted = notedChanges[item];
    if (noted & kind)
        return;
    noted |= kind;
    pending.append(item);
}

void EngineWrapper::watchUnmirroredSubtree(QQuickItem *item)
{
    watchChildrenOf(item, item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        watchUnmirroredSubtree(child);
}

void EngineWrapper::mirrorVisualTreeChanges()
{
    // Deferred to the frame, so that delegates and created objects are complete when mirrored.
    notedChanges.clear();
    const QList<QPointer<QQuickItem>> moved = std::exchange(itemsWithChangedParent, {});
    for (const QPointer<QQuickItem> &item : moved) {
        if (item)
            followParentChange(item);
    }
    const QList<QPointer<QQuickItem>> parents = std::exchange(parentsWithChangedChildren, {});
    for (const QPointer<QQuickItem> &parent : parents) {
        if (parent)
            mirrorNewChildrenOf(parent);
    }
}

void EngineWrapper::followParentChange(QQuickItem *item)
{
    const engine::NodePtr node = nodeOf(item);
    if (!node)
        return;
    // Qt Quick draws an item without a parent item no longer; it may come back.
    if (!item->parentItem()) {
        takeNodeOutOfTree(item, node);
        return;
    }
    QQuickItem *parent = mirroredParentOf(item);
    if (parent && !hasNode(parent) && watchedItems.contains(parent))
        mirrorNewChildrenOf(parent);
    else if (moveNodeBelowMirroredParent(item, node) && parent)
        restackChildNodesOf(parent);
}

void EngineWrapper::mirrorNewChildrenOf(QQuickItem *parent)
{
    // Positioners and layouts place new children when polished, which a never-shown view never is.
    parent->ensurePolished();
    if (!hasNode(parent)) {
        // The parent drew nothing so far; the highest ancestor in the same state may draw now.
        QQuickItem *top = parent;
        for (QQuickItem *above = mirroredParentOf(top); above && !hasNode(above) && watchedItems.contains(above);
             above = mirroredParentOf(top)) {
            top = above;
        }
        createEngineTreeFromQmlTree(top);
        return;
    }
    // New nodes go after their older siblings; only one stacked below an older one needs restacking.
    bool nodesAdded = false;
    bool restackNeeded = false;
    const QList<QQuickItem *> children = mirroredChildrenOf(parent);
    for (QQuickItem *child : children) {
        if (const engine::NodePtr node = nodeOf(child)) {
            const bool moved = moveNodeBelowMirroredParent(child, node);
            restackNeeded |= nodesAdded && !moved;
            nodesAdded |= moved;
        } else {
            createEngineTreeFromQmlTree(child);
            nodesAdded |= hasNode(child);
        }
    }
    if (restackNeeded)
        restackChildNodesOf(parent);
}

namespace {

// The part of the view's content, along the axis it scrolls, in which Qt Quick draws delegates; the
// others it keeps for later but does not draw.
struct DelegateRange
{
    bool horizontal = false;
    qreal from = 0;
    qreal to = 0;
};

DelegateRange delegateRangeOf(const QQuickItem *view, const QQuickItem *content)
{
    DelegateRange range;
    range.horizontal = view->inherits("QQuickListView") ? view->property("orientation").toInt() == Qt::Horizontal
                                                        : view->property("flow").toInt() == 1; // top to bottom
    const QRectF viewport = view->mapRectToItem(content, QRectF(0, 0, view->width(), view->height()));
    qreal before = view->property("displayMarginBeginning").toReal();
    qreal after = view->property("displayMarginEnd").toReal();
    const bool reversed = range.horizontal ? view->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft
                                           : view->property("verticalLayoutDirection").toInt() == 1; // bottom to top
    if (reversed)
        std::swap(before, after);
    range.from = (range.horizontal ? viewport.left() : viewport.top()) - before;
    range.to = (range.horizontal ? viewport.right() : viewport.bottom()) + after;
    return range;
}

bool isDrawnDelegate(const QQuickItem *delegate, const DelegateRange &range)
{
    const qreal start = range.horizontal ? delegate->x() : delegate->y();
    const qreal end = start + (range.horizontal ? delegate->width() : delegate->height());
    return end >= range.from && start <= range.to;
}

bool isDelegateOf(const QQuickItem *view, const QQuickItem *item)
{
    for (const char *other : {"headerItem", "footerItem", "highlightItem"}) {
        if (view->property(other).value<QQuickItem *>() == item)
            return false;
    }
    return true;
}

} // namespace

void EngineWrapper::cullDelegatesOutsideItemViews()
{
    itemViews.removeAll(nullptr);
    for (const QPointer<QQuickItem> &view : std::as_const(itemViews)) {
        const engine::NodePtr viewNode = nodeOf(view);
        const QQuickItem *content = contentItemOfFlickable(view);
        if (!viewNode || !content)
            continue;
        const DelegateRange range = delegateRangeOf(view, content);
        bool nodesAdded = false;
        const QList<QQuickItem *> children = content->childItems();
        for (QQuickItem *child : children) {
            const engine::NodePtr node = nodeOf(child);
            if (!node || !isDelegateOf(view, child))
                continue;
            engine::Node *top = attachmentNodeOf(node.get());
            const bool drawn = isDrawnDelegate(child, range);
            if (!drawn && top->parent() == viewNode.get()) {
                top->removeFromParent(false);
                culledDelegates.insert(child);
            } else if (drawn && culledDelegates.remove(child)) {
                viewNode->addChild(top->shared_from_this(), top->zOrder());
                nodesAdded = true;
            }
        }
        if (nodesAdded)
            restackChildNodesOf(view);
    }
}

void EngineWrapper::itemDestroyed(QObject *object)
{
    const auto mirrored = nodes.find(object);
    if (mirrored != nodes.end()) {
        modifiedItems.remove(mirrored->second.item(), mirrored->second.queueSlot);
        if (const engine::Node *node = mirrored->second.mirroredNode())
            itemsByNode.remove(node);
        // The record heard the item's tree changes; nothing will tell of its end once the record is gone.
        if (mirrored->second.watchesTree())
            watchedItemDestroyed(mirrored->second.item());
        nodes.erase(mirrored);
    }
    itemsOutOfVisualTree.remove(object);
    culledDelegates.remove(object);
}

ModificationData *EngineWrapper::modificationFor(QQuickItem *item, bool *created)
{
    const auto mirrored = nodes.find(item);
    return mirrored == nodes.end() ? nullptr : modificationFor(mirrored->second, created);
}

ModificationData *EngineWrapper::modificationFor(MirroredItem &mirrored, bool *created)
{
    // Called for every change of every moving item: no lookup, no allocation once the queue has grown.
    engine::Node *node = mirrored.mirroredNode();
    if (!node)
        return nullptr;
    return &modifiedItems.entryFor(mirrored.item(), node, mirrored.queueSlot, created);
}

void EngineWrapper::notePlacement(ModificationData &data)
{
    // The item's data was just written and is at hand; reading it again at the frame, for thousands of
    // items, would cost a cache miss each. Transforms can change without telling the item's listeners.
    data.placedWhenApplied = !QQuickItemPrivate::get(data.item)->transforms.isEmpty();
    if (!data.placedWhenApplied)
        data.position = AbstractEngineNodeManager::enginePositionForItem(data.item);
}

void EngineWrapper::updateItemPosition(QQuickItem *item)
{
    if (ModificationData *data = modificationFor(item)) {
        data->flags |= ModificationData::PositionChanged;
        notePlacement(*data);
    }
}

void EngineWrapper::queuePositionChange(MirroredItem &mirrored)
{
    if (ModificationData *data = modificationFor(mirrored)) {
        data->flags |= ModificationData::PositionChanged;
        notePlacement(*data);
    }
}

bool EngineWrapper::updateItemRotation(QQuickItem *item, qreal rotation)
{
    const auto mirrored = nodes.find(item);
    return mirrored != nodes.end() && queueRotationChange(mirrored->second, rotation);
}

bool EngineWrapper::queueRotationChange(MirroredItem &mirrored, qreal rotation)
{
    ModificationData *data = modificationFor(mirrored);
    if (!data)
        return false;
    data->rotation = float(rotation);
    data->flags |= ModificationData::RotationChanged;
    // Turning about the transform origin moves the top-left corner the node turns about.
    notePlacement(*data);
    return true;
}

void EngineWrapper::updateItemScaleX(QQuickItem *item, qreal scaleX)
{
    bool created = false;
    ModificationData *data = modificationFor(item, &created);
    if (!data)
        return;
    if (created)
        data->scaleY = float(data->node->scaleY());
    data->scaleX = float(scaleX);
    data->flags |= ModificationData::ScaleXChanged;
}

void EngineWrapper::updateModifiedItemsForEngine(float dt)
{
    publishFrameRate();
    {
        const engine::ProfileScope scheduled(engine::FramePart::ScheduledObjects);
        runScheduledUpdates(dt);
    }
    const engine::ProfileScope mirroring(engine::FramePart::Mirroring);
    mirrorVisualTreeChanges();
    cullDelegatesOutsideItemViews();
    applyModifiedItems();
}

void EngineWrapper::publishFrameRate()
{
    if (rootGameWindow) {
        rootGameWindow->setProperty("framesPerSecond", engine::Director::instance().frameRate());
        return;
    }
    rootGameWindow = view.rootContext()->contextProperty(QStringLiteral("rootGameWindow")).value<QObject *>();
    if (!rootGameWindow)
        qWarning() << "EngineWrapper: WARNING: GameWindowItem Context Property was not found!";
}

void EngineWrapper::runScheduledUpdates(float dt)
{
    if (scheduler && system && !system->property("gamePaused").toBool())
        scheduler->scheduleUpdates(dt);
}

void EngineWrapper::applyModifiedItems()
{
    const auto applyEntry = [](ModificationData &data) {
        if (data.flags & ModificationData::ScaleXChanged) {
            data.node->setScaleX(data.scaleX);
            data.node->setScaleY(data.scaleY);
        }
        if (!(data.flags & (ModificationData::PositionChanged | ModificationData::RotationChanged)))
            return false;
        data.node->setPosition(data.placedWhenApplied ? AbstractEngineNodeManager::enginePositionForItem(data.item)
                                                      : data.position);
        if (data.flags & ModificationData::RotationChanged)
            data.node->setRotation(data.rotation);
        // An item that moved is likely to move again: its entry waits a frame before it goes.
        data.flags = ModificationData::AppliedLastFrame;
        return true;
    };
    const auto noteSlot = [this](QQuickItem *item, int slot) {
        if (const auto mirrored = nodes.find(item); mirrored != nodes.end())
            mirrored->second.queueSlot = slot;
    };
    modifiedItems.applyAll(applyEntry, noteSlot);
}

void EngineWrapper::updateItemPositionAndRotationImmediately(QQuickItem *item)
{
    const engine::NodePtr node = nodeOf(item);
    if (!node) {
        qWarning() << "WARNING: EngineWrapper: the item calling updateItemPositionAndRotationImmediately() does not "
                      "exist in the nodes list:"
                   << item;
        return;
    }
    node->setRotation(AbstractEngineNodeManager::calculateRotation(item));
    node->setPosition(AbstractEngineNodeManager::enginePositionForItem(item));
    updateTransformsOfSubtree(node.get());
}

void EngineWrapper::updateTransformsOfSubtree(engine::Node *node)
{
    node->updateTransform();
    for (const engine::NodePtr &child : node->children())
        updateTransformsOfSubtree(child.get());
}

void EngineWrapper::setKelvoContentScaleFactor(qreal factor)
{
    engine::Director::instance().setContentScaleFactor(factor);
}

void EngineWrapper::applicationDidFinishLaunching()
{
    Q_EMIT applicationDidFinishLaunchingSignal();
}

void EngineWrapper::applicationDidEnterBackground()
{
    Q_EMIT applicationPaused();
}

void EngineWrapper::applicationWillEnterForeground()
{
    Q_EMIT applicationResumed();
}

bool EngineWrapper::reshape(const QSizeF &size)
{
    if (!appStarted || !rootGameWindow)
        return false;
    QVariant result;
    QMetaObject::invokeMethod(rootGameWindow, "reshape", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, QVariant(float(size.width()))),
                              Q_ARG(QVariant, QVariant(float(size.height()))));
    return result.toBool();
}

engine::NodePtr EngineWrapper::getNodeFromObject(QObject *item) const
{
    return nodeOf(item);
}

void EngineWrapper::setNodeFromObject(QQuickItem *item, const engine::NodePtr &node)
{
    if (!nodeOf(item))
        recordNode(item, node);
}

void EngineWrapper::connectItemSignals(QObject *object, AbstractEngineNodeManager *manager)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        connect(object, &QObject::destroyed, manager, &AbstractEngineNodeManager::itemDestroyed);
        return;
    }
    // Most changes come through the manager's listener entered in the item; scale and z have no
    // listener call, so they keep a connection, which carries its item and goes with the item or with
    // the manager, whichever goes first.
    manager->listenToItemChanges(item, !item->inherits("VisualItemPropertyObserver"));
    connect(item, &QQuickItem::scaleChanged, manager, [manager, item] { manager->itemScaleChanged(item); });
    connect(item, &QQuickItem::zChanged, manager, [manager, item] { manager->itemZChanged(item); });
}

QQuickItem *EngineWrapper::castItem(QObject *object)
{
    return static_cast<QQuickItem *>(object);
}

bool EngineWrapper::inherits(const char *className, QObject *object)
{
    return object && object->inherits(className);
}

bool EngineWrapper::existsChildInheritingClassnameList(const QStringList &names, QObject *object)
{
    for (const QString &name : names) {
        if (object->inherits(name.toLatin1().constData()))
            return true;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return false;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (existsChildInheritingClassnameList(names, child))
            return true;
    }
    return false;
}

qreal EngineWrapper::getSceneContentScaleFactorForItem(QQuickItem *item)
{
    bool invertible = false;
    const QTransform toScene = item->itemTransform(nullptr, &invertible);
    if (toScene.m22() > 0)
        return toScene.m22();
    // Turned by a quarter the scale shows in m12; upside down m22 holds it negated.
    if (toScene.m12() != 0)
        return qAbs(toScene.m12());
    return qAbs(toScene.m22());
}

QString EngineWrapper::getPlatformUrlString(const QUrl &url)
{
    // A picture in the resource tree (the module's own skins, a game compiled into resources) is opened where
    // it is; only a resource name that is not there falls back to its bare file name.
    const QString path = KelvoFileUtils::stripSchemeFromUrl(url);
    if (path.startsWith(QLatin1String(":/")) && QFileInfo::exists(path))
        return path;
    return KelvoFileUtils::getFilenameWithoutSchemeAndResourcePath(url);
}

namespace {

QPoint mousePositionFor(const engine::Touch &touch)
{
    const QPointF location = touch.locationInView();
    return QPoint(qRound(location.x()), qRound(location.y()));
}

} // namespace

void EngineWrapper::touchesBegan(const engine::TouchSet &touches)
{
    QList<InputEventSender::TouchPoint> points;
    for (const engine::TouchPtr &touch : std::as_const(activeTouches))
        points << input->touchPoint(touch->id(), touch->locationInView(), QEventPoint::State::Stationary, 1);
    engine::TouchPtr mouseTouch;
    for (const engine::TouchPtr &touch : touches) {
        points << input->touchPoint(touch->id(), touch->locationInView(), QEventPoint::State::Pressed, 1);
        // Only the first finger of a gesture, one that starts with no finger down, drives the mouse.
        if (activeTouches.isEmpty()) {
            mouseTouch = touch;
            mouseTouchId = touch->id();
        }
        activeTouches.append(touch);
    }
    input->sendTouchEvent(points);
    if (mouseTouch)
        sendMousePressForTouch(*mouseTouch);
}

void EngineWrapper::sendMousePressForTouch(const engine::Touch &touch)
{
    const qint64 sinceRelease = QDateTime::currentMSecsSinceEpoch() - lastMouseReleaseTime;
    const bool doubleClick = sinceRelease < QGuiApplication::styleHints()->mouseDoubleClickInterval()
                             && lastMouseEventType != QEvent::MouseButtonDblClick;
    lastMouseEventType = doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    // Qt Quick takes a double click as an addition to a press, as window systems deliver it; on its
    // own it would press nothing, and the tap would not click.
    const QPoint position = mousePositionFor(touch);
    input->sendMouseEvent(QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    if (doubleClick)
        input->sendMouseEvent(QEvent::MouseButtonDblClick, position, Qt::LeftButton, Qt::LeftButton);
}

void EngineWrapper::touchesMoved(const engine::TouchSet &touches)
{
    QList<InputEventSender::TouchPoint> points;
    engine::TouchPtr mouseTouch;
    for (const engine::TouchPtr &touch : std::as_const(activeTouches)) {
        const bool moved = touches.contains(touch);
        points << input->touchPoint(touch->id(), touch->locationInView(),
                                    moved ? QEventPoint::State::Updated : QEventPoint::State::Stationary, 1);
        if (moved && touch->id() == mouseTouchId)
            mouseTouch = touch;
    }
    input->sendTouchEvent(points);
    if (mouseTouch)
        input->sendMouseEvent(QEvent::MouseMove, mousePositionFor(*mouseTouch), Qt::NoButton, Qt::LeftButton);
}

void EngineWrapper::touchesEnded(const engine::TouchSet &touches)
{
    QList<InputEventSender::TouchPoint> points;
    engine::TouchPtr mouseTouch;
    for (const engine::TouchPtr &touch : std::as_const(activeTouches)) {
        const bool ended = touches.contains(touch);
        points << input->touchPoint(touch->id(), touch->locationInView(),
                                    ended ? QEventPoint::State::Released : QEventPoint::State::Stationary,
                                    ended ? 0 : 1);
        if (ended && touch->id() == mouseTouchId)
            mouseTouch = touch;
    }
    activeTouches.removeIf([&touches](const engine::TouchPtr &touch) { return touches.contains(touch); });
    if (activeTouches.isEmpty())
        mouseTouchId = 0;
    input->sendTouchEvent(points);
    if (mouseTouch) {
        input->sendMouseEvent(QEvent::MouseButtonRelease, mousePositionFor(*mouseTouch), Qt::LeftButton,
                              Qt::NoButton);
        lastMouseReleaseTime = QDateTime::currentMSecsSinceEpoch();
    }
}

void EngineWrapper::keyBackClicked()
{
    input->sendKeyEvent(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
}

void EngineWrapper::keyMenuClicked()
{
    input->sendKeyEvent(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
}

void EngineWrapper::keyPressed(int key, int modifiers, const QString &text, bool autoRepeat)
{
    input->sendKeyEvent(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text, autoRepeat);
}

void EngineWrapper::keyReleased(int key, int modifiers, const QString &text, bool autoRepeat)
{
    input->sendKeyEvent(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text, autoRepeat);
}
