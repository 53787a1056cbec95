/*
 * Checks, by reading pixels and draw statistics back, how sprites listed in a batch's atlas are
 * drawn while they stay children of other nodes. The drawing tests build a scene from a small
 * sheet, put sprites in the atlas with insertSprite() and render through one shared renderer,
 * whose last-frame counters then describe that scene. initTestCase() has to make the OpenGL
 * context before a frame is drawn, and init() resets the Director before each test. The last two
 * tests look at atlas bookkeeping and at a failed load without drawing.
 */
#include "tst_render_support.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteBatchNode.h"

#include <QPainter>
#include <QTemporaryDir>

using namespace engine;

// Sprites drawn through a batch node: they stay in their own parents' subtrees, the batch draws them
// in atlas order in one pass.
class SpriteBatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void atlasSpritesFollowTheirOwnParents_data();
    void atlasSpritesFollowTheirOwnParents();
    void atlasIndexDecidesWhatIsDrawnOnTop();
    void rotatedAndTrimmedFramesShowThePictureUpright();
    void thousandSpritesOfOneSheetAreOneDrawCall();
    void atlasKeepsOrderAndForgetsDeadSprites();
    void undecodablePictureGivesNoBatchNode();

private:
    QImage draw(const ScenePtr &scene, const QSize &size);

    // Declared before m_renderer and so destroyed after it, which keeps the context object in
    // place while the renderer is torn down. The renderer is constructed with the test object,
    // before initTestCase() fills this pointer.
    std::unique_ptr<rendertest::GlContext> m_gl;
    Renderer m_renderer;
};

namespace {

// 16 x 8: the left half red, the right half blue.
TexturePtr twoColourSheet()
{
    QImage image(16, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is handed to the texture.
    QPainter(&image).fillRect(8, 0, 8, 8, Qt::blue);
    return Texture::fromImage(image);
}

NodePtr holderAt(const NodePtr &parent, const QPointF &position)
{
    NodePtr holder = Node::create();
    holder->setPosition(position);
    parent->addChild(holder);
    return holder;
}

// With the anchor at (0, 0) the sprite's lower left corner lies on the holder's origin: a holder
// at (4, 4) and an 8 x 8 rect cover 4..12 both ways. The sprite is not in an atlas yet; callers
// insert it themselves.
SpritePtr spriteIn(const NodePtr &holder, const TexturePtr &texture, const QRectF &rect)
{
    SpritePtr sprite = Sprite::create(texture, rect);
    sprite->setAnchorPoint(QPointF(0, 0));
    holder->addChild(sprite);
    return sprite;
}

// A picture whose every pixel differs, so a turned or shifted copy shows.
QImage distinctPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // The formula fits pictures up to 6 x 4: the last pixel (5, 3) gives red 240, green 210
        // and blue 45. One more column or row would push red to 280 or green to 260, outside the
        // valid 0..255.
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor(40 + 40 * x, 60 + 50 * y, 255 - 30 * x - 20 * y));
    }
    return picture;
}

// Every pixel of `picture` (top row first) drawn with its top-left corner at window point `topLeft`
// (y up: the row above the picture's top row).
void comparePictureAt(const QImage &drawn, const QImage &picture, const QPoint &topLeft)
{
    // Picture rows count downwards and window rows upwards, so row y lands at topLeft.y() - 1 - y.
    // With the top at 24, a picture 4 rows high is read from window rows 23 down to 20.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            COMPARE_PIXEL(drawn, topLeft.x() + x, topLeft.y() - 1 - y, picture.pixelColor(x, y), 3);
    }
}

} // namespace

void SpriteBatchTest::initTestCase()
{
    m_gl = std::make_unique<rendertest::GlContext>();
    // A failure here makes Qt Test skip all the test functions, so none of them runs without a
    // context.
    QVERIFY2(m_gl->isCurrent(), "no OpenGL context");
}

// Qt Test calls this before every data row as well, so rows of one test do not share Director
// state.
void SpriteBatchTest::init()
{
    Director::resetInstance();
}

QImage SpriteBatchTest::draw(const ScenePtr &scene, const QSize &size)
{
    return rendertest::drawScene(m_renderer, scene, size);
}

void SpriteBatchTest::atlasSpritesFollowTheirOwnParents_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");
    QTest::newRow("moved parent") << QPoint(5, 5) << QColor(255, 0, 0);
    QTest::newRow("scaled parent") << QPoint(22, 18) << QColor(0, 0, 255);
    QTest::newRow("outside every sprite") << QPoint(30, 28) << QColor(0, 0, 0);
    QTest::newRow("hidden grandparent") << QPoint(44, 8) << QColor(0, 0, 0);
    QTest::newRow("half transparent grandparent") << QPoint(44, 24) << QColor(128, 0, 0);
    QTest::newRow("own opacity") << QPoint(56, 24) << QColor(0, 0, 64);
}

void SpriteBatchTest::atlasSpritesFollowTheirOwnParents()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, color);
    const TexturePtr sheet = twoColourSheet();
    ScenePtr scene = Scene::create();
    SpriteBatchNodePtr batch = SpriteBatchNode::create(sheet);
    scene->addChild(batch);
    const NodePtr tree = holderAt(scene, QPointF());

    // The scaled holder makes the 8 x 8 blue sprite cover x 8..24 and y 4..20. The row's point
    // (22, 18) is blue only if the parent's scale reaches the sprite; unscaled it would end at
    // (16, 12).
    NodePtr scaled = holderAt(tree, QPointF(8, 4));
    scaled->setScale(2);
    // The visibility and the opacity are set two levels above the sprites, so the rows also show
    // that they are inherited through the plain holder in between.
    const NodePtr hidden = holderAt(tree, QPointF(40, 4));
    hidden->setVisible(false);
    const NodePtr faded = holderAt(tree, QPointF(40, 20));
    faded->setOpacity(128);
    const std::vector<SpritePtr> sprites{
        spriteIn(holderAt(tree, QPointF(4, 4)), sheet, QRectF(0, 0, 8, 8)),
        spriteIn(scaled, sheet, QRectF(8, 0, 8, 8)),
        spriteIn(holderAt(hidden, QPointF()), sheet, QRectF(0, 0, 8, 8)),
        spriteIn(holderAt(faded, QPointF()), sheet, QRectF(0, 0, 8, 8)),
        spriteIn(holderAt(tree, QPointF(52, 20)), sheet, QRectF(8, 0, 8, 8)),
    };
    sprites.back()->setOpacity(64);
    // Inserting at spriteCount() appends, so atlas order equals the order of the vector.
    for (const SpritePtr &sprite : sprites)
        batch->insertSprite(sprite, batch->spriteCount());

    const QImage image = draw(scene, QSize(64, 32));
    QVERIFY(!image.isNull());
    COMPARE_PIXEL(image, point.x(), point.y(), color, 2);
    // One call for all sprites, whatever their differing transforms and opacities.
    QCOMPARE(m_renderer.drawCallsLastFrame(), 1);
}

void SpriteBatchTest::atlasIndexDecidesWhatIsDrawnOnTop()
{
    const TexturePtr sheet = twoColourSheet();
    ScenePtr scene = Scene::create();
    SpriteBatchNodePtr batch = SpriteBatchNode::create(sheet);
    // Tree order says red over blue; the atlas decides.
    const NodePtr blueHolder = holderAt(scene, QPointF(4, 4));
    // Blue covers x 4..12 and red x 8..16, so the test point (10, 6) lies in the overlap and shows
    // whichever is drawn last.
    const SpritePtr blue = spriteIn(blueHolder, sheet, QRectF(8, 0, 8, 8));
    const SpritePtr red = spriteIn(holderAt(scene, QPointF(8, 4)), sheet, QRectF(0, 0, 8, 8));
    scene->addChild(batch);
    batch->insertSprite(blue, 0);
    // Index 0 pushes blue to index 1, so blue is drawn later and covers red.
    batch->insertSprite(red, 0);
    QImage image = draw(scene, QSize(24, 16));
    COMPARE_PIXEL(image, 10, 6, QColor(0, 0, 255), 2);

    // Red is in the atlas already, so this moves it instead of adding a second entry. Index 5 is
    // past the end and becomes the last one, 1.
    batch->insertSprite(red, 5);
    QCOMPARE(batch->atlasIndexOf(red.get()), 1);
    image = draw(scene, QSize(24, 16));
    COMPARE_PIXEL(image, 10, 6, QColor(255, 0, 0), 2);
}

void SpriteBatchTest::rotatedAndTrimmedFramesShowThePictureUpright()
{
    // A 6 x 4 picture stored turned a quarter clockwise at (1, 1), and an 8 x 8 picture of which only
    // the 4 x 2 part at (1, 2) is stored, at (9, 1).
    const QImage upright = distinctPicture(QSize(6, 4));
    const QImage trimmedPart = distinctPicture(QSize(4, 2));
    QImage sheetImage(16, 16, QImage::Format_ARGB32_Premultiplied);
    sheetImage.fill(Qt::transparent);
    {
        QPainter painter(&sheetImage);
        painter.drawImage(1, 1, upright.transformed(QTransform().rotate(90)));
        painter.drawImage(9, 1, trimmedPart);
    }
    const TexturePtr sheet = Texture::fromImage(sheetImage);
    // The rect has the stored size, 4 x 6, while the last argument is the upright size, 6 x 4.
    const SpriteFramePtr rotatedFrame = SpriteFrame::create(sheet, QRectF(1, 1, 4, 6), true, QPointF(), QSizeF(6, 4));
    // Trimmed centre (3, 3) against the picture's centre (4, 4), y up.
    const SpriteFramePtr trimmedFrame = SpriteFrame::create(sheet, QRectF(9, 1, 4, 2), false, QPointF(-1, 1), QSizeF(8, 8));

    ScenePtr scene = Scene::create();
    SpriteBatchNodePtr batch = SpriteBatchNode::create(sheet);
    scene->addChild(batch);
    for (const auto &[frame, position] : {std::pair{rotatedFrame, QPointF(4, 20)}, std::pair{trimmedFrame, QPointF(20, 20)}}) {
        SpritePtr sprite = Sprite::create(frame);
        sprite->setAnchorPoint(QPointF(0, 0));
        holderAt(scene, position)->addChild(sprite);
        batch->insertSprite(sprite, batch->spriteCount());
    }
    const QImage image = draw(scene, QSize(32, 32));
    QVERIFY(!image.isNull());

    comparePictureAt(image, upright, QPoint(4, 24));
    // The untrimmed 8 x 8 box spans y 20..28; the stored part starts 2 rows below its top.
    comparePictureAt(image, trimmedPart, QPoint(21, 26));
    // These three points lie just left of, right of and above the stored part, which covers x
    // 21..24 and y 24..25. They stay black because the trimmed border draws nothing.
    COMPARE_PIXEL(image, 20, 25, QColor(0, 0, 0), 2);
    COMPARE_PIXEL(image, 25, 25, QColor(0, 0, 0), 2);
    COMPARE_PIXEL(image, 22, 26, QColor(0, 0, 0), 2);
}

void SpriteBatchTest::thousandSpritesOfOneSheetAreOneDrawCall()
{
    const TexturePtr sheet = twoColourSheet();
    ScenePtr scene = Scene::create();
    SpriteBatchNodePtr batch = SpriteBatchNode::create(sheet);
    scene->addChild(batch);
    for (int i = 0; i < 1000; ++i) {
        // The holders spread over x 0..59 and y 0..16, and the rects alternate between the two
        // halves of the sheet, so neither differing transforms nor differing rects may split the
        // batch.
        const SpritePtr sprite = spriteIn(holderAt(scene, QPointF(i % 60, i / 60)), sheet, QRectF((i % 2) * 8, 0, 8, 8));
        batch->insertSprite(sprite, i);
    }
    draw(scene, QSize(64, 32));
    QCOMPARE(m_renderer.drawCallsLastFrame(), 1);
    QCOMPARE(m_renderer.quadsLastFrame(), 1000);
}

void SpriteBatchTest::atlasKeepsOrderAndForgetsDeadSprites()
{
    const TexturePtr sheet = twoColourSheet();
    SpriteBatchNodePtr batch = SpriteBatchNode::create(sheet);
    SpritePtr first = Sprite::create(sheet);
    SpritePtr second = Sprite::create(sheet);
    SpritePtr third = Sprite::create(sheet);
    batch->insertSprite(first, 0);
    // A negative index is clamped to 0, which puts third before first; second then goes between
    // them at index 1.
    batch->insertSprite(third, -3);
    batch->insertSprite(second, 1);
    QCOMPARE(batch->sprites(), (std::vector<SpritePtr>{third, second, first}));
    // A sprite in an atlas does not draw itself, or it would appear twice. Leaving the atlas, by
    // removal or by the batch's end, makes it drawable again.
    QVERIFY(!first->isDrawable());

    batch->removeSprite(first.get());
    QVERIFY(first->isDrawable());
    QCOMPARE(batch->atlasIndexOf(first.get()), -1);

    // This was the last owner, since the atlas does not keep its sprites alive; the entry
    // disappears and third remains.
    second.reset();
    QCOMPARE(batch->sprites(), std::vector<SpritePtr>{third});

    batch.reset();
    QVERIFY(third->isDrawable());
}

void SpriteBatchTest::undecodablePictureGivesNoBatchNode()
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // This has to be set before the load, and the test also fails if the warning naming the file
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("broken\\.png")));
    QVERIFY(!SpriteBatchNode::create(path));
}

QTEST_MAIN(SpriteBatchTest)
#include "tst_sprites_batch.moc"
