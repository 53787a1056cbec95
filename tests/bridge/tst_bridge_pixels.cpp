/*
 * Draws a mirrored document into a texture with OpenGL and compares single pixels with the places
 * Qt Quick would give the items. draw() sizes the director, puts the fixture's root layer into a
 * scene, mirrors the document and reads back the picture; the rows then check one point each of
 * the same document. The context made current in initTestCase() has to stay current until
 * cleanupTestCase().
 */
#include "BridgeFixture.h"

#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QTest>

// What a mirrored document looks like when the engine draws it.
class TestBridgePixels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mirroredDocumentIsDrawnWhereQtQuickWouldPlaceIt_data();
    void mirroredDocumentIsDrawnWhereQtQuickWouldPlaceIt();

private:
    QImage draw(BridgeFixture &fixture, const QByteArray &qml);

    // Declared before the context, so that it is destroyed after it.
    QOffscreenSurface surface;
    QOpenGLContext context;
};

void TestBridgePixels::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    surface.create();
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
}

void TestBridgePixels::cleanupTestCase()
{
    context.doneCurrent();
}

QImage TestBridgePixels::draw(BridgeFixture &fixture, const QByteArray &qml)
{
    const QSize size(100, 80);
    engine::Director &director = engine::Director::instance();
    director.reshape(QSizeF(size));
    engine::ScenePtr scene = engine::Scene::create();
    scene->addChild(fixture.rootLayer, 0, 0);
    // The target has to be known before mirror() creates nodes for it.
    fixture.wrapper->setTargetScene(fixture.rootLayer.get());
    fixture.mirror(qml);
    director.runWithScene(scene);

    engine::Renderer renderer;
    engine::RenderTexture target(size);
    // A failed begin() gives a null image, which the test catches with isNull().
    if (!target.begin())
        return {};
    renderer.beginFrame(size, director.windowSize());
    director.drawScene(renderer);
    renderer.endFrame();
    target.end();
    return target.toImage().convertToFormat(QImage::Format_RGB32);
}

void TestBridgePixels::mirroredDocumentIsDrawnWhereQtQuickWouldPlaceIt_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red rectangle below the top-left corner") << QPoint(12, 12) << QColor(255, 0, 0);
    QTest::newRow("left of the red rectangle") << QPoint(8, 12) << QColor(0, 0, 0);
    // The blue child starts at 10 + 5 = 15 and ends at 20 in both directions.
    QTest::newRow("child placed in its parent") << QPoint(17, 16) << QColor(0, 0, 255);
    QTest::newRow("half transparent green over black") << QPoint(12, 60) << QColor(0, 127, 0);
    QTest::newRow("flickable content inside the clip") << QPoint(62, 12) << QColor(255, 255, 0);
    // The content is 100 wide and would reach x 160; the clip ends it at 80.
    QTest::newRow("flickable content outside the clip") << QPoint(85, 12) << QColor(0, 0, 0);
}

void TestBridgePixels::mirroredDocumentIsDrawnWhereQtQuickWouldPlaceIt()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, color);
    BridgeFixture fixture;
    const QImage image = draw(fixture, "Item { width: 100; height: 80\n"
                                       "  Rectangle { x: 10; y: 10; width: 30; height: 20; color: \"red\"\n"
                                       "    Rectangle { x: 5; y: 5; width: 5; height: 5; color: \"blue\" } }\n"
                                       "  Rectangle { x: 10; y: 50; width: 20; height: 20; color: \"lime\"; opacity: 0.5 }\n"
                                       "  Flickable { x: 60; y: 10; width: 20; height: 20; clip: true\n"
                                       "    contentWidth: 100; contentHeight: 100\n"
                                       "    Rectangle { width: 100; height: 100; color: \"yellow\" } } }");
    QVERIFY(!image.isNull());
    const QColor actual = image.pixelColor(point);
    // Blending 255 at half opacity gives 127.5, so rounding may go either way; 2 per channel
    // allows for that.
    QVERIFY2(qAbs(actual.red() - color.red()) <= 2 && qAbs(actual.green() - color.green()) <= 2
                 && qAbs(actual.blue() - color.blue()) <= 2,
             qPrintable(actual.name()));
}

QTEST_MAIN(TestBridgePixels)
#include "tst_bridge_pixels.moc"
