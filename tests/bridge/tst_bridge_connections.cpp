/*
 * Mirrors QML items into engine nodes and checks that a change signalled by an item arrives at
 * that item's node, and that changes do no harm once other items or the wrapper are gone. A test
 * mirrors a document, changes items found by objectName and then reads their nodes, with a frame()
 * in between where a change may still wait in the queue. The first two tests use manyItems() to
 * put many items on one manager and derive the values from the item's index, so that a mix-up
 * between nodes shows as a wrong value.
 */
#include "BridgeFixture.h"

#include "bridge/AbstractEngineNodeManager.h"
#include "engine/ColorLayer.h"

#include <QQuickWindow>
#include <QTest>

namespace {

constexpr int itemCount = 60;

// A document whose root holds `itemCount` items made from `delegate`, so every item is connected to
// the same manager.
QByteArray manyItems(const QByteArray &delegate)
{
    // `delegate` becomes the content of a Component, so it must be a single object. The tests look
    // the items up by the names i0 to i59, and the top-left transform origin keeps rotation and
    // scale from affecting the position they compare.
    return "Item { id: root\n"
           "  Component { id: made; " + delegate + " }\n"
           "  Component.onCompleted: { for (var i = 0; i < " + QByteArray::number(itemCount) + "; ++i)\n"
           "    made.createObject(root, {objectName: \"i\" + i, transformOrigin: Item.TopLeft}) } }";
}

} // namespace

class TestBridgeConnections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void everyChangeInOneFrameReachesTheItemsOwnNode_data();
    void everyChangeInOneFrameReachesTheItemsOwnNode();
    void rectangleColoursReachTheirOwnLayers();
    void destroyedItemsTakeTheirConnectionsWithThem();
    void itemsOutlivingTheWrapperChangeHarmlessly();
    void flickableMovesBypassTheQueue();
};

void TestBridgeConnections::everyChangeInOneFrameReachesTheItemsOwnNode_data()
{
    QTest::addColumn<QByteArray>("delegate");
    QTest::addColumn<bool>("drawsWithOpacity");
    QTest::newRow("rectangles") << QByteArray("Rectangle { width: 4; height: 4 }") << true;
    QTest::newRow("texts") << QByteArray("Text { text: \"t\" }") << true;
    QTest::newRow("plain items") << QByteArray("Item { Rectangle { } }") << false;
}

void TestBridgeConnections::everyChangeInOneFrameReachesTheItemsOwnNode()
{
    QFETCH(QByteArray, delegate);
    QFETCH(bool, drawsWithOpacity);
    BridgeFixture fixture;
    fixture.mirror(manyItems(delegate));
    for (int i = 0; i < itemCount; ++i) {
        QQuickItem *item = fixture.item(QStringLiteral("i%1").arg(i));
        QVERIFY(item);
        // For i = 10 the item gets position (31, 20), rotation 10, scale 1.1, opacity 0.55 and
        // stays visible. Its node must then have (31, -20), since y runs up in the engine,
        // rotation 10, 110 hundredths of scale and opacity 140, which is 0.55 * 255 = 140.25 cut
        // to a whole number.
        item->setPosition(QPointF(3 * i + 1, 2 * i));
        item->setRotation(i);
        item->setScale(1 + i / 100.0);
        item->setOpacity(0.5 + i / 200.0);
        item->setVisible(i % 3 != 0);
    }
    fixture.frame();
    for (int i = 0; i < itemCount; ++i) {
        const QString name = QStringLiteral("i%1").arg(i);
        const engine::NodePtr node = fixture.nodeOf(name);
        QVERIFY2(node, qPrintable(name));
        QCOMPARE(node->position(), QPointF(3 * i + 1, -2 * i));
        QCOMPARE(node->rotation(), float(i));
        QCOMPARE(qRound(node->scaleX() * 100), 100 + i);
        QCOMPARE(node->isVisible(), i % 3 != 0);
        // Opacity sits on the drawn child and not on the base node. It is compared for the hidden
        // items as well, so hiding an item must not keep its opacity from being passed on.
        if (drawsWithOpacity)
            QCOMPARE(int(node->childByTag(0)->opacity()), int(unsigned((0.5 + i / 200.0) * 255)));
    }
}

void TestBridgeConnections::rectangleColoursReachTheirOwnLayers()
{
    BridgeFixture fixture;
    fixture.mirror(manyItems("Rectangle { }"));
    for (int i = 0; i < itemCount; ++i) {
        QQuickItem *item = fixture.item(QStringLiteral("i%1").arg(i));
        QVERIFY(item);
        item->setProperty("color", QColor(i, 255 - i, 2 * i));
    }
    // No frame() runs between the two loops, so a colour has to be on its layer by the time
    // setProperty() returns.
    for (int i = 0; i < itemCount; ++i) {
        const engine::NodePtr layer = fixture.nodeOf(QStringLiteral("i%1").arg(i))->childByTag(0);
        QCOMPARE(layer->color(),
                 (engine::Color3B{uint8_t(i), uint8_t(255 - i), uint8_t(2 * i)}));
    }
}

void TestBridgeConnections::destroyedItemsTakeTheirConnectionsWithThem()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Rectangle { objectName: \"kept\" } Text { objectName: \"gone\"; text: \"a\" }\n"
                   "  Rectangle { objectName: \"goneToo\" } Image { objectName: \"image\" } }");
    QQuickItem *kept = fixture.item(QStringLiteral("kept"));
    kept->setProperty("color", QColor(Qt::blue));
    QCOMPARE(fixture.nodeOf(QStringLiteral("kept"))->childByTag(0)->color(), (engine::Color3B{0, 0, 255}));

    // The managers stay connected to the items that are left; a connection outliving its item would
    // be called on freed memory by the next change (the sanitizer build catches that).
    delete fixture.item(QStringLiteral("gone"));
    delete fixture.item(QStringLiteral("goneToo"));
    delete fixture.item(QStringLiteral("image"));
    kept->setX(7);
    kept->setProperty("color", QColor(Qt::red));
    fixture.frame();
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("kept"));
    QCOMPARE(node->position(), QPointF(7, 0));
    QCOMPARE(node->childByTag(0)->color(), (engine::Color3B{255, 0, 0}));
}

// No node is compared here: the test passes when neither the changes nor the destruction of an
// item touch anything that went away with the wrapper.
void TestBridgeConnections::itemsOutlivingTheWrapperChangeHarmlessly()
{
    BridgeFixture fixture;
    QQuickItem *root = fixture.mirror("Item { Rectangle { objectName: \"r\" } Text { objectName: \"t\" }\n"
                                      "  Flickable { objectName: \"f\"; width: 5; height: 5; Item { } } Image { objectName: \"i\" } }");
    fixture.wrapper.reset();
    for (const QString &name : {QStringLiteral("r"), QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("i")}) {
        QQuickItem *item = fixture.item(name);
        item->setPosition(QPointF(3, 4));
        item->setSize(QSizeF(8, 9));
        item->setZ(2);
        item->setOpacity(0.5);
        item->setVisible(false);
        // This property and the three after it exist on only some of the four kinds of item. On
        // the others setProperty() just adds a dynamic property, so the loop needs no case for
        // each kind.
        item->setProperty("color", QColor(Qt::blue));
        item->setProperty("text", QStringLiteral("b"));
        item->setProperty("contentX", 2);
        item->setProperty("mirror", true);
    }
    root->setOpacity(0.2);
    delete fixture.item(QStringLiteral("r"));
    QVERIFY(fixture.item(QStringLiteral("t")));
}

void TestBridgeConnections::flickableMovesBypassTheQueue()
{
    BridgeFixture fixture;
    fixture.mirror("Flickable { objectName: \"f\"; width: 50; height: 50; contentWidth: 200; Rectangle { } }");
    QQuickItem *flickable = fixture.item(QStringLiteral("f"));
    flickable->setX(10);
    flickable->setProperty("contentX", 4);
    QVERIFY(!fixture.wrapper->modifiedItemsQueue().contains(flickable));
    // The node stands at x minus contentX, 10 - 4 = 6, without a frame() having run.
    QCOMPARE(fixture.nodeOf(QStringLiteral("f"))->position(), QPointF(6, 0));
}

QTEST_MAIN(TestBridgeConnections)
#include "tst_bridge_connections.moc"
