/*
 * Loads small QML documents and checks how items that report their own changes, or bring their own
 * engine node, end up in the engine's node tree. A typical test mirrors a document, finds items
 * and nodes by objectName, changes an item, runs a frame and compares a text description of the
 * node. Geometry changes wait in the wrapper's modifiedItemsQueue until frame() applies them, so a
 * test that reads the queue has to empty it first. Engine items take a further step: they join the
 * tree when events are processed. The scene position tests need just the loaded items, no nodes.
 */
#include "BridgeFixture.h"

#include "bridge/ChildrenInitialisationObserver.h"
#include "bridge/EngineNodeItem.h"
#include "bridge/EntityDeclarative.h"
#include "bridge/ScenePositionObserver.h"
#include "bridge/VisualItemPropertyObserver.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml>

namespace {

// Draws through an in-between node, as items with a frame or a clip do.
class FramedEngineItem : public EngineNodeItem
{
    Q_OBJECT
public:
    using EngineNodeItem::EngineNodeItem;
    engine::NodePtr frame = engine::Node::create();

protected:
    // The node passed here becomes the link between item and parent: it is added to the parent
    // item's node, and the item's own node goes inside it.
    void setup() override { createBaseNodeAndAddToParent(frame); }
};

const QByteArray kelvoImport("import Kelvo 1.0\n");

// Clockwise degrees, as nodes turn; the engine's y points up.
qreal worldRotationOf(const engine::Node &node)
{
    // For a pure rotation m11 holds the cosine and m12 the sine, so atan2 gives the
    // counter-clockwise angle and the minus sign makes it clockwise. A node turned by 30 has m11 =
    // 0.87 and m12 = -0.5; atan2 gives -30 and the result is 30. A uniform positive scale cancels
    // out.
    const QTransform world = node.nodeToWorldTransform();
    return -qRadiansToDegrees(std::atan2(world.m12(), world.m11()));
}

} // namespace

class TestBridgeObservers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void observerForwardsItsOwnChanges_data();
    void observerForwardsItsOwnChanges();
    void forwardingResumesWithTheNextChange();
    void observerWithoutWrapperForwardsNothing();
    void ignoreParentRotation_data();
    void ignoreParentRotation();
    void ignoreParentRotationWithoutParentNodeWarns();
    void entityPosMovesTheItem();

    void engineItemJoinsTheTreeOnTheFirstFrame_data();
    void engineItemJoinsTheTreeOnTheFirstFrame();
    void engineItemHasItsChildrenMirroredBelowItsNode();
    void engineItemUnderUnmirroredParentGoesToTheRootLayer();
    void engineItemThroughIntermediateNode();
    void engineItemVertexZ();
    void engineItemFollowsItsVisibility();
    void destroyedEngineItemLeavesTheTree();
    void engineItemOutlivingItsWrapper();
    void engineItemWithoutContextObjectsWarns();

    void scenePositionFollowsAncestors_data();
    void scenePositionFollowsAncestors();
    void scenePositionFollowsNewAncestorsAfterReparenting();
};

void TestBridgeObservers::initTestCase()
{
    // The graphics API has to be chosen before the first QQuickWindow exists, thus ahead of any
    // fixture.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qmlRegisterType<VisualItemPropertyObserver>("Kelvo", 1, 0, "VisualItemPropertyObserver");
    qmlRegisterType<EntityDeclarative>("Kelvo", 1, 0, "EntityDeclarative");
    qmlRegisterType<ScenePositionObserver>("Kelvo", 1, 0, "ScenePositionObserver");
    qmlRegisterType<ChildrenInitialisationObserver>("Kelvo", 1, 0, "ChildrenInitialisationObserver");
    qmlRegisterType<EngineNodeItem>("Kelvo", 1, 0, "EngineItem");
    qmlRegisterType<FramedEngineItem>("Kelvo", 1, 0, "FramedEngineItem");
}

namespace {

// A fixture whose documents find the wrapper, as a started game's do.
struct ObserverFixture : BridgeFixture
{
    // The base class comes first, since view and wrapper belong to it, and the property has to be
    // set before a document loads, because items look the wrapper up through their context. The
    // fixture keeps ownership of the wrapper.
    explicit ObserverFixture(bool publishContext = true)
        : BridgeFixture(publishContext)
    {
        view.rootContext()->setContextProperty(QStringLiteral("engineWrapper"), wrapper.get());
    }
    // Two frames: the second forgets what the first applied.
    void settle()
    {
        frame();
        frame();
    }
    int queuedFlags(const QString &objectName) const
    {
        // value() returns a default entry for an item that is not queued, without adding one, so 0
        // stands for no reported change.
        return wrapper->modifiedItemsQueue().value(item(objectName)).flags;
    }
};

} // namespace

void TestBridgeObservers::observerForwardsItsOwnChanges_data()
{
    QTest::addColumn<bool>("observing");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("node");

    const int position = ModificationData::PositionChanged;
    const int rotation = ModificationData::RotationChanged;
    QTest::newRow("x") << true << QByteArray("x") << QVariant(30) << position << "node(30,-20)";
    // This row starts turned by 90 degrees. Growing to 10 x 40 moves the centre to (15,40); the
    // corner at (-5,-20) from it turns to (20,-5), which is (35,35) in the parent and, with y
    // negated, (35,-35) for the node.
    QTest::newRow("height turns about the centre") << true << QByteArray("height") << QVariant(40) << position
                                                   << "node(35,-35) r=90";
    // The centre is (15,25), so half a turn takes the corner from (10,20) to (20,30). The new
    // position arrives although the rotation flag alone is queued.
    QTest::newRow("rotation") << true << QByteArray("rotation") << QVariant(180) << rotation << "node(20,-30) r=180";
    QTest::newRow("scale: applied at once, position queued")
        << true << QByteArray("scale") << QVariant(2) << position << "node(5,-15) s=2/2";
    QTest::newRow("x, not observing") << false << QByteArray("x") << QVariant(30) << 0 << "node(10,-20)";
    QTest::newRow("rotation, not observing") << false << QByteArray("rotation") << QVariant(180) << 0
                                             << "node(10,-20)";
}

void TestBridgeObservers::observerForwardsItsOwnChanges()
{
    QFETCH(bool, observing);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, queued);
    QFETCH(QString, node);

    // Just the height row starts turned: without rotation, growing downwards would leave the
    // corner, and so the node, where it is.
    ObserverFixture fixture;
    // Items turn and scale about their centre, which moves the node's corner.
    fixture.mirror(kelvoImport + "Item { VisualItemPropertyObserver { objectName: \"o\"; x: 10; y: 20\n"
                                 "  width: 10; height: 10; transform: Scale { id: s }\n"
                                 "  rotation: " + QByteArray(property == "height" ? "90" : "0") + " } }");
    auto *observer = qobject_cast<VisualItemPropertyObserver *>(fixture.item(QStringLiteral("o")));
    QVERIFY(observer);
    fixture.settle();
    // Switched after settling, so the node already has its initial geometry and a row with
    // observing off can expect exactly that.
    observer->setObservingEnabled(observing);
    const QString before = BridgeFixture::describe(*fixture.nodeOf(QStringLiteral("o")));

    observer->setProperty(property, value);
    // Exactly the observer's own report: the node managers make no connection of their own for it.
    QCOMPARE(fixture.queuedFlags(QStringLiteral("o")), queued);
    fixture.frame();
    QCOMPARE(BridgeFixture::describe(*fixture.nodeOf(QStringLiteral("o"))), node);
    if (!observing && property != "scale")
        QCOMPARE(BridgeFixture::describe(*fixture.nodeOf(QStringLiteral("o"))), before);
}

// Changes made while observing is off are not queued, yet a later report makes the node take over
// the item's present state, not just the latest difference. With x 5 and xScale 3 set unobserved,
// then y 7 and yScale 2 observed, the node ends at (5,-7) with scale 3/2.
void TestBridgeObservers::forwardingResumesWithTheNextChange()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { VisualItemPropertyObserver { objectName: \"o\"\n"
                                 "  transform: Scale { objectName: \"s\" } } }");
    auto *observer = qobject_cast<VisualItemPropertyObserver *>(fixture.item(QStringLiteral("o")));
    QObject *scale = fixture.root->findChild<QObject *>(QStringLiteral("s"));
    QVERIFY(scale);
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("o"));
    fixture.settle();

    observer->setObservingEnabled(false);
    observer->setX(5);
    scale->setProperty("xScale", 3);
    fixture.frame();
    QCOMPARE(BridgeFixture::describe(*node), QStringLiteral("node(0,0)"));

    observer->setObservingEnabled(true);
    QCOMPARE(fixture.queuedFlags(QStringLiteral("o")), 0); // nothing was stored up
    observer->setY(7);
    scale->setProperty("yScale", 2);
    fixture.frame();
    QCOMPARE(BridgeFixture::describe(*node), QStringLiteral("node(5,-7) s=3/2"));
}

void TestBridgeObservers::observerWithoutWrapperForwardsNothing()
{
    BridgeFixture fixture; // no "engineWrapper" for the document
    fixture.mirror(kelvoImport + "Item { VisualItemPropertyObserver { objectName: \"o\" } }");
    auto *observer = qobject_cast<VisualItemPropertyObserver *>(fixture.item(QStringLiteral("o")));
    // The lookup in the document's context finds nothing, although the fixture does own a wrapper,
    // whose queue must stay empty below.
    QVERIFY(!observer->engineWrapper());
    observer->setX(5);
    observer->setRotation(10);
    QVERIFY(fixture.wrapper->modifiedItemsQueue().isEmpty());
}

// Covers two ways to keep the item upright: with a wrapper the node cancels the parent's rotation,
// without one the item turns itself the other way. Both are tried with the property set in the
// document and set after completion.
void TestBridgeObservers::ignoreParentRotation_data()
{
    QTest::addColumn<bool>("withWrapper");
    QTest::addColumn<bool>("declared"); // in the document, or set after completion
    QTest::newRow("engine draws, declared") << true << true;
    QTest::newRow("engine draws, set later") << true << false;
    QTest::newRow("Qt Quick draws, declared") << false << true;
    QTest::newRow("Qt Quick draws, set later") << false << false;
}

void TestBridgeObservers::ignoreParentRotation()
{
    QFETCH(bool, withWrapper);
    QFETCH(bool, declared);

    std::unique_ptr<BridgeFixture> fixture = withWrapper ? std::make_unique<ObserverFixture>()
                                                         : std::make_unique<BridgeFixture>();
    fixture->mirror(kelvoImport + "Item { Item { objectName: \"parent\"; x: 100; y: 100; rotation: 30\n"
                                  "  VisualItemPropertyObserver { objectName: \"o\"; x: 20\n"
                                  "    ignoreParentRotation: " + QByteArray(declared ? "true" : "false") + " } }\n"
                                  "  Item { objectName: \"other\"; rotation: 10 } }");
    auto *observer = qobject_cast<VisualItemPropertyObserver *>(fixture->item(QStringLiteral("o")));
    QQuickItem *parent = fixture->item(QStringLiteral("parent"));
    QSignalSpy changes(observer, &VisualItemPropertyObserver::ignoreParentRotationChanged);
    if (!declared)
        observer->setIgnoreParentRotation(true);
    // The spy is connected once the document is complete, so it cannot see a declared value being
    // set.
    QCOMPARE(changes.count(), declared ? 0 : 1);

    if (withWrapper) {
        // The item keeps its own rotation; its node cancels the parent's while following its position.
        const engine::NodePtr node = fixture->nodeOf(QStringLiteral("o"));
        QCOMPARE(observer->rotation(), 0.0);
        QCOMPARE(node->rotationCancelledAncestor(), fixture->nodeOf(QStringLiteral("parent")).get());
        QCOMPARE(qRound(worldRotationOf(*node)), 0);
        // The parent has no size and turns about its own position (100,100). 20 * cos 30 = 17.3
        // and 20 * sin 30 = 10 give (117,110) from the top left, thus (117,210) in world space.
        const QPointF corner = node->convertToWorldSpace(QPointF(0, 0));
        // 20 along the parent's turned x axis, y up from the bottom of the 320 high window.
        QCOMPARE(QPoint(qRound(corner.x()), qRound(corner.y())), QPoint(117, 320 - 110));
        observer->setIgnoreParentRotation(false);
        QVERIFY(!node->rotationCancelledAncestor());
        QCOMPARE(qRound(worldRotationOf(*node)), 30);
    } else {
        QCOMPARE(observer->rotation(), -30.0);
        parent->setRotation(45);
        QCOMPARE(observer->rotation(), -45.0);
        QQuickItem *otherParent = fixture->item(QStringLiteral("other"));
        // The item has to let go of its old parent as well as follow the new one. From here the
        // first parent's 50 degrees must not count, while the second's 10 and then 20 give -10 and
        // -20.
        observer->setParentItem(otherParent);
        QCOMPARE(observer->rotation(), -10.0);
        parent->setRotation(50);
        otherParent->setRotation(20);
        QCOMPARE(observer->rotation(), -20.0);
        // Switching off ends the following but does not restore an earlier rotation, so -20 stays
        // when the parent turns to 25.
        observer->setIgnoreParentRotation(false);
        otherParent->setRotation(25);
        QCOMPARE(observer->rotation(), -20.0);
    }
}

void TestBridgeObservers::ignoreParentRotationWithoutParentNodeWarns()
{
    ObserverFixture fixture;
    // The document's root has no parent item, so there is no parent node to cancel.
    fixture.load(kelvoImport + "VisualItemPropertyObserver { objectName: \"o\"; ignoreParentRotation: true\n"
                               "  VisualItemPropertyObserver { objectName: \"child\" } }");
    // Expected messages must be registered before the call that writes them, which is why the
    // document is loaded first and mirrored by hand below. The test also fails if the warning does
    // not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^WARNING: VisualItemPropertyObserver: no parent of "
                                                           "ignoreParentNode found or!\\? a parent must exist!\\? ")));
    fixture.wrapper->createEngineTreeFromQmlTree(fixture.root.get());
    QVERIFY(fixture.nodeOf(QStringLiteral("o")));
    // A child that does not ask to ignore its parent's rotation needs no parent node and is not reported.
    QVERIFY(!fixture.nodeOf(QStringLiteral("child"))->rotationCancelledAncestor());
}

// Writing pos changes the item's position at once, while the node follows at the next frame with y
// negated: (3,4) becomes (3,-4).
void TestBridgeObservers::entityPosMovesTheItem()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { EntityDeclarative { objectName: \"e\" } }");
    auto *entity = qobject_cast<EntityDeclarative *>(fixture.item(QStringLiteral("e")));
    QSignalSpy posChanges(entity, &EntityDeclarative::posChanged);
    entity->setProperty("pos", QPointF(3, 4));
    QCOMPARE(entity->position(), QPointF(3, 4));
    QVERIFY(posChanges.count() > 0);
    fixture.frame();
    QCOMPARE(BridgeFixture::describe(*fixture.nodeOf(QStringLiteral("e"))), QStringLiteral("node(3,-4)"));
}

void TestBridgeObservers::engineItemJoinsTheTreeOnTheFirstFrame_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("tree");
    // Scaling from the top-left corner leaves the position at (5,-6). The z of 2.5 appears as 2 in
    // the description.
    QTest::newRow("geometry, z and scale")
        << QByteArray("EngineItem { objectName: \"e\"; x: 5; y: 6; z: 2.5; scale: 2; transformOrigin: Item.TopLeft }")
        << "node(0,0) {base(5,-6) s=2/2 z=2}";
    QTest::newRow("rotation transforms count") << QByteArray(
        "EngineItem { objectName: \"e\"; rotation: 10; transform: Rotation { angle: 20 } }")
                                               << "node(0,0) {base(0,0) r=30}";
    QTest::newRow("hidden") << QByteArray("EngineItem { objectName: \"e\"; visible: false }")
                            << "node(0,0) {base(0,0) hidden}";
}

// An engine item arrives in two stages: completion makes its node and records it with the wrapper,
// and processing events then adds the node to the parent's. The checks before processEvents() pin
// down the state in between.
void TestBridgeObservers::engineItemJoinsTheTreeOnTheFirstFrame()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, tree);
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item {\n" + item + "\n}");
    auto *engineItem = qobject_cast<EngineNodeItem *>(fixture.item(QStringLiteral("e")));
    QVERIFY(engineItem);
    // Made and recorded at completion, but not yet in the tree.
    QVERIFY(engineItem->getEngineNode());
    QCOMPARE(fixture.nodeOf(QStringLiteral("e")), engineItem->getEngineNode());
    QVERIFY(!engineItem->getEngineNode()->parent());
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0)"));

    QCoreApplication::processEvents(); // the first frame's events
    QCOMPARE(fixture.describeRootLayer(), tree);
}

void TestBridgeObservers::engineItemHasItsChildrenMirroredBelowItsNode()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { EngineItem { objectName: \"e\"; x: 1\n"
                                 "  Rectangle { x: 2; width: 3; height: 3 } } }");
    QCoreApplication::processEvents();
    // Positions stay relative to the parent's node: the rectangle's base node is at 2, not 3, and
    // holds the coloured node.
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(1,0) {base(2,0) {color(0,0)}}}"));
}

// An item whose parent has no node is added to the root layer directly, with a warning. Its x of 4
// applies there, and the parent does not gain a node by it.
void TestBridgeObservers::engineItemUnderUnmirroredParentGoesToTheRootLayer()
{
    ObserverFixture fixture;
    // Loaded, never mirrored: the parent item has no node when the item sets itself up.
    fixture.load(kelvoImport + "Item { objectName: \"parent\"; EngineItem { objectName: \"e\"; x: 4 } }");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^WARNING: no parentNode was found for this object, although "
                                                           "the QML parent exists: EngineNodeItem.* - this is probably an "
                                                           "issue that the paren item is not supported by engine yet!")));
    QCoreApplication::processEvents();
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("base(4,0)"));
    QVERIFY(!fixture.nodeOf(QStringLiteral("parent")));
}

// z decides the order among siblings, so the node that is the sibling has to carry it. The frame
// gets -3 and comes before the rectangle with z 1, although the document declares it second; the
// position (5,0) stays with the item's node inside.
void TestBridgeObservers::engineItemThroughIntermediateNode()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { x: 1\n"
                                 "  Rectangle { z: 1; width: 1; height: 1 }\n"
                                 "  FramedEngineItem { objectName: \"e\"; x: 5; z: -3 } }");
    auto *framed = static_cast<FramedEngineItem *>(fixture.item(QStringLiteral("e")));
    QCoreApplication::processEvents();
    // The in-between node takes the item's z among the parent's children; the item's node sits in it.
    QCOMPARE(fixture.describeRootLayer(),
             QStringLiteral("node(1,0) {base(0,0) z=-3 {base(5,0) z=-3}; base(0,0) z=1 {color(0,0)}}"));
    QCOMPARE(framed->getEngineNode()->parent(), framed->frame.get());
}

// The document adds vertexZ itself, and the item picks it up during its deferred setup, hence the
// message registered just before processEvents(). 60 is above the recommended 20, which is
// reported, yet the node gets it unclamped.
void TestBridgeObservers::engineItemVertexZ()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { EngineItem { objectName: \"e\"; property real vertexZ: 60 } }");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "^WARNING: EngineNodeItem: setting the vertexZ property to a too high value can lead to "
                             "undesired effects, like position changes!!! thus choose vertexZ between -20 to \\+20! "
                             "used vertexZ: 60 for item: EngineNodeItem")));
    QCoreApplication::processEvents();
    QCOMPARE(fixture.nodeOf(QStringLiteral("e"))->vertexZ(), 60.0f);
}

void TestBridgeObservers::engineItemFollowsItsVisibility()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { objectName: \"parent\"; EngineItem { objectName: \"e\" } }");
    QCoreApplication::processEvents();
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("e"));
    // There is no frame() between change and check: visibility reaches the node without waiting
    // for the queue to be applied.
    fixture.item(QStringLiteral("e"))->setVisible(false);
    QVERIFY(!node->isVisible());
    fixture.item(QStringLiteral("e"))->setVisible(true);
    QVERIFY(node->isVisible());
}

void TestBridgeObservers::destroyedEngineItemLeavesTheTree()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { objectName: \"parent\"; EngineItem { objectName: \"e\" } }");
    QCoreApplication::processEvents();
    QQuickItem *item = fixture.item(QStringLiteral("e"));
    const engine::NodePtr parentNode = fixture.nodeOf(QStringLiteral("parent"));
    QCOMPARE(parentNode->childCount(), 1);
    // Empties the queue first, so the entry checked below can only stem from setX().
    fixture.frame();
    item->setX(3); // leaves an entry in the change queue
    QVERIFY(fixture.wrapper->modifiedItemsQueue().contains(item));

    // The pattern matches any non-empty text: from here on a warning fails the test, be it from
    // the deletion or from the frame after it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    delete item;
    QCOMPARE(parentNode->childCount(), 0);
    // item dangles now. The test uses just its address, to show that nothing is recorded under it
    // any more.
    QVERIFY(!fixture.wrapper->getNodeFromObject(item));
    QVERIFY(!fixture.wrapper->modifiedItemsQueue().contains(item));
    fixture.frame();
}

void TestBridgeObservers::engineItemOutlivingItsWrapper()
{
    ObserverFixture fixture;
    fixture.mirror(kelvoImport + "Item { objectName: \"parent\"; EngineItem { objectName: \"e\" } }");
    QCoreApplication::processEvents();
    auto *item = qobject_cast<EngineNodeItem *>(fixture.item(QStringLiteral("e")));
    // Shared ownership keeps this node alive after the wrapper is gone, so its children can still
    // be counted.
    const engine::NodePtr parentNode = fixture.nodeOf(QStringLiteral("parent"));
    fixture.wrapper.reset();
    // The item must not hold on to a destroyed wrapper: its destructor runs without one and still
    // has to take the node out of the tree.
    QVERIFY(!item->engineWrapper());
    delete item;
    QCOMPARE(parentNode->childCount(), 0);
}

// The messages come at two moments: those about context properties while the document loads, the
// one about the scene when the deferred setup runs. They are registered ahead of the moment they
// belong to.
void TestBridgeObservers::engineItemWithoutContextObjectsWarns()
{
    BridgeFixture fixture(false);
    QTest::ignoreMessage(QtWarningMsg, "[EngineNodeItem] WARNING: System Context Property was not found!");
    QTest::ignoreMessage(QtWarningMsg, "[EngineNodeItem] WARNING: GameWindowItem Context Property was not found!");
    fixture.load(kelvoImport + "EngineItem { }");
    // Without a wrapper the node goes straight to nowhere: there is no root layer to take it either.
    QTest::ignoreMessage(QtCriticalMsg,
                         "ERROR: AbstractEngineNodeManager: m_engineScene was not initialized before, programmer error!");
    QCoreApplication::processEvents();
}

// Emissions count moves of the observer's origin in the scene, not changes of ancestors as such.
// An ancestor's size matters through its centre, about which it turns and scales, and so has no
// effect while it does neither.
void TestBridgeObservers::scenePositionFollowsAncestors_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("emissions");
    QTest::newRow("own x") << "observer" << QByteArray("x") << QVariant(3) << 1;
    QTest::newRow("grandparent y") << "grandparent" << QByteArray("y") << QVariant(3) << 1;
    QTest::newRow("parent turns about its centre") << "parent" << QByteArray("rotation") << QVariant(90) << 1;
    QTest::newRow("parent scales about its centre") << "parent" << QByteArray("scale") << QVariant(2) << 1;
    // At 40 x 40 and 90 degrees the parent's origin lies at (40,0). With a width of 60 the centre
    // moves to (30,20) and the origin to (50,-10), taking the observer along.
    QTest::newRow("parent grows while turned") << "turned" << QByteArray("width") << QVariant(60) << 1;
    QTest::newRow("parent grows to the right: no move") << "parent" << QByteArray("width") << QVariant(60) << 0;
    QTest::newRow("own size: no move") << "observer" << QByteArray("width") << QVariant(60) << 0;
}

void TestBridgeObservers::scenePositionFollowsAncestors()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, emissions);
    BridgeFixture fixture;
    fixture.load(kelvoImport + "Item { objectName: \"grandparent\"\n"
                               "  Item { objectName: \"parent\"; x: 10; width: 40; height: 40\n"
                               "    ScenePositionObserver { objectName: \"observer\" } }\n"
                               "  Item { objectName: \"turned\"; width: 40; height: 40; rotation: 90\n"
                               "    ScenePositionObserver { objectName: \"observer2\" } } }");
    const QString observerName = target == QLatin1String("turned") ? QStringLiteral("observer2")
                                                                      : QStringLiteral("observer");
    QSignalSpy spy(fixture.item(observerName), SIGNAL(scenePositionChanged()));
    fixture.item(target)->setProperty(property, value);
    QCOMPARE(spy.count(), emissions);
}

// The observer has to follow the chain of ancestors as it is now. After a move to another parent
// the old chain must no longer count and the new one must, or the totals below would come out too
// high or too low.
void TestBridgeObservers::scenePositionFollowsNewAncestorsAfterReparenting()
{
    BridgeFixture fixture;
    fixture.load(kelvoImport + "Item { Item { objectName: \"a\"; ScenePositionObserver { objectName: \"o\" } }\n"
                               "  Item { objectName: \"b\"; x: 50; Item { objectName: \"inner\" } } }");
    QQuickItem *observer = fixture.item(QStringLiteral("o"));
    QSignalSpy spy(observer, SIGNAL(scenePositionChanged()));

    observer->setParentItem(fixture.item(QStringLiteral("inner")));
    QCOMPARE(spy.count(), 1); // now 50 further right
    fixture.item(QStringLiteral("a"))->setX(5);
    QCOMPARE(spy.count(), 1);
    fixture.item(QStringLiteral("b"))->setX(60);
    QCOMPARE(spy.count(), 2);

    // An ancestor's own move to a new parent counts as well.
    fixture.item(QStringLiteral("inner"))->setParentItem(fixture.item(QStringLiteral("a")));
    // Moving inner below a takes the observer from 60 back to 5.
    QCOMPARE(spy.count(), 3);
    fixture.item(QStringLiteral("b"))->setX(70);
    QCOMPARE(spy.count(), 3);
    fixture.item(QStringLiteral("a"))->setX(6);
    QCOMPARE(spy.count(), 4);
}

QTEST_MAIN(TestBridgeObservers)
#include "tst_bridge_observers.moc"
