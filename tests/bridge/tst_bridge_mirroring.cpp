/*
 * Runs a QML scene through EngineWrapper and checks the engine node tree that results, both right
 * after mirroring and after later item changes. A typical test builds a BridgeFixture, mirrors a
 * QML string, changes items found by objectName, calls frame() and then compares nodes with the
 * items. Changes to an item wait in the wrapper's modifiedItemsQueue until a frame applies them,
 * so what is asserted before and after frame() differs on purpose. QML's y axis points down and
 * the engine's points up, so expected node y values are the negated item values. Expected warnings
 * have to be announced before the call that logs them.
 */
#include "BridgeFixture.h"

#include "engine/Director.h"
#include "frame/ISchedulable.h"
#include "frame/KelvoScheduler.h"

#include <QQuickWindow>
#include <QTest>

namespace {

// Counts how often the scheduler calls it and ignores the time step, so a test can tell a skipped
// frame from a delivered one.
class CountingSchedulable : public ISchedulable
{
public:
    void scheduledUpdate(float) override { ++updates; }
    int updates = 0;
};

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with the one of the same
// name plus _data, running it once per row. A renamed test therefore needs its _data function
// renamed with it.
class TestBridgeMirroring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The graphics API has to be chosen before the first Quick window is created, and initTestCase
    // runs ahead of the test functions. The software backend lets the tests run without a GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void mirrorsDocumentIntoNodeTree_data();
    void mirrorsDocumentIntoNodeTree();
    void rootLayerSitsAtTopEdgeOfWindow();
    void vertexZ_data();
    void vertexZ();
    void mirroringTwiceKeepsOneNodeAndPicksUpNewChildren();
    void treeBuildingWaitsForWindowSize();
    void itemWithoutMirroredParentGoesToRootLayer();

    void movesWithinOneFrameCostOneUpdateAtFinalPosition();
    void queueEntryStaysOneFrameAfterPositionIsApplied();
    void queueKeepsOneEntryPerItemAsOthersLeaveOrGo();
    void scaleOnlyEntryLeavesPositionAndRotationAlone();
    void rotationChangeTurnsNodeAboutTopLeftCorner();
    void turnedAndScaledItemSitsWhereQtQuickDrawsIt_data();
    void turnedAndScaledItemSitsWhereQtQuickDrawsIt();
    void queuedMoveFollowsLaterChangesOfTheSameFrame_data();
    void queuedMoveFollowsLaterChangesOfTheSameFrame();
    void pausedGameStillAppliesQueueButSkipsScheduler();
    void missingSystemIsReported();
    void missingGameWindowIsReportedEveryFrameThenFrameRateIsWritten();
    void immediateUpdateRefreshesWholeSubtree();
    void immediateUpdateOfUnmirroredItemWarns();

    void destroyingItemRemovesItsNode();
    void destroyingParentRemovesChildNodesQuietly();

    void reshapeAsksGameWindowOnceStarted();
    void lifecycleSignals();
    void sceneContentScaleFactor_data();
    void sceneContentScaleFactor();
};

// The expected strings use the notation of describeRootLayer(): node kind, position in
// parentheses, then r, z, s or hidden where they differ from the default, and children in braces
// separated by semicolons. A Rectangle shows up as a base node with a color child at its origin.
void TestBridgeMirroring::mirrorsDocumentIntoNodeTree_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("tree");

    QTest::newRow("nested rectangles, y negated")
        << QByteArray("Rectangle { x: 10; y: 20; width: 100; height: 50\n"
                      "  Rectangle { x: 5; y: 7; width: 4; height: 3 } }")
        << "base(10,-20) {color(0,0); base(5,-7) {color(0,0)}}";
    // An item that draws nothing still needs a node when something below it is drawn, because
    // child positions are relative to the parent node. The nested empty items therefore keep their
    // place in the chain.
    QTest::newRow("plain item leading to a rectangle gets a plain node")
        << QByteArray("Item { x: 3; y: 4\n Item { Item { Rectangle { width: 1; height: 1 } } } }")
        << "node(3,-4) {node(0,0) {node(0,0) {base(0,0) {color(0,0)}}}}";
    QTest::newRow("subtree with only a mouse area gets no node")
        << QByteArray("Item { Item { MouseArea { width: 10; height: 10 } }\n"
                      "  Rectangle { width: 1; height: 1 } }")
        << "node(0,0) {base(0,0) {color(0,0)}}";
    QTest::newRow("document without anything drawn")
        << QByteArray("Item { MouseArea { width: 10; height: 10 } }") << "";
    // The centre is (50,25) and the corner lies (-50,-25) from it. A quarter turn clockwise makes
    // that offset (25,-50), so the corner lands at (75,-25) in QML and (75,25) once y is negated.
    QTest::newRow("rotation about the centre moves the top-left corner")
        << QByteArray("Rectangle { width: 100; height: 50; rotation: 90 }")
        << "base(75,25) r=90 {color(0,0)}";
    // 2.7 becomes 2 and -1.5 becomes -1, not -2. The children are listed by the resulting z, so
    // the order is the second, third and first rectangle of the document.
    QTest::newRow("z truncated towards zero, children ordered by it")
        << QByteArray("Item { Rectangle { z: 2.7; x: 1 } Rectangle { z: -1.5; x: 2 } Rectangle { x: 3 } }")
        << "node(0,0) {base(2,0) z=-1 {color(0,0)}; base(3,0) {color(0,0)}; base(1,0) z=2 {color(0,0)}}";
    // The angles about z add up to 10 + 20 = 30, and the 45 degrees about y leave no trace. The
    // TopLeft origin keeps the corner at (0,0), so just the angle is under test.
    QTest::newRow("rotation transform about z adds, about y is ignored")
        << QByteArray("Rectangle { rotation: 10; transformOrigin: Item.TopLeft\n"
                      "  transform: [ Rotation { angle: 20 }, Rotation { angle: 45; axis { x: 0; y: 1; z: 0 } } ] }")
        << "base(0,0) r=30 {color(0,0)}";
    // The item scale applies to both axes before the transform: x is 2 * 0.5 = 1 and y is 2 * 3 =
    // 6, written as s=1/6.
    QTest::newRow("scale transforms multiply the item scale")
        << QByteArray("Rectangle { scale: 2; transformOrigin: Item.TopLeft\n"
                      "  transform: [ Scale { xScale: 0.5; yScale: 3 } ] }")
        << "base(0,0) s=1/6 {color(0,0)}";
    QTest::newRow("hidden item mirrored hidden, children too")
        << QByteArray("Item { visible: false; Rectangle { } }") << "node(0,0) hidden {base(0,0) hidden {color(0,0)}}";
    QTest::newRow("text gets a base node and a label")
        << QByteArray("Text { x: 4; y: 6; text: \"hi\" }") << "base(4,-6) {label(0,0)}";
    // The base node carries the scroll offset: x is 10 - 100 = -90, and y is 20 - 30 = -10,
    // negated to 10. The child keeps its own content coordinates (5,-6), so scrolling has to move
    // just the base node.
    QTest::newRow("flickable children hang below the base node in content coordinates")
        << QByteArray("Flickable { x: 10; y: 20; width: 50; height: 50; contentX: 100; contentY: 30\n"
                      "  contentWidth: 500; contentHeight: 500\n"
                      "  Rectangle { x: 5; y: 6; width: 1; height: 1 } }")
        << "clip(0,0) {base(-90,10) {base(5,-6) {color(0,0)}}}";
}

void TestBridgeMirroring::mirrorsDocumentIntoNodeTree()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, tree);
    BridgeFixture fixture;
    QVERIFY(fixture.mirror(qml));
    QCOMPARE(fixture.describeRootLayer(), tree);
}

// With the layer at y = 600 in a window 600 high, a node placed at minus its QML y ends up that
// far below the top edge: an item at y 20 sits at 580 in the engine's upward axis.
void TestBridgeMirroring::rootLayerSitsAtTopEdgeOfWindow()
{
    BridgeFixture fixture;
    engine::Director::instance().reshape(QSizeF(800, 600));
    fixture.wrapper->windowSizeChanged();
    QCOMPARE(fixture.rootLayer->position(), QPointF(0, 600));
}

// The rows at 50 and 51 fix the limit for the warning: 50 is still quiet and 51 is not. Negative
// depths are applied without a warning, and text that is no number leaves the depth at 0.
void TestBridgeMirroring::vertexZ_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<float>("depth");
    QTest::addColumn<bool>("warns");
    QTest::newRow("in range") << "30" << 30.0f << false;
    QTest::newRow("boundary 50") << "50" << 50.0f << false;
    QTest::newRow("above 50") << "51" << 51.0f << true;
    QTest::newRow("negative never warns") << "-100" << -100.0f << false;
    QTest::newRow("zero leaves depth") << "0" << 0.0f << false;
    QTest::newRow("not a number leaves depth") << "\"deep\"" << 0.0f << false;
}

void TestBridgeMirroring::vertexZ()
{
    QFETCH(QString, value);
    QFETCH(float, depth);
    QFETCH(bool, warns);
    BridgeFixture fixture;
    // Both directions are enforced: an announced message that never arrives fails the test, and in
    // the quiet rows a warning that mentions vertexZ fails it too.
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^WARNING: AbstractEngineNodeManager: setting the vertexZ property to a too high value "
                                 "can lead to undesired effects, like position changes!!! thus choose vertexZ between "
                                 "-20 to \\+20! used vertexZ: %1 for item: QQuickRectangle")
                                                    .arg(value)));
    } else {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("vertexZ")));
    }
    fixture.mirror(QStringLiteral("Rectangle { objectName: \"r\"; property var vertexZ: %1 }").arg(value).toUtf8());
    QCOMPARE(fixture.nodeOf(QStringLiteral("r"))->vertexZ(), depth);
}

// Mirroring an already mirrored tree has to reuse the existing nodes and add nodes just for items
// that are new since the last pass.
void TestBridgeMirroring::mirroringTwiceKeepsOneNodeAndPicksUpNewChildren()
{
    BridgeFixture fixture;
    QQuickItem *root = fixture.mirror("Item { objectName: \"root\"; Rectangle { } }");
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("root"));
    fixture.wrapper->createEngineTreeFromQmlTree(root);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(0,0) {color(0,0)}}"));
    // Compares the pointers, so a replacement node that looks the same would still fail.
    QCOMPARE(fixture.nodeOf(QStringLiteral("root")), node);

    QQmlComponent component(fixture.view.engine());
    component.setData("import QtQuick 2.15\nRectangle { x: 9 }", QUrl());
    QObject *added = component.create();
    // The two parents do different jobs: setParent() makes root own and delete the new object,
    // while setParentItem() puts it in the visual tree. An object created from a component gets
    // neither by itself.
    added->setParent(root);
    qobject_cast<QQuickItem *>(added)->setParentItem(root);
    fixture.wrapper->createEngineTreeFromQmlTree(root);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(0,0) {color(0,0)}; base(9,0) {color(0,0)}}"));
}

// While tree building is disabled, a mirroring request adds nothing to the root layer.
void TestBridgeMirroring::treeBuildingWaitsForWindowSize()
{
    BridgeFixture fixture;
    fixture.wrapper->setTreeBuildingEnabled(false);
    fixture.mirror("Rectangle { }");
    QCOMPARE(fixture.rootLayer->childCount(), 0);
}

void TestBridgeMirroring::itemWithoutMirroredParentGoesToRootLayer()
{
    BridgeFixture fixture;
    // Loading creates the items without nodes, and the later call starts at the inner rectangle.
    // Its MouseArea parent thus has no node to attach to, and the rectangle's node hangs from the
    // layer with its own position (2,0), after a warning.
    fixture.load("Item { MouseArea { objectName: \"area\"; Rectangle { objectName: \"r\"; x: 2 } } }");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "^WARNING: no parentNode was found for this object, although the QML parent exists: "
                             "QQuickRectangle.* , parentItem: QQuickMouseArea.*  - this is probably an issue that the "
                             "paren item is not supported by engine yet! The result is the node is added directly to "
                             "the layer, and not to the parent node \\(which does not exist\\).$")));
    fixture.wrapper->createEngineTreeFromQmlTree(fixture.item(QStringLiteral("r")));
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("base(2,0) {color(0,0)}"));
}

void TestBridgeMirroring::movesWithinOneFrameCostOneUpdateAtFinalPosition()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Rectangle { objectName: \"r\"; x: 1; y: 1 } }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("r"));
    // Twenty setter calls collapse into a single entry that still says just PositionChanged. The
    // node stays at (1,-1) until the frame, which moves it straight to the last values, (100,-10).
    for (int step = 1; step <= 10; ++step) {
        rect->setX(10 * step);
        rect->setY(step);
    }
    QCOMPARE(fixture.wrapper->modifiedItemsQueue().size(), 1);
    QCOMPARE(fixture.wrapper->modifiedItemsQueue().value(rect).flags, int(ModificationData::PositionChanged));
    QCOMPARE(node->position(), QPointF(1, -1));
    fixture.frame();
    QCOMPARE(node->position(), QPointF(100, -10));
}

// An entry with a position or rotation change passes through three states: pending flags, then
// AppliedLastFrame after the frame that applied it, then removal by the next frame if nothing
// changed again.
void TestBridgeMirroring::queueEntryStaysOneFrameAfterPositionIsApplied()
{
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\" }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    const auto &queue = fixture.wrapper->modifiedItemsQueue();
    rect->setX(5);
    rect->setRotation(30);
    QCOMPARE(queue.value(rect).flags, int(ModificationData::PositionChanged | ModificationData::RotationChanged));
    fixture.frame();
    QCOMPARE(queue.value(rect).flags, int(ModificationData::AppliedLastFrame));
    fixture.frame();
    QVERIFY(!queue.contains(rect));
}

// Entries that leave the queue (an item at rest, an item deleted) make the later ones close up: each
// item must still find its own entry, never a second one, and its node must follow its last move.
void TestBridgeMirroring::queueKeepsOneEntryPerItemAsOthersLeaveOrGo()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Rectangle { objectName: \"a\" } Rectangle { objectName: \"b\" } "
                   "Rectangle { objectName: \"c\" } Rectangle { objectName: \"d\" } }");
    QQuickItem *a = fixture.item(QStringLiteral("a"));
    QQuickItem *b = fixture.item(QStringLiteral("b"));
    QQuickItem *c = fixture.item(QStringLiteral("c"));
    QQuickItem *d = fixture.item(QStringLiteral("d"));
    const auto &queue = fixture.wrapper->modifiedItemsQueue();
    for (QQuickItem *item : {a, b, c, d})
        item->setX(1);
    fixture.frame();
    delete a;
    QCOMPARE(queue.size(), 3);
    // In each round c and d are changed on both sides of a frame, so their entries go from applied
    // back to pending without being added twice. After the last round c is pending at x 40 and d
    // at (4,40), which the final frame turns into (40,0) and (4,-40).
    for (int step = 2; step <= 4; ++step) {
        c->setX(step);
        d->setPosition(QPointF(step, step));
        fixture.frame(); // b rests: its entry goes after the first of these frames
        c->setX(10 * step);
        d->setY(10 * step);
        QCOMPARE(queue.size(), 2);
    }
    QVERIFY(!queue.contains(b));
    fixture.frame();
    QCOMPARE(fixture.nodeOf(QStringLiteral("c"))->position(), QPointF(40, 0));
    QCOMPARE(fixture.nodeOf(QStringLiteral("d"))->position(), QPointF(4, -40));
    QCOMPARE(fixture.nodeOf(QStringLiteral("b"))->position(), QPointF(1, 0));
}

// The node is first set to values that disagree with the item, whose x is 3. If a scale change
// also rewrote position or rotation from the item, the odd values (-7,-7) and 12 would be lost.
void TestBridgeMirroring::scaleOnlyEntryLeavesPositionAndRotationAlone()
{
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\"; x: 3 }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("r"));
    node->setScaleY(0.5);
    node->setPosition(QPointF(-7, -7));
    node->setRotation(12);
    fixture.wrapper->updateItemScaleX(rect, -2);
    fixture.frame();
    QCOMPARE(node->scaleX(), -2.0);
    QCOMPARE(node->scaleY(), 0.5);
    QCOMPARE(node->position(), QPointF(-7, -7));
    QCOMPARE(node->rotation(), 12.0);
    // A scale-only entry is gone after one frame, unlike position and rotation entries, which stay
    // for one more.
    QVERIFY(!fixture.wrapper->modifiedItemsQueue().contains(rect));
}

void TestBridgeMirroring::turnedAndScaledItemSitsWhereQtQuickDrawsIt_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("top left, turned") << int(QQuickItem::TopLeft) << 30.0 << 1.0;
    QTest::newRow("centre, a right angle") << int(QQuickItem::Center) << 90.0 << 1.0;
    QTest::newRow("centre, scaled only") << int(QQuickItem::Center) << 0.0 << 0.5;
    QTest::newRow("bottom right, turned back and scaled") << int(QQuickItem::BottomRight) << -45.0 << 2.0;
    QTest::newRow("right, upside down and scaled") << int(QQuickItem::Right) << 180.0 << 1.5;
    QTest::newRow("top, more than a turn") << int(QQuickItem::Top) << 400.0 << 0.75;
}

// The node turns about its top-left corner: that corner must be where Qt Quick puts the item's corner.
void TestBridgeMirroring::turnedAndScaledItemSitsWhereQtQuickDrawsIt()
{
    QFETCH(int, origin);
    QFETCH(qreal, rotation);
    QFETCH(qreal, scale);
    BridgeFixture fixture;
    // The enclosing item's offset of (7,3) separates parent coordinates from window coordinates: a
    // node placed by window coordinates would miss by that amount.
    fixture.mirror("Item { Item { x: 7; y: 3; Rectangle { objectName: \"r\"; x: 20; y: 10; width: 60; height: 30 } } }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    rect->setTransformOrigin(QQuickItem::TransformOrigin(origin));
    rect->setRotation(rotation);
    rect->setScale(scale);
    fixture.frame();
    // Qt Quick's own mapping supplies the expected corner. For the centre turned by 90 degrees,
    // the centre is (50,25) and the corner offset (-30,-15) turns into (15,-30), so the corner is
    // at (65,-5) and the node belongs at (65,5).
    const QPointF expected = rect->mapToItem(rect->parentItem(), QPointF(0, 0));
    const QPointF position = fixture.nodeOf(QStringLiteral("r"))->position();
    // The y values are added because the node's sign is flipped. The tolerance absorbs rounding
    // from the sines and cosines.
    QVERIFY2(qAbs(position.x() - expected.x()) < 1e-6 && qAbs(position.y() + expected.y()) < 1e-6,
             qPrintable(QStringLiteral("(%1, %2) for (%3, %4)").arg(position.x()).arg(position.y()).arg(expected.x()).arg(-expected.y())));
}

void TestBridgeMirroring::queuedMoveFollowsLaterChangesOfTheSameFrame_data()
{
    QTest::addColumn<QByteArray>("transform");
    QTest::addColumn<QString>("change");
    QTest::newRow("turned") << QByteArray() << QStringLiteral("rotation");
    QTest::newRow("scaled") << QByteArray() << QStringLiteral("scale");
    // Resizing changes neither x nor y, yet it shifts the point the item turns about: from 40 by
    // 20 to 90 by 10 the centre moves from (20,10) to (45,5) within the item, so a turned corner
    // moves as well.
    QTest::newRow("resized while turned about its centre") << QByteArray() << QStringLiteral("size");
    QTest::newRow("moved again") << QByteArray() << QStringLiteral("position");
    QTest::newRow("its Rotation transform turned") << QByteArray("transform: Rotation { objectName: \"turn\"; angle: 10 }")
                                                   << QStringLiteral("transform");
}

// A move is placed from the item's data when it happens; whatever changes the item's corner later in
// the same frame must still reach the node by the frame.
void TestBridgeMirroring::queuedMoveFollowsLaterChangesOfTheSameFrame()
{
    QFETCH(QByteArray, transform);
    QFETCH(QString, change);
    BridgeFixture fixture;
    fixture.mirror("Item { Rectangle { objectName: \"r\"; width: 40; height: 20; rotation: 30; " + transform + " } }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    // This frame runs ahead of the move, so that the move and the change after it are handled
    // together by the next one.
    fixture.frame();
    rect->setPosition(QPointF(15, 25));
    if (change == QLatin1String("rotation"))
        rect->setRotation(75);
    else if (change == QLatin1String("scale"))
        rect->setScale(2.5);
    else if (change == QLatin1String("size"))
        rect->setSize(QSizeF(90, 10));
    else if (change == QLatin1String("position"))
        rect->setX(-8);
    else
        rect->findChild<QObject *>(QStringLiteral("turn"))->setProperty("angle", 60);
    fixture.frame();
    const QPointF expected = rect->mapToItem(rect->parentItem(), QPointF(0, 0));
    const QPointF position = fixture.nodeOf(QStringLiteral("r"))->position();
    QVERIFY2(qAbs(position.x() - expected.x()) < 1e-6 && qAbs(position.y() + expected.y()) < 1e-6,
             qPrintable(QStringLiteral("(%1, %2) for (%3, %4)").arg(position.x()).arg(position.y()).arg(expected.x()).arg(-expected.y())));
}

// The node's angle is the item's rotation plus its Rotation transform: 5 until the frame, then 90
// + 5 = 95. The corner must include the turn about the centre as well as the transform.
void TestBridgeMirroring::rotationChangeTurnsNodeAboutTopLeftCorner()
{
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\"; width: 100; height: 50; transform: Rotation { angle: 5 } }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("r"));
    rect->setRotation(90);
    QCOMPARE(node->rotation(), 5.0);
    fixture.frame();
    QCOMPARE(node->rotation(), 95.0);
    const QPointF corner = rect->mapToItem(nullptr, QPointF(0, 0));
    QCOMPARE(node->position(), QPointF(corner.x(), -corner.y()));
}

// Pausing holds back scheduled updates, but item changes must still reach their nodes. The same
// schedulable gets its first update in the first frame after the pause ends.
void TestBridgeMirroring::pausedGameStillAppliesQueueButSkipsScheduler()
{
    BridgeFixture fixture;
    fixture.system.setProperty("gamePaused", true);
    fixture.mirror("Rectangle { objectName: \"r\" }");

    CountingSchedulable schedulable;
    fixture.wrapper->frameScheduler()->schedule(&schedulable, 0.01f);
    fixture.item(QStringLiteral("r"))->setX(40);
    fixture.frame();
    QCOMPARE(fixture.nodeOf(QStringLiteral("r"))->position().x(), 40.0);
    QCOMPARE(schedulable.updates, 0);

    fixture.system.setProperty("gamePaused", false);
    fixture.frame();
    QCOMPARE(schedulable.updates, 1);
    // The schedulable is a local declared after the fixture and is destroyed before it, so it is
    // taken out of the scheduler while it still exists.
    fixture.wrapper->frameScheduler()->unschedule(&schedulable);
}

void TestBridgeMirroring::missingSystemIsReported()
{
    // The warning is logged while the fixture is being built without its system object, so it has
    // to be announced before the constructor runs.
    QTest::ignoreMessage(QtWarningMsg, "EngineWrapper: WARNING: System Context Property was not found!");
    BridgeFixture fixture(false);
}

void TestBridgeMirroring::missingGameWindowIsReportedEveryFrameThenFrameRateIsWritten()
{
    QTest::ignoreMessage(QtWarningMsg, "EngineWrapper: WARNING: System Context Property was not found!");
    BridgeFixture fixture(false);
    {
        MessageLog log;
        fixture.frame();
        fixture.frame();
        QCOMPARE(log.count(QStringLiteral("EngineWrapper: WARNING: GameWindowItem Context Property was not found!")), 2);
    }
    QObject &gameWindow = fixture.gameWindow;
    // The property is set after frames have already looked for it in vain. The next frame has to
    // find it, so a failed lookup must not be remembered.
    fixture.view.rootContext()->setContextProperty(QStringLiteral("rootGameWindow"), &gameWindow);
    engine::Director::instance().update(0.02f);
    MessageLog log;
    fixture.frame();
    fixture.frame();
    QCOMPARE(log.count(QStringLiteral("GameWindowItem")), 0);
    QCOMPARE(gameWindow.property("framesPerSecond").toFloat(), engine::Director::instance().frameRate());
    // Rules out a match between two zeros in the comparison above.
    QVERIFY(gameWindow.property("framesPerSecond").toFloat() > 0);
}

// No frame() is called here: the nodes must be up to date when the call returns. The inner item
// keeps its own position, so a changed world transform shows that the parent's move and turn
// reached it.
void TestBridgeMirroring::immediateUpdateRefreshesWholeSubtree()
{
    BridgeFixture fixture;
    fixture.mirror("Item { objectName: \"outer\"; Rectangle { objectName: \"inner\"; x: 1 } }");
    QQuickItem *outer = fixture.item(QStringLiteral("outer"));
    const engine::NodePtr inner = fixture.nodeOf(QStringLiteral("inner"));
    const QTransform before = inner->nodeToWorldTransform();
    outer->setPosition(QPointF(30, 40));
    outer->setRotation(45);
    fixture.wrapper->updateItemPositionAndRotationImmediately(outer);
    QCOMPARE(fixture.nodeOf(QStringLiteral("outer"))->rotation(), 45.0);
    QVERIFY(inner->nodeToWorldTransform() != before);
}

void TestBridgeMirroring::immediateUpdateOfUnmirroredItemWarns()
{
    BridgeFixture fixture;
    // The item is loaded but not mirrored, so the wrapper has no node for it. The call must report
    // that and return.
    QQuickItem *root = fixture.load("Item { }");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "^WARNING: EngineWrapper: the item calling updateItemPositionAndRotationImmediately\\(\\) "
                             "does not exist in the nodes list: QQuickItem")));
    fixture.wrapper->updateItemPositionAndRotationImmediately(root);
}

void TestBridgeMirroring::destroyingItemRemovesItsNode()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Rectangle { objectName: \"gone\"; x: 1 } Rectangle { x: 2 } }");
    QQuickItem *gone = fixture.item(QStringLiteral("gone"));
    // Leaves a pending entry in the queue, so the deletion has an entry to remove as well as a
    // node.
    gone->setX(50);
    // A weak pointer is needed to see the node die; a NodePtr held here would keep it alive.
    std::weak_ptr<engine::Node> node = fixture.nodeOf(QStringLiteral("gone"));
    delete gone;
    QVERIFY(node.expired());
    QVERIFY(fixture.wrapper->modifiedItemsQueue().isEmpty());
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(2,0) {color(0,0)}}"));
    // Runs the queue once more after the deletion: an entry left behind would make this frame work
    // on a destroyed item.
    fixture.frame();
}

// Deleting the parent takes the child item and its node with it, and no message with ERROR may be
// logged on the way. The outermost node stays although nothing drawn is left below it.
void TestBridgeMirroring::destroyingParentRemovesChildNodesQuietly()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Item { objectName: \"parent\"; Rectangle { objectName: \"child\" } } }");
    std::weak_ptr<engine::Node> child = fixture.nodeOf(QStringLiteral("child"));
    MessageLog log;
    delete fixture.item(QStringLiteral("parent"));
    QVERIFY(child.expired());
    QCOMPARE(log.count(QStringLiteral("ERROR")), 0);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0)"));
}

void TestBridgeMirroring::reshapeAsksGameWindowOnceStarted()
{
    BridgeFixture fixture;
    QQuickItem *window = fixture.load("Item { property var args: []\n"
                                      "  function reshape(w, h) { args = [w, h]; return true } }");
    fixture.view.rootContext()->setContextProperty(QStringLiteral("rootGameWindow"), window);
    // The frame is where the wrapper looks for rootGameWindow, so one runs after the property is
    // set and before reshape() is asked for.
    fixture.frame();
    // Until the app is marked as started the answer is false, even with a window whose function
    // returns true. Afterwards the QML function supplies the answer and receives the size
    // unrounded, as the 640.5 shows.
    QVERIFY(!fixture.wrapper->reshape(QSizeF(640, 480)));
    fixture.wrapper->setAppStarted(true);
    QVERIFY(fixture.wrapper->reshape(QSizeF(640.5, 480)));
    QCOMPARE(window->property("args").toList(), QVariantList({640.5, 480.0}));
}

// The signals are delivered directly within the calls, so no event loop is needed. Comparing the
// whole list checks the order and also that no signal is emitted twice.
void TestBridgeMirroring::lifecycleSignals()
{
    BridgeFixture fixture;
    QStringList emitted;
    QObject::connect(fixture.wrapper.get(), &EngineWrapper::applicationDidFinishLaunchingSignal,
                     [&emitted] { emitted << "launched"; });
    QObject::connect(fixture.wrapper.get(), &EngineWrapper::applicationPaused, [&emitted] { emitted << "paused"; });
    QObject::connect(fixture.wrapper.get(), &EngineWrapper::applicationResumed, [&emitted] { emitted << "resumed"; });
    fixture.wrapper->applicationDidFinishLaunching();
    fixture.wrapper->applicationDidEnterBackground();
    fixture.wrapper->applicationWillEnterForeground();
    QCOMPARE(emitted, QStringList({"launched", "paused", "resumed"}));
}

// The factor comes from the scaled ancestor, not from the item itself, and must not depend on
// rotation. At a quarter turn the x scale entry of the transform matrix is 0, and at 180 degrees
// it is -3, so reading that entry alone would not give 1.5 or 3.
void TestBridgeMirroring::sceneContentScaleFactor_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<qreal>("factor");
    QTest::newRow("unscaled") << QByteArray("Item { Item { objectName: \"t\" } }") << 1.0;
    QTest::newRow("scaled scene") << QByteArray("Item { scale: 2; Item { objectName: \"t\" } }") << 2.0;
    QTest::newRow("quarter turn") << QByteArray("Item { scale: 1.5; rotation: 90; Item { objectName: \"t\" } }") << 1.5;
    QTest::newRow("upside down") << QByteArray("Item { scale: 3; rotation: 180; Item { objectName: \"t\" } }") << 3.0;
}

void TestBridgeMirroring::sceneContentScaleFactor()
{
    QFETCH(QByteArray, qml);
    QFETCH(qreal, factor);
    BridgeFixture fixture;
    fixture.load(qml);
    QCOMPARE(EngineWrapper::getSceneContentScaleFactorForItem(fixture.item(QStringLiteral("t"))), factor);
}

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included after the class; without it the program does not link.
QTEST_MAIN(TestBridgeMirroring)
#include "tst_bridge_mirroring.moc"
