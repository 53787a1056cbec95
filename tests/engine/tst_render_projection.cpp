#include "tst_render_support.h"

#include "engine/Director.h"
#include "engine/PictureNode.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <QtTest>

using namespace engine;
using rendertest::pixelAt;

// A node turned out of the screen's plane carries a perspective term that reaches everything drawn
// below it: a square under it becomes the trapezoid the projection makes of it, not a parallelogram.
class RenderProjectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void childrenOfAProjectedNodeArePerspective_data();
    void childrenOfAProjectedNodeArePerspective();

private:
    std::unique_ptr<rendertest::GlContext> m_gl;
};

void RenderProjectionTest::initTestCase()
{
    m_gl = std::make_unique<rendertest::GlContext>();
    QVERIFY2(m_gl->isCurrent(), "no OpenGL context");
}

void RenderProjectionTest::init()
{
    Director::resetInstance();
}

void RenderProjectionTest::childrenOfAProjectedNodeArePerspective_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sprite") << QStringLiteral("sprite");
    QTest::newRow("picture") << QStringLiteral("picture");
}

void RenderProjectionTest::childrenOfAProjectedNodeArePerspective()
{
    QFETCH(QString, kind);
    QImage red(8, 8, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);

    // The 40-point square, placed at (5, 5), with its right edge shrunk to the middle half, y up. The
    // projection stands in for the node's position.
    QTransform projection;
    QVERIFY(QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(40, 0), QPointF(40, 40), QPointF(0, 40)}),
                                   QPolygonF({QPointF(5, 5), QPointF(45, 15), QPointF(45, 35), QPointF(5, 45)}),
                                   projection));
    QVERIFY(projects(projection));
    ScenePtr scene = Scene::create();
    NodePtr turned = Node::create();
    turned->setProjection(projection);
    scene->addChild(turned);
    // A child placed in the turned node's space, so the product of the two transforms is what counts.
    NodePtr placed = Node::create();
    turned->addChild(placed);
    if (kind == QLatin1String("sprite")) {
        SpritePtr sprite = Sprite::create(Texture::fromImage(red));
        sprite->setAnchorPoint(QPointF(0, 0));
        sprite->setScale(5);
        placed->addChild(sprite);
    } else {
        PictureNodePtr picture = PictureNode::create();
        picture->setPicture(red, QRectF(0, 0, 40, 40));
        placed->addChild(picture);
    }

    Renderer renderer;
    const QImage image = rendertest::drawScene(renderer, scene, QSize(50, 50));
    QVERIFY(!image.isNull());

    // The left edge spans the whole height, the right one the middle half.
    COMPARE_PIXEL(image, 10, 40, QColor(Qt::red), 2);
    COMPARE_PIXEL(image, 40, 25, QColor(Qt::red), 2);
    COMPARE_PIXEL(image, 43, 43, QColor(Qt::black), 0);
    COMPARE_PIXEL(image, 43, 7, QColor(Qt::black), 0);
}

QTEST_MAIN(RenderProjectionTest)
#include "tst_render_projection.moc"
