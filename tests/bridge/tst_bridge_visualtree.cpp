/*
 * Loads short QML documents into a BridgeFixture and compares a text picture of the engine nodes
 * under the root layer with an expected string. A picture gives a node's kind and position, then
 * its children in braces in drawing order. Vertical positions change sign on the way, because Qt
 * Quick counts y downwards and the engine upwards. Tests that change a scene first check or build
 * the tree, make the change, let a frame run through settle() and compare again. The last test
 * instead starts the kelvo runner as a separate process and checks pixels of its screenshot.
 */
#include "BridgeFixture.h"

#include "bridge/EngineNodeItem.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// The node tree follows the visual item tree (parent items and child items), which in Qt Quick is not
// the object tree: delegates of repeaters and views, flickable content and items placed by a `parent:`
// assignment are drawn in another item than their object parent.
class TestBridgeVisualTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void mirrorsVisualTree_data();
    void mirrorsVisualTree();
    void topItemOfWindowHangsInRootLayerQuietly();
    void engineItemDelegateHangsBelowItsVisualParent();

    void followsVisualTreeChanges_data();
    void followsVisualTreeChanges();
    void itemLeavingVisualTreeIsNotDrawnUntilItComesBack();
    void delegateInsertedFirstIsStackedBelowOlderOnes();
    void reparentedItemTakesItsNewAncestorsOpacity();
    void scrolledViewDrawsOnlyDelegatesInView_data();
    void scrolledViewDrawsOnlyDelegatesInView();
    void destroyedFlickableLeavesNothingPending();

    // A Repeater in a Row and a horizontal ListView, run by kelvo as a game would be.
    void repeaterAndListViewDocumentIsDrawn_data();
    void repeaterAndListViewDocumentIsDrawn();

private:
    // Kept across the data rows of repeaterAndListViewDocumentIsDrawn, so that one run of the
    // runner serves them. A null image means that no run has succeeded yet.
    QImage runnerScreenshot;
    // Standard error of the runner's latest run, filled on success too, because the test searches
    // it for warnings.
    QString runnerError;
};

void TestBridgeVisualTree::initTestCase()
{
    // The graphics API has to be chosen before the first window sets up its scene graph, so this
    // cannot wait for a fixture.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Makes `import Kelvo 1.0` with EngineItem resolve in the documents loaded later. The
    // registration holds for the whole process, so once is enough.
    qmlRegisterType<EngineNodeItem>("Kelvo", 1, 0, "EngineItem");
}

namespace {

// Lets the items that Qt Quick released go, then runs one engine frame.
void settle(BridgeFixture &fixture)
{
    // Objects released with deleteLater() stay alive until an event loop handles their deferred
    // deletion, and a test function does not return to one. Asking for this event type by name
    // delivers it now. Without it, delegates that were dropped would still exist when the frame
    // runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fixture.frame();
}

} // namespace

void TestBridgeVisualTree::mirrorsVisualTree_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("tree");

    // The second delegate starts after the first one's width and the spacing: 4 + 10 = 14. The
    // Repeater is itself an item but has no node in the expected tree.
    QTest::newRow("repeater delegates hang below the row they are laid out in")
        << QByteArray("Row { spacing: 10\n"
                      "  Repeater { model: 2; Rectangle { width: 4; height: 4 } } }")
        << "node(0,0) {base(0,0) {color(0,0)}; base(14,0) {color(0,0)}}";
    // The second delegate lies 5 down in the column, which is -5 in the node tree. The inner
    // rectangle keeps its own x of 1, since positions are relative to the parent node.
    QTest::newRow("delegates with children of their own")
        << QByteArray("Column { Repeater { model: 2\n"
                      "  Item { width: 3; height: 5; Rectangle { x: 1; width: 1; height: 1 } } } }")
        << "node(0,0) {node(0,0) {base(1,0) {color(0,0)}}; node(0,-5) {base(1,0) {color(0,0)}}}";
    // The view's x of 10 shows up on the content node, while the clip node stays at the origin.
    // The delegates carry z=1, which the view gives them.
    QTest::newRow("list view delegates hang below the content node")
        << QByteArray("ListView { x: 10; width: 100; height: 20; model: 2; orientation: ListView.Horizontal\n"
                      "  delegate: Rectangle { width: 30; height: 20 } }")
        << "clip(0,0) {base(10,0) {base(0,0) z=1 {color(0,0)}; base(30,0) z=1 {color(0,0)}}}";
    QTest::newRow("item placed by a parent assignment hangs below its visual parent")
        << QByteArray("Item { Item { id: a; x: 5 }\n"
                      "  Item { x: 7; Rectangle { parent: a; x: 1 } } }")
        << "node(0,0) {node(5,0) {base(1,0) {color(0,0)}}}";
    // Scrolling by 10 puts the content item at y -10, so its node is at +10. The rectangle at y 30
    // in the content becomes -30 below it.
    QTest::newRow("content placed in a flickable's content item by a parent assignment")
        << QByteArray("Item { Flickable { id: f; width: 50; height: 50; contentY: 10; contentHeight: 500 }\n"
                      "  Rectangle { parent: f.contentItem; y: 30 } }")
        << "node(0,0) {clip(0,0) {base(0,10) {base(0,-30) {color(0,0)}}}}";
    QTest::newRow("loaded item hangs below its loader")
        << QByteArray("Loader { x: 2; sourceComponent: Rectangle { x: 3 } }") << "node(2,0) {base(3,0) {color(0,0)}}";
}

void TestBridgeVisualTree::mirrorsVisualTree()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, tree);
    BridgeFixture fixture;
    // Has to be in force before the document is mirrored, because the warning would come while
    // nodes are being hung in.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no parentNode")));
    QVERIFY(fixture.mirror(qml));
    QCOMPARE(fixture.describeRootLayer(), tree);
}

void TestBridgeVisualTree::topItemOfWindowHangsInRootLayerQuietly()
{
    BridgeFixture fixture;
    QQuickItem *root = fixture.load("Rectangle { x: 4 }");
    // Gives the item a visual parent that was not mirrored, the window's own content item, before
    // the tree is built. The node must then land directly in the root layer, without a complaint
    // about the missing parent node.
    root->setParentItem(fixture.view.contentItem());
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no parentNode")));
    fixture.wrapper->createEngineTreeFromQmlTree(root);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("base(4,0) {color(0,0)}"));
}

void TestBridgeVisualTree::engineItemDelegateHangsBelowItsVisualParent()
{
    BridgeFixture fixture;
    // Set before the document is loaded, so that the context has the property when the engine
    // items are created.
    fixture.view.rootContext()->setContextProperty(QStringLiteral("engineWrapper"), fixture.wrapper.get());
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no parentNode")));
    // A delegate has no object parent: only its parent item tells where it is drawn.
    fixture.mirror("import Kelvo 1.0\n"
                   "Row { x: 3; Repeater { model: 2; EngineItem { width: 5; height: 5 } } }");
    QCoreApplication::processEvents(); // engine items hang their nodes in on the first frame
    // An engine item brings its own node, so there is no color child as there is for a Rectangle.
    // The second lies at 5, right after the first one's width, because the row has no spacing.
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(3,0) {base(0,0); base(5,0)}"));
}

void TestBridgeVisualTree::followsVisualTreeChanges_data()
{
    // Each document has a change() function on its root item, which the test calls between the two
    // comparisons.
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("repeater model grows")
        << QByteArray("Item { property int n: 1; function change() { n = 3 }\n"
                      "  Repeater { model: n; Rectangle { x: index * 10 } } }")
        << "node(0,0) {base(0,0) {color(0,0)}}"
        << "node(0,0) {base(0,0) {color(0,0)}; base(10,0) {color(0,0)}; base(20,0) {color(0,0)}}";
    // The root's node stays at its place with one child left; the nodes of the two removed
    // delegates must be gone.
    QTest::newRow("repeater model shrinks")
        << QByteArray("Item { property int n: 3; function change() { n = 1 }\n"
                      "  Repeater { model: n; Rectangle { x: index * 10 } } }")
        << "node(0,0) {base(0,0) {color(0,0)}; base(10,0) {color(0,0)}; base(20,0) {color(0,0)}}"
        << "node(0,0) {base(0,0) {color(0,0)}}";
    QTest::newRow("row lays out delegates added later")
        << QByteArray("Row { property int n: 1; function change() { n = 3 }\n"
                      "  Repeater { model: n; Rectangle { width: 4; height: 4 } } }")
        << "node(0,0) {base(0,0) {color(0,0)}}"
        << "node(0,0) {base(0,0) {color(0,0)}; base(4,0) {color(0,0)}; base(8,0) {color(0,0)}}";
    // The nodes of the two plain items have to be in place around the new delegates: x 3 gives
    // (3,0), and y 4 gives (0,-4). Hanging the delegates straight into the root's node would lose
    // both offsets.
    QTest::newRow("model grows from nothing below items that drew nothing")
        << QByteArray("Item { property int n: 0; function change() { n = 2 }\n"
                      "  Item { x: 3; Item { y: 4; Repeater { model: n; Rectangle { x: index } } } } }")
        << "" << "node(0,0) {node(3,0) {node(0,-4) {base(0,0) {color(0,0)}; base(1,0) {color(0,0)}}}}";
    // The new object arrives with a child of its own, so the whole subtree has to be mirrored, not
    // just the item that was added. The child's y of 2 becomes -2.
    QTest::newRow("created object appears without an explicit walk")
        << QByteArray("Rectangle { id: root; function change() { maker.createObject(root, { x: 7 }) }\n"
                      "  Component { id: maker; Rectangle { Rectangle { y: 2 } } } }")
        << "base(0,0) {color(0,0)}" << "base(0,0) {color(0,0); base(7,0) {color(0,0); base(0,-2) {color(0,0)}}}";
    // The first component's item must leave the tree as well as the second one's enter it. A Text
    // has a label child where a Rectangle has a color.
    QTest::newRow("loader switching to another component")
        << QByteArray("Loader { id: loader; function change() { loader.sourceComponent = second }\n"
                      "  sourceComponent: first\n"
                      "  Component { id: first; Rectangle { x: 1 } }\n"
                      "  Component { id: second; Text { x: 2; text: \"b\" } } }")
        << "node(0,0) {base(1,0) {color(0,0)}}" << "node(0,0) {base(2,0) {label(0,0)}}";
    // The moved node comes after the child that its new parent already had, as the item does among
    // its new siblings. The node it left stays in the tree, now empty.
    QTest::newRow("re-parented item moves its node, children and all")
        << QByteArray("Item { function change() { moved.parent = b }\n"
                      "  Item { x: 1; Rectangle { id: moved; x: 5; Rectangle { } } }\n"
                      "  Item { id: b; x: 2; Rectangle { } } }")
        << "node(0,0) {node(1,0) {base(5,0) {color(0,0); base(0,0) {color(0,0)}}}; node(2,0) {base(0,0) {color(0,0)}}}"
        << "node(0,0) {node(1,0); node(2,0) {base(0,0) {color(0,0)}; base(5,0) {color(0,0); base(0,0) {color(0,0)}}}}";
    // The items at x 2 and y 3 have no nodes in the first picture. Moving a rectangle into the
    // inner one requires both, from the outside in, before the rectangle's node can be hung in.
    QTest::newRow("re-parented into items that drew nothing")
        << QByteArray("Item { function change() { moved.parent = target }\n"
                      "  Rectangle { id: moved; x: 5 }\n"
                      "  Item { x: 2; Item { id: target; y: 3 } } }")
        << "node(0,0) {base(5,0) {color(0,0)}}"
        << "node(0,0) {node(2,0) {node(0,-3) {base(5,0) {color(0,0)}}}}";
    // The content node combines the flickable's place with its scrolling: 20 - 8 = 12. The moved
    // rectangle keeps x 5, now counted from the content node.
    QTest::newRow("re-parented into a flickable's content")
        << QByteArray("Item { function change() { moved.parent = f.contentItem }\n"
                      "  Rectangle { id: moved; x: 5 }\n"
                      "  Flickable { id: f; x: 20; width: 50; height: 50; contentX: 8; contentWidth: 500 } }")
        << "node(0,0) {base(5,0) {color(0,0)}; clip(0,0) {base(12,0)}}"
        << "node(0,0) {clip(0,0) {base(12,0) {base(5,0) {color(0,0)}}}}";
    // forceLayout() makes the view create its new delegates during the call instead of waiting for
    // its next layout pass. They follow at 30 and 60, the delegate width apart.
    QTest::newRow("list view delegates created when the model grows")
        << QByteArray("ListView { property int n: 1; function change() { n = 3; forceLayout() }\n"
                      "  width: 100; height: 20; model: n; orientation: ListView.Horizontal\n"
                      "  delegate: Rectangle { width: 30; height: 20 } }")
        << "clip(0,0) {base(0,0) {base(0,0) z=1 {color(0,0)}}}"
        << "clip(0,0) {base(0,0) {base(0,0) z=1 {color(0,0)}; base(30,0) z=1 {color(0,0)}; base(60,0) z=1 {color(0,0)}}}";
}

void TestBridgeVisualTree::followsVisualTreeChanges()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, before);
    QFETCH(QString, after);
    BridgeFixture fixture;
    QQuickItem *root = fixture.mirror(qml);
    QVERIFY(root);
    QCOMPARE(fixture.describeRootLayer(), before);
    // Begins after the first comparison, so that the check at the end concerns the change and not
    // the loading of the document.
    MessageLog log;
    // change() is a QML function, which C++ can reach only by name through the meta object.
    QVERIFY(QMetaObject::invokeMethod(root, "change"));
    settle(fixture);
    QCOMPARE(fixture.describeRootLayer(), after);
    QCOMPARE(log.messages.filter(QRegularExpression(QStringLiteral("parentNode|ERROR|Node:"))), QStringList());
}

void TestBridgeVisualTree::itemLeavingVisualTreeIsNotDrawnUntilItComesBack()
{
    BridgeFixture fixture;
    QQuickItem *root = fixture.mirror("Item { Item { objectName: \"holder\"; x: 1\n"
                                      "  Rectangle { objectName: \"r\"; x: 2 } } }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    // Held on to so that the test can look at the node while it is out of the tree, and later
    // prove that the same node came back.
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("r"));

    rect->setParentItem(nullptr);
    settle(fixture);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {node(1,0)}"));
    QVERIFY(!node->parent());

    // Put back below the root instead of its old holder, so the picture shows it behind the
    // holder's node. Its x stays 2 because that is relative to whichever parent it has.
    rect->setParentItem(root);
    settle(fixture);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {node(1,0); base(2,0) {color(0,0)}}"));
    // The item must still be tied to the node it had before, not to a second one made on its
    // return.
    QCOMPARE(fixture.nodeOf(QStringLiteral("r")), node);

    // Destroyed while out of the tree: nothing to take out, and no fault.
    rect->setParentItem(nullptr);
    settle(fixture);
    MessageLog log;
    delete rect;
    QCOMPARE(log.messages, QStringList());
    // Deleting the item has to end the link between item and node, or a lookup would still give
    // the old node.
    QVERIFY(!fixture.nodeOf(QStringLiteral("r")));
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {node(1,0)}"));
}

void TestBridgeVisualTree::reparentedItemTakesItsNewAncestorsOpacity()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Item { id: dim; objectName: \"dim\"; opacity: 0.5 }\n"
                   "  Rectangle { id: moved; objectName: \"moved\"; Rectangle { objectName: \"inner\" } } }");
    // Reads the opacity from the first child, the color node that does the drawing, not from the
    // item's own node. Expected values are the product of the item opacities on a 0 to 255 scale,
    // rounded down.
    const auto drawnOpacity = [&fixture](const char *name) {
        return int(fixture.nodeOf(QLatin1String(name))->children().front()->opacity());
    };
    QCOMPARE(drawnOpacity("inner"), 255);
    fixture.item(QStringLiteral("moved"))->setParentItem(fixture.item(QStringLiteral("dim")));
    settle(fixture);
    // 0.5 * 255 = 127.5, which gives 127. The inner rectangle must change too, although only its
    // parent was moved.
    QCOMPARE(drawnOpacity("moved"), 127);
    QCOMPARE(drawnOpacity("inner"), 127);
    fixture.item(QStringLiteral("dim"))->setOpacity(0.25);
    // 0.25 * 255 = 63.75, which gives 63. No frame runs in between: an ancestor's new opacity has
    // to reach the drawing nodes at once.
    QCOMPARE(drawnOpacity("inner"), 63);
}

void TestBridgeVisualTree::delegateInsertedFirstIsStackedBelowOlderOnes()
{
    BridgeFixture fixture;
    QQuickItem *root = fixture.mirror("Item { function change() { entries.insert(0, { px: 2 }) }\n"
                                      "  ListModel { id: entries; ListElement { px: 1 } }\n"
                                      "  Repeater { model: entries; Rectangle { x: px } }\n"
                                      "  Rectangle { x: 9 } }");
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(1,0) {color(0,0)}; base(9,0) {color(0,0)}}"));
    // The inserted delegate is created last but belongs first. Merely appending its node would
    // draw it over the older delegate and over the rectangle at 9.
    QVERIFY(QMetaObject::invokeMethod(root, "change"));
    settle(fixture);
    // Drawn in Qt Quick's order: the new delegate first, then the older one, then what follows the repeater.
    QCOMPARE(fixture.describeRootLayer(),
             QStringLiteral("node(0,0) {base(2,0) {color(0,0)}; base(1,0) {color(0,0)}; base(9,0) {color(0,0)}}"));
}

namespace {

// Builds the expected text for a view's delegates from their positions along the scrolling
// direction. Positions 0 and 10 in a vertical view become base(0,0) and base(0,-10), each with z=1
// and a color child.
QString delegateNodes(const QList<int> &positions, bool horizontal)
{
    QStringList nodes;
    for (int position : positions) {
        nodes << (horizontal ? QStringLiteral("base(%1,0) z=1 {color(0,0)}").arg(position)
                             : QStringLiteral("base(0,%1) z=1 {color(0,0)}").arg(-position));
    }
    return nodes.join(QLatin1String("; "));
}

} // namespace

void TestBridgeVisualTree::scrolledViewDrawsOnlyDelegatesInView_data()
{
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<QList<int>>("scrollPositions");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QList<int>>("drawn");

    // Delegates 10 long in a view 20 long; Qt Quick draws those that reach into the view, edges included.
    const QByteArray list = "ListView { width: 20; height: 20; model: 10; orientation: ListView.Horizontal\n"
                            "  delegate: Rectangle { width: 10; height: 10 }\n";
    // The view shows 50 to 70, and the delegate at 70 counts because it touches the far edge. With
    // no cache, the one at 40, which merely ends at the near edge, is not expected.
    QTest::newRow("delegates scrolled away are destroyed")
        << list + "cacheBuffer: 0 }" << QList<int>{50} << true << QList<int>{50, 60, 70};
    QTest::newRow("delegates scrolled away are pooled")
        << list + "cacheBuffer: 0; reuseItems: true }" << QList<int>{50} << true << QList<int>{50, 60, 70};
    // The view creates delegates beyond 20 ahead of time. They exist as items, but must not show
    // up among the nodes.
    QTest::newRow("delegates kept in the cache are not drawn")
        << list + "}" << QList<int>{0} << true << QList<int>{0, 10, 20};
    // Two scroll positions are visited in turn. Delegates that return must go back to their
    // places, not behind those that were added in the meantime.
    QTest::newRow("cached delegates scrolled back are drawn in order")
        << list + "}" << QList<int>{50, 0} << true << QList<int>{0, 10, 20};
    // The margins stretch the visible range from 50..70 to 40..75. The delegate at 30 touches its
    // start, and the one at 80 lies past its end.
    QTest::newRow("display margins widen what is drawn")
        << list + "displayMarginBeginning: 10; displayMarginEnd: 5 }" << QList<int>{50} << true
        << QList<int>{30, 40, 50, 60, 70};
    // Scrolled to 30, the view shows 30 to 50. The delegates at 20 and 50 merely touch the edges
    // and are still expected.
    QTest::newRow("vertical list")
        << QByteArray("ListView { width: 20; height: 20; model: 10\n"
                      "  delegate: Rectangle { width: 10; height: 10 } }")
        << QList<int>{30} << false << QList<int>{20, 30, 40, 50};
    // A view 10 wide holds one cell of 10 per row, so the delegates lie below one another and the
    // check for vertical lists fits.
    QTest::newRow("grid view filling rows")
        << QByteArray("GridView { width: 10; height: 20; model: 10; cellWidth: 10; cellHeight: 10\n"
                      "  delegate: Rectangle { width: 10; height: 10 } }")
        << QList<int>{0} << false << QList<int>{0, 10, 20};
}

void TestBridgeVisualTree::scrolledViewDrawsOnlyDelegatesInView()
{
    QFETCH(QByteArray, view);
    QFETCH(QList<int>, scrollPositions);
    QFETCH(bool, horizontal);
    QFETCH(QList<int>, drawn);
    BridgeFixture fixture;
    QQuickItem *item = fixture.mirror(view);
    QVERIFY(item);
    MessageLog log;
    for (int position : scrollPositions) {
        item->setProperty(horizontal ? "contentX" : "contentY", position);
        // Runs after each position, so that the view really passes through it. Setting the
        // positions in one go would test just the last.
        settle(fixture);
    }
    QCOMPARE(log.messages.filter(QStringLiteral("ERROR")), QStringList());
    const int last = scrollPositions.last();
    // The content item moves against the scrolling. contentX 50 gives base(-50,0), while contentY
    // 30 gives base(0,30) because the vertical sign is turned once more.
    const QString base = horizontal ? QStringLiteral("base(%1,0)").arg(-last) : QStringLiteral("base(0,%1)").arg(last);
    QCOMPARE(fixture.describeRootLayer(),
             QStringLiteral("clip(0,0) {%1 {%2}}").arg(base, delegateNodes(drawn, horizontal)));
}

void TestBridgeVisualTree::destroyedFlickableLeavesNothingPending()
{
    BridgeFixture fixture;
    // The pattern matches any warning that has text, so this test fails on whatever is reported
    // from here on, not just on missing parents.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    fixture.mirror("Item { Flickable { objectName: \"f\"; width: 10; height: 10; Rectangle { } } }");
    // Deleted directly, with no frame since the document was mirrored. Work still queued for the
    // flickable would meet a dead item in the frame that settle() runs.
    delete fixture.item(QStringLiteral("f"));
    settle(fixture);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0)"));
}

namespace {

// Must agree with the --size argument below, since the test compares the screenshot's size with
// it.
const QSize runnerSize(320, 240);

// Returns a null image if the runner takes longer than two minutes or exits with an error. In both
// outcomes *error receives what it wrote to standard error.
QImage screenshotOfRunner(const QString &document, QString *error)
{
    // The directory is removed when this object goes out of scope, so the picture has to be read
    // into memory before the function returns.
    QTemporaryDir output;
    const QString screenshot = QDir(output.path()).filePath(QStringLiteral("shot.png"));
    QProcess process;
    process.start(QStringLiteral(KELVO_RUNNER_PATH),
                  {QStringLiteral("--headless"), QStringLiteral("--size"), QStringLiteral("320x240"),
                   QStringLiteral("--frames"), QStringLiteral("3"), QStringLiteral("--screenshot"), screenshot,
                   document});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    *error = QString::fromLocal8Bit(process.readAllStandardError());
    return QImage(screenshot).convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestBridgeVisualTree::repeaterAndListViewDocumentIsDrawn_data()
{
    // The points are pixels of the 320 by 240 screenshot. Rows that expect black check gaps and
    // ends, where a misplaced or surplus rectangle would show.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");
    QTest::newRow("first repeated rectangle") << QPoint(30, 30) << QColor(Qt::red);
    QTest::newRow("gap after it") << QPoint(55, 30) << QColor(Qt::black);
    QTest::newRow("second repeated rectangle") << QPoint(80, 30) << QColor(Qt::red);
    QTest::newRow("third repeated rectangle") << QPoint(130, 30) << QColor(Qt::red);
    QTest::newRow("after the row") << QPoint(165, 30) << QColor(Qt::black);
    QTest::newRow("first list delegate") << QPoint(30, 120) << QColor(0, 255, 0);
    QTest::newRow("second list delegate") << QPoint(70, 120) << QColor(0, 255, 0);
    QTest::newRow("third list delegate") << QPoint(110, 120) << QColor(0, 255, 0);
    QTest::newRow("list beyond its delegates") << QPoint(170, 120) << QColor(Qt::black);
    QTest::newRow("below the delegates") << QPoint(30, 170) << QColor(Qt::black);
}

void TestBridgeVisualTree::repeaterAndListViewDocumentIsDrawn()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, color);
    // The first row starts the runner and checks size and messages; later rows reuse the picture
    // and look at their own pixel.
    if (runnerScreenshot.isNull()) {
        runnerScreenshot = screenshotOfRunner(QStringLiteral(KELVO_TEST_DATA_DIR "/visualtree_fixtures/delegates.qml"),
                                              &runnerError);
        QVERIFY2(runnerScreenshot.size() == runnerSize, qPrintable(runnerError));
        QVERIFY2(!runnerError.contains(QLatin1String("no parentNode")), qPrintable(runnerError));
    }
    const QColor actual = runnerScreenshot.pixelColor(point);
    // Each channel may differ by 2, which leaves room for rounding while still telling the colors
    // apart.
    QVERIFY2(qAbs(actual.red() - color.red()) <= 2 && qAbs(actual.green() - color.green()) <= 2
                 && qAbs(actual.blue() - color.blue()) <= 2,
             qPrintable(actual.name()));
}

QTEST_MAIN(TestBridgeVisualTree)
#include "tst_bridge_visualtree.moc"
