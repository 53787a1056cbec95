#include "BridgeFixture.h"

#include "bridge/EngineFallbackManager.h"
#include "bridge/SimpleImage.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/PictureNode.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

// Items no manager draws natively are rendered by Qt Quick into a picture the engine draws in their
// place, and rendered again only when they change.
namespace {
const QSize windowSize(100, 80);

// A board painted in its `fill` colour, again whenever the colour changes.
const QByteArray boardDocument = "Item { width: 100; height: 80\n"
                                 "  Rectangle { anchors.fill: parent; color: \"black\" }\n"
                                 "  Item { objectName: \"parentItem\"\n"
                                 "    Canvas { objectName: \"board\"; x: 10; y: 10; width: 30; height: 20\n"
                                 "      property color fill: \"red\"\n"
                                 "      onFillChanged: requestPaint()\n"
                                 "      onPaint: { var ctx = getContext(\"2d\"); ctx.fillStyle = fill;\n"
                                 "                 ctx.fillRect(0, 0, width, height) } } } }";

bool near(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) <= 3 && qAbs(actual.green() - expected.green()) <= 3
        && qAbs(actual.blue() - expected.blue()) <= 3;
}
} // namespace

class TestBridgeFallback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void renderedAgainOnlyWhenTheItemChanges();
    void followsTheItem_data();
    void followsTheItem();
    void layerDrawsItsChildrenOnce();
    void layerOfEngineOnlyItemsIsDrawnItemByItem();
    void itemNeedingShadersIsReportedOnce();

private:
    void start(BridgeFixture &fixture, const QByteArray &qml);
    QImage drawFrames(int frames);
    static qint64 pictureKey(const BridgeFixture &fixture, const QString &objectName);

    QOffscreenSurface surface;
    QOpenGLContext context;
    engine::ScenePtr scene;
    // Kept from frame to frame as a host keeps it, so a frame can reuse what the last one wrote.
    engine::Renderer renderer;
};

void TestBridgeFallback::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    surface.create();
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
}

void TestBridgeFallback::cleanupTestCase()
{
    context.doneCurrent();
}

void TestBridgeFallback::start(BridgeFixture &fixture, const QByteArray &qml)
{
    engine::Director &director = engine::Director::instance();
    director.reshape(QSizeF(windowSize));
    scene = engine::Scene::create();
    // Scheduled as in a game: each frame processes events, polishes and applies the queue.
    fixture.rootLayer->init();
    scene->addChild(fixture.rootLayer, 0, 0);
    fixture.wrapper->setTargetScene(fixture.rootLayer.get());
    // Qt Quick renders only what is in a window.
    QQuickItem *root = fixture.load(qml);
    QVERIFY(root);
    root->setParentItem(fixture.view.contentItem());
    fixture.wrapper->createEngineTreeFromQmlTree(root);
    director.runWithScene(scene);
}

// Whole engine frames: the bridge's frame work, the pictures, then the drawing.
QImage TestBridgeFallback::drawFrames(int frames)
{
    engine::Director &director = engine::Director::instance();
    engine::RenderTexture target(windowSize);
    for (int i = 0; i < frames; ++i)
        director.update(1.0f / 60);
    if (!target.begin())
        return {};
    renderer.beginFrame(windowSize, director.windowSize());
    director.drawScene(renderer);
    renderer.endFrame();
    target.end();
    return target.toImage().convertToFormat(QImage::Format_RGB32);
}

qint64 TestBridgeFallback::pictureKey(const BridgeFixture &fixture, const QString &objectName)
{
    const engine::NodePtr node = fixture.nodeOf(objectName);
    const auto picture = node ? std::dynamic_pointer_cast<engine::PictureNode>(node->childByTag(EngineFallbackManager::pictureTag))
                              : nullptr;
    return picture ? picture->picture().cacheKey() : 0;
}

void TestBridgeFallback::renderedAgainOnlyWhenTheItemChanges()
{
    BridgeFixture fixture;
    start(fixture, boardDocument);
    QImage image = drawFrames(3);
    QVERIFY(near(image.pixelColor(20, 20), Qt::red));
    const qint64 painted = pictureKey(fixture, QStringLiteral("board"));
    QVERIFY(painted != 0);

    // At rest nothing is written again; at rest and while only its parent moves, the picture stays the
    // one rendered.
    drawFrames(3);
    QCOMPARE(renderer.quadsWrittenLastFrame(), 0);
    QVERIFY(renderer.quadsLastFrame() > 0);
    fixture.item(QStringLiteral("parentItem"))->setX(20);
    image = drawFrames(2);
    QCOMPARE(pictureKey(fixture, QStringLiteral("board")), painted);
    QVERIFY(near(image.pixelColor(40, 20), Qt::red));
    QVERIFY(near(image.pixelColor(15, 20), Qt::black));

    fixture.item(QStringLiteral("board"))->setProperty("fill", QColor(Qt::blue));
    image = drawFrames(3);
    QVERIFY(pictureKey(fixture, QStringLiteral("board")) != painted);
    QVERIFY2(near(image.pixelColor(40, 20), Qt::blue), qPrintable(image.pixelColor(40, 20).name()));

    // Gone with its picture; the next frames neither draw nor touch it.
    delete fixture.item(QStringLiteral("board"));
    image = drawFrames(2);
    QVERIFY(near(image.pixelColor(40, 20), Qt::black));
}

void TestBridgeFallback::followsTheItem_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("moved") << QByteArray("x") << QVariant(50) << QPoint(60, 20) << QColor(Qt::red);
    QTest::newRow("moved, old place empty") << QByteArray("x") << QVariant(50) << QPoint(20, 20) << QColor(Qt::black);
    QTest::newRow("hidden") << QByteArray("visible") << QVariant(false) << QPoint(20, 20) << QColor(Qt::black);
    QTest::newRow("translucent") << QByteArray("opacity") << QVariant(0.5) << QPoint(20, 20) << QColor(128, 0, 0);
    QTest::newRow("widened") << QByteArray("width") << QVariant(60) << QPoint(60, 20) << QColor(Qt::red);
    QTest::newRow("turned about y") << QByteArray("transform") << QVariant() << QPoint(12, 20) << QColor(Qt::black);
}

void TestBridgeFallback::followsTheItem()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    BridgeFixture fixture;
    QByteArray document = boardDocument;
    if (property == "transform")
        document.replace("height: 20\n", "height: 20\n transform: Rotation { origin.x: 15; axis { x: 0; y: 1; z: 0 } angle: 70 }\n");
    start(fixture, document);
    drawFrames(3);
    if (value.isValid())
        QVERIFY(fixture.item(QStringLiteral("board"))->setProperty(property.constData(), value));
    const QImage image = drawFrames(3);
    QVERIFY2(near(image.pixelColor(point), colour), qPrintable(image.pixelColor(point).name()));
}

void TestBridgeFallback::layerDrawsItsChildrenOnce()
{
    BridgeFixture fixture;
    MessageLog log;
    start(fixture, "Item { width: 100; height: 80\n"
                   "  Item { objectName: \"group\"; width: 60; height: 60; opacity: 0.5; layer.enabled: true\n"
                   "    Rectangle { objectName: \"under\"; width: 40; height: 40; color: \"red\" }\n"
                   "    Rectangle { objectName: \"over\"; x: 20; y: 20; width: 40; height: 40; color: \"lime\" } } }");
    const QImage image = drawFrames(2);
    // The children are in the group's picture, not drawn again on their own.
    QVERIFY(fixture.nodeOf(QStringLiteral("group")));
    QVERIFY(!fixture.nodeOf(QStringLiteral("under")));
    QVERIFY(!fixture.nodeOf(QStringLiteral("over")));
    // Where they overlap only the upper one shows, at the group's opacity.
    QVERIFY2(near(image.pixelColor(30, 30), QColor(0, 128, 0)), qPrintable(image.pixelColor(30, 30).name()));
    QVERIFY2(near(image.pixelColor(10, 10), QColor(128, 0, 0)), qPrintable(image.pixelColor(10, 10).name()));
    // Qt Quick's own source for the layer is not drawn as a second item.
    QCOMPARE(fixture.rootLayer->childCount(), 1);

    // A child's change reaches the picture.
    fixture.root->findChild<QQuickItem *>(QStringLiteral("over"))->setProperty("color", QColor(Qt::blue));
    const QImage changed = drawFrames(2);
    QVERIFY2(near(changed.pixelColor(30, 30), QColor(0, 0, 128)), qPrintable(changed.pixelColor(30, 30).name()));
}

void TestBridgeFallback::layerOfEngineOnlyItemsIsDrawnItemByItem()
{
    // Qt Quick draws nothing for Kelvo's own image: a layer of it would come out empty.
    qmlRegisterType<SimpleImage>("KelvoFallbackTest", 1, 0, "EngineImage");
    BridgeFixture fixture;
    start(fixture, "import KelvoFallbackTest 1.0\n"
                   "Item { width: 100; height: 80\n"
                   "  Item { objectName: \"group\"; width: 60; height: 60; opacity: 0.5; layer.enabled: true\n"
                   "    Rectangle { objectName: \"under\"; width: 40; height: 40; color: \"red\" }\n"
                   "    EngineImage { objectName: \"picture\"; width: 20; height: 20 } } }");
    drawFrames(1);
    const engine::NodePtr group = fixture.nodeOf(QStringLiteral("group"));
    QVERIFY(group);
    QVERIFY(!std::dynamic_pointer_cast<engine::PictureNode>(group->childByTag(EngineFallbackManager::pictureTag)));
    QVERIFY(fixture.nodeOf(QStringLiteral("under")));
    QVERIFY(fixture.nodeOf(QStringLiteral("picture")));
}

void TestBridgeFallback::itemNeedingShadersIsReportedOnce()
{
    BridgeFixture fixture;
    MessageLog log;
    start(fixture, "Item { width: 100; height: 80\n"
                   "  ShaderEffect { objectName: \"effect\"; width: 20; height: 20 } }");
    drawFrames(3);
    QVERIFY(fixture.nodeOf(QStringLiteral("effect")));
    QCOMPARE(log.count(QStringLiteral("ShaderEffect (at file:///bridge-test.qml:3) is not drawn")), 1);
}

QTEST_MAIN(TestBridgeFallback)
#include "tst_bridge_fallback.moc"
