#include "tst_render_support.h"

#include "engine/Director.h"
#include "engine/PictureNode.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <QtTest>

using namespace engine;
using rendertest::pixelAt;
using rendertest::quarters;

// Generated pictures drawn over an area of their node, upright, translucent where they are, and
// batched through the shared atlas.
class RenderPictureNodeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void drawnUprightOverItsArea_data();
    void drawnUprightOverItsArea();
    void translucentWhereThePictureIs();
    void picturesShareOneDrawCall_data();
    void picturesShareOneDrawCall();
    void readTexelForPixelOnlyWhereItLandsSo_data();
    void readTexelForPixelOnlyWhereItLandsSo();

private:
    QImage drawScene(const ScenePtr &scene, const QSize &size);

    std::unique_ptr<rendertest::GlContext> m_gl;
    Renderer m_renderer;
};

void RenderPictureNodeTest::initTestCase()
{
    m_gl = std::make_unique<rendertest::GlContext>();
    QVERIFY2(m_gl->isCurrent(), "no OpenGL context");
}

void RenderPictureNodeTest::init()
{
    Director::resetInstance();
}

QImage RenderPictureNodeTest::drawScene(const ScenePtr &scene, const QSize &size)
{
    return rendertest::drawScene(m_renderer, scene, size);
}

void RenderPictureNodeTest::drawnUprightOverItsArea_data()
{
    // Points in y-up window coordinates; the area is (10, 10) to (30, 30).
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("upper left quarter") << QPoint(12, 27) << QColor(Qt::red);
    QTest::newRow("upper right quarter") << QPoint(27, 27) << QColor(Qt::green);
    QTest::newRow("lower left quarter") << QPoint(12, 12) << QColor(Qt::blue);
    QTest::newRow("lower right quarter") << QPoint(27, 12) << QColor(Qt::white);
    QTest::newRow("left of the area") << QPoint(8, 20) << QColor(Qt::black);
    QTest::newRow("above the area") << QPoint(20, 32) << QColor(Qt::black);
}

void RenderPictureNodeTest::drawnUprightOverItsArea()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    ScenePtr scene = Scene::create();
    PictureNodePtr picture = PictureNode::create();
    // A picture of 8 pixels stretched over 20 points.
    picture->setPicture(quarters(8), QRectF(10, 10, 20, 20));
    scene->addChild(picture);
    const QImage image = drawScene(scene, QSize(40, 40));
    COMPARE_PIXEL(image, point.x(), point.y(), colour, 2);
}

void RenderPictureNodeTest::translucentWhereThePictureIs()
{
    QImage ring(20, 20, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    {
        QPainter painter(&ring);
        painter.fillRect(0, 0, 20, 5, Qt::red);
    }
    ScenePtr scene = Scene::create();
    PictureNodePtr picture = PictureNode::create();
    picture->setPicture(ring, QRectF(0, 0, 20, 20));
    picture->setOpacity(128);
    scene->addChild(picture);
    const QImage image = drawScene(scene, QSize(20, 20));
    COMPARE_PIXEL(image, 10, 18, QColor(128, 0, 0), 2);
    COMPARE_PIXEL(image, 10, 5, QColor(Qt::black), 0);

    picture->clearPicture();
    COMPARE_PIXEL(drawScene(scene, QSize(20, 20)), 10, 18, QColor(Qt::black), 0);
}

void RenderPictureNodeTest::picturesShareOneDrawCall_data()
{
    QTest::addColumn<int>("secondWidth");
    QTest::addColumn<int>("drawCalls");
    QTest::newRow("both fit an atlas page") << 16 << 1;
    // Wider than a page: a texture of its own, still drawn.
    QTest::newRow("one larger than a page") << 1100 << 2;
}

void RenderPictureNodeTest::picturesShareOneDrawCall()
{
    QFETCH(int, secondWidth);
    QFETCH(int, drawCalls);
    ScenePtr scene = Scene::create();
    QImage green(secondWidth, 16, QImage::Format_ARGB32_Premultiplied);
    green.fill(Qt::green);
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    PictureNodePtr first = PictureNode::create();
    first->setPicture(red, QRectF(0, 0, 10, 10));
    PictureNodePtr second = PictureNode::create();
    second->setPicture(green, QRectF(20, 0, 10, 10));
    scene->addChild(first);
    scene->addChild(second);
    const QImage image = drawScene(scene, QSize(40, 20));
    QCOMPARE(m_renderer.drawCallsLastFrame(), drawCalls);
    COMPARE_PIXEL(image, 5, 5, QColor(Qt::red), 2);
    COMPARE_PIXEL(image, 25, 5, QColor(Qt::green), 2);
}

void RenderPictureNodeTest::readTexelForPixelOnlyWhereItLandsSo_data()
{
    // A copy of a picture of 8 one-pixel columns, red and blue in turn, drawn beside a copy at (0, 0)
    // at its own size; the colour is that of the first copy's framebuffer pixel at x = 23 (y up). The
    // framebuffer has `density` pixels to the window's unit; areas are in units.
    QTest::addColumn<int>("density");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("on whole pixels: its own column") << 1 << QRectF(20, 0, 8, 8) << QColor(Qt::blue) << 0;
    QTest::newRow("half a pixel across: two columns mixed") << 1 << QRectF(20.5, 0, 8, 8) << QColor(128, 0, 128) << 8;
    QTest::newRow("stretched: filtered between columns") << 1 << QRectF(20, 0, 16, 8) << QColor(64, 0, 191) << 8;
    QTest::newRow("dense framebuffer, on whole pixels") << 2 << QRectF(10, 0, 4, 4) << QColor(Qt::blue) << 0;
    QTest::newRow("dense framebuffer, as many units as texels: stretched") << 2 << QRectF(10, 0, 8, 8)
                                                                           << QColor(64, 0, 191) << 8;
}

void RenderPictureNodeTest::readTexelForPixelOnlyWhereItLandsSo()
{
    QFETCH(int, density);
    QFETCH(QRectF, area);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);
    QImage columns(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < columns.width(); ++x) {
        for (int y = 0; y < columns.height(); ++y)
            columns.setPixelColor(x, y, x % 2 ? Qt::blue : Qt::red);
    }
    ScenePtr scene = Scene::create();
    PictureNodePtr exact = PictureNode::create();
    exact->setPicture(columns, QRectF(0, 0, 8.0 / density, 8.0 / density));
    PictureNodePtr second = PictureNode::create();
    second->setPicture(columns, area);
    // Drawn before the sharp copy, in the same atlas page: a batch that took the later copy's way of
    // reading for both would show here.
    scene->addChild(second);
    scene->addChild(exact);
    const QSize framebuffer(40, 8);
    Director::instance().reshape(QSizeF(framebuffer) / density);
    Director::instance().runWithScene(scene);
    const QImage image = rendertest::drawFrame(m_renderer, framebuffer);
    COMPARE_PIXEL(image, 23, 4, colour, tolerance);
    // The copy on whole pixels keeps its sharp columns however its neighbour in the atlas is read.
    COMPARE_PIXEL(image, 2, 4, QColor(Qt::red), 0);
    COMPARE_PIXEL(image, 3, 4, QColor(Qt::blue), 0);
}

QTEST_MAIN(RenderPictureNodeTest)
#include "tst_render_picturenode.moc"
