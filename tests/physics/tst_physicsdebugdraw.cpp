#include "../bridge/BridgeFixture.h"

#include "frame/KelvoScheduler.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "physics/Box2DDebugDraw.h"
#include "physics/Box2DPlugin.h"
#include "physics/Box2DWorld.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// A static 20 px box at (10, 10), a static circle of radius 10 centred at
// (70, 30), and a distance joint between two static points at y 65, drawn
// over a black frame.
const QByteArray kScene = R"(
import Box2D 1.0
Item { width: 100; height: 80
  World { id: world }
  Body { bodyType: Body.Static; x: 10; y: 10; fixtures: Box { width: 20; height: 20 } }
  Body { bodyType: Body.Static; x: 70; y: 30; fixtures: Circle { radius: 10 } }
  Body { id: left; bodyType: Body.Static; x: 10; y: 65 }
  Body { id: right; bodyType: Body.Static; x: 90; y: 65 }
  DistanceJoint { world: world; bodyA: left; bodyB: right }
  DebugDraw { objectName: "debug"; world: world; width: 100; height: 80 }
})";

bool isBlackish(const QColor &color)
{
    return color.red() < 24 && color.green() < 24 && color.blue() < 24;
}

} // namespace

class TestPhysicsDebugDraw : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void shapesAndJointsAppearWhereTheBodiesAre();
    void hiddenOverlayPaintsNothing_data();
    void hiddenOverlayPaintsNothing();
    void replacedWorldNoLongerRepaints();

private:
    QImage drawFrame(BridgeFixture &fixture);
    void stepWorld(int frames);

    QOffscreenSurface surface;
    QOpenGLContext context;
    KelvoScheduler scheduler;
};

void TestPhysicsDebugDraw::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Box2DPlugin plugin;
    surface.create();
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
}

void TestPhysicsDebugDraw::cleanupTestCase()
{
    context.doneCurrent();
}

void TestPhysicsDebugDraw::stepWorld(int frames)
{
    // The overlay joins the engine tree on the first turn of the event loop.
    QCoreApplication::processEvents();
    for (int i = 0; i < frames; ++i)
        scheduler.scheduleUpdates(1.0f / 60);
}

QImage TestPhysicsDebugDraw::drawFrame(BridgeFixture &fixture)
{
    const QSize size(100, 80);
    engine::Director &director = engine::Director::instance();
    director.reshape(QSizeF(size));
    // Places the root layer at the top of the window of that size.
    fixture.wrapper->setTargetScene(fixture.rootLayer.get());
    engine::ScenePtr scene = engine::Scene::create();
    scene->addChild(fixture.rootLayer, 0, 0);
    director.runWithScene(scene);
    engine::Renderer renderer;
    engine::RenderTexture target(size);
    if (!target.begin())
        return {};
    renderer.beginFrame(size, director.windowSize());
    director.drawScene(renderer);
    renderer.endFrame();
    target.end();
    return target.toImage().convertToFormat(QImage::Format_RGB32);
}

void TestPhysicsDebugDraw::shapesAndJointsAppearWhereTheBodiesAre()
{
    BridgeFixture fixture;
    fixture.view.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &scheduler);
    fixture.view.rootContext()->setContextProperty(QStringLiteral("engineWrapper"), fixture.wrapper.get());
    QVERIFY(fixture.mirror(kScene));
    stepWorld(3);
    const QImage frame = drawFrame(fixture);
    QVERIFY(!frame.isNull());
    // Box2D fills static shapes in a pale green.
    for (const QPoint &inside : {QPoint(20, 20), QPoint(70, 30)}) {
        const QColor color = frame.pixelColor(inside);
        QVERIFY2(color.green() > 200 && color.red() < 150 && color.blue() < 150,
                 qPrintable(QStringLiteral("(%1, %2) is %3").arg(inside.x()).arg(inside.y()).arg(color.name())));
    }
    QVERIFY2(!isBlackish(frame.pixelColor(50, 65)), qPrintable(frame.pixelColor(50, 65).name()));
    for (const QPoint &empty : {QPoint(45, 20), QPoint(50, 45), QPoint(70, 5)})
        QVERIFY2(isBlackish(frame.pixelColor(empty)), qPrintable(frame.pixelColor(empty).name()));
}

void TestPhysicsDebugDraw::hiddenOverlayPaintsNothing_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("invisible") << QByteArray("visible");
    QTest::newRow("transparent") << QByteArray("opacity");
}

void TestPhysicsDebugDraw::hiddenOverlayPaintsNothing()
{
    QFETCH(QByteArray, property);
    BridgeFixture fixture;
    fixture.view.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &scheduler);
    fixture.view.rootContext()->setContextProperty(QStringLiteral("engineWrapper"), fixture.wrapper.get());
    QVERIFY(fixture.mirror(kScene));
    auto *overlay = fixture.root->findChild<Box2DDebugDraw *>(QStringLiteral("debug"));
    overlay->setProperty(property.constData(), property == "visible" ? QVariant(false) : QVariant(0.0));
    stepWorld(3);
    QVERIFY(overlay->image().isNull());
    QVERIFY(isBlackish(drawFrame(fixture).pixelColor(20, 20)));
}

void TestPhysicsDebugDraw::replacedWorldNoLongerRepaints()
{
    BridgeFixture fixture;
    fixture.view.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &scheduler);
    fixture.view.rootContext()->setContextProperty(QStringLiteral("engineWrapper"), fixture.wrapper.get());
    QVERIFY(fixture.mirror(kScene));
    auto *overlay = fixture.root->findChild<Box2DDebugDraw *>(QStringLiteral("debug"));
    Box2DWorld *world = overlay->world();
    overlay->setWorld(world);
    stepWorld(2);
    QVERIFY(!overlay->image().isNull());
    const QImage painted = overlay->image();
    overlay->setWorld(nullptr);
    QSignalSpy stepped(world, &Box2DWorld::stepped);
    stepWorld(3);
    QVERIFY(stepped.count() > 0);
    QCOMPARE(overlay->image().cacheKey(), painted.cacheKey());
}

QTEST_MAIN(TestPhysicsDebugDraw)
#include "tst_physicsdebugdraw.moc"
