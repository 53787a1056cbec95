/*
 * Draws small scenes into images and checks single pixels as well as the draw calls and quads the
 * renderer counts. drawScene() runs a scene and draws its first frame; drawAgain() draws the
 * running scene once more with the same renderer, so a test can change a node in between and see
 * how many quads were written anew. The label and rectangle tests then draw a fresh node in the
 * same state and demand an identical image. initTestCase() has to create the OpenGL context before
 * anything is drawn.
 */
#include "tst_render_support.h"

#include "engine/ClippingNode.h"
#include "engine/ColorLayer.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RectangleNode.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <QPainter>
#include <QTextLayout>
#include <QtTest>

using namespace engine;
using rendertest::quarters;
using rendertest::pixelAt;

namespace {

// Sprites made from this cover 4x4 pixels, on which the spacing and the sample points of the
// sprite tests rest.
TexturePtr solidTexture(const QColor &color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return Texture::fromImage(image);
}

// Takes SVG colour names and #rrggbb. In SVG names pure green is "lime", equal to Qt::green, while
// "green" is the darker #008000.
QColor named(const QString &name)
{
    return QColor::fromString(name);
}

// The smallest rectangle (y up) holding every pixel that differs from `background`.
QRect boundsOfNonBackground(const QImage &image, const QColor &background)
{
    // Uniting a null rectangle with another gives the other, so the first differing pixel starts
    // the box. If no pixel differs, the result stays null, which callers detect with isEmpty() or
    // isValid().
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixelAt(image, x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// One line laid out by Qt, handed to the label as glyphs, as a UI toolkit's text item does.
class GlyphPainter : public LabelPainter
{
public:
    explicit GlyphPainter(const QString &text) : m_layout(text, font())
    {
        // A QTextLayout has glyphs and bounds only once lines were created between these calls. A
        // line that is given no width takes the whole text.
        m_layout.beginLayout();
        m_layout.createLine().setPosition(QPointF());
        m_layout.endLayout();
    }
    QRectF bounds() const override { return m_layout.boundingRect(); }
    void paint(QPainter &painter) const override
    {
        // White paint, together with paintsInColour() returning false, leaves the colour to the
        // label, which the tests change through setColor().
        painter.setPen(Qt::white);
        m_layout.draw(&painter, QPointF());
    }
    bool paintsInColour() const override { return false; }
    bool glyphRuns(QList<QGlyphRun> *runs) const override
    {
        *runs = m_layout.glyphRuns();
        // Tells the label that the runs can be used; labelGlyphsKeepTheirQuads() confirms with
        // drawsGlyphs() that it took them.
        return true;
    }

private:
    static QFont font()
    {
        QFont font;
        // A size in pixels does not depend on the screen's resolution, and 16 matches the size
        // glyphLabel() gives the label.
        font.setPixelSize(16);
        return font;
    }
    QTextLayout m_layout;
};

// The text goes to the label and to its painter separately, so whoever changes the string must
// install a new painter too. Anchor and position are whole numbers, which puts the label on whole
// pixels.
LabelPtr glyphLabel(const QString &text)
{
    LabelPtr label = Label::create(text, QSizeF(60, 20), TextAlignment::Left, QString(), 16);
    label->setPainter(std::make_shared<GlyphPainter>(text));
    label->setAnchorPoint(QPointF(0, 0));
    label->setPosition(QPointF(4, 6));
    label->setColor({255, 200, 0});
    return label;
}

} // namespace

class RenderNodesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void colourLayer();
    void rotatedSprite_data();
    void rotatedSprite();
    void spriteBatching_data();
    void spriteBatching();
    void keptQuads_data();
    void keptQuads();
    void subtreeShownAgainDrawsWhereItMovedMeanwhile();
    void clipping_data();
    void clipping();
    void rotatedClipping();
    void label();
    void labelGlyphsKeepTheirQuads_data();
    void labelGlyphsKeepTheirQuads();
    void labelGlyphsReadTexelForPixelOnlyOnWholePixels_data();
    void labelGlyphsReadTexelForPixelOnlyOnWholePixels();
    void rectanglesKeepTheirQuads_data();
    void rectanglesKeepTheirQuads();

private:
    QImage drawScene(const ScenePtr &scene, const QSize &size, Color4B clear = {0, 0, 0, 255});
    QImage drawAgain(const QSize &size);

    // Declared before the renderer, so it is destroyed after it: the renderer can still release
    // its OpenGL objects while the context exists.
    std::unique_ptr<rendertest::GlContext> m_gl;
    // Shared by all tests. Its counters describe the last frame only, so they must be read before
    // the next draw.
    Renderer m_renderer;
};

void RenderNodesTest::initTestCase()
{
    m_gl = std::make_unique<rendertest::GlContext>();
    // A failure here makes QtTest skip all the tests of the class.
    QVERIFY2(m_gl->isCurrent(), "no OpenGL context");
}

void RenderNodesTest::init()
{
    // Runs before each data row too, so no scene stays behind from the row before.
    Director::resetInstance();
}

QImage RenderNodesTest::drawScene(const ScenePtr &scene, const QSize &size, Color4B clear)
{
    return rendertest::drawScene(m_renderer, scene, size, clear);
}

// Another frame of the running scene, with the same renderer.
QImage RenderNodesTest::drawAgain(const QSize &size)
{
    return rendertest::drawFrame(m_renderer, size);
}

void RenderNodesTest::colourLayer()
{
    ScenePtr scene = Scene::create();
    ColorLayerPtr layer = ColorLayer::create({0, 0, 255, 128}, QSizeF(20, 10));
    layer->setPosition(QPointF(5, 5));
    scene->addChild(layer);

    const QImage image = drawScene(scene, QSize(40, 30), {255, 0, 0, 255});
    // An alpha of 128 out of 255 leaves 127 of the red beneath and adds 128 of blue.
    const QColor halfBlueOverRed(127, 0, 128);
    // The 20x10 layer at (5, 5) covers x 5 to 24 and y 5 to 14. This pixel and the next are its
    // opposite corners; the three after them lie just outside.
    COMPARE_PIXEL(image, 5, 5, halfBlueOverRed, 2);
    COMPARE_PIXEL(image, 24, 14, halfBlueOverRed, 2);
    COMPARE_PIXEL(image, 25, 10, QColor(Qt::red), 0);
    COMPARE_PIXEL(image, 10, 15, QColor(Qt::red), 0);
    COMPARE_PIXEL(image, 4, 4, QColor(Qt::red), 0);
}

void RenderNodesTest::rotatedSprite_data()
{
    // Where each quarter of the picture lands (y up: "top" is the window's upper half).
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("topRight");
    QTest::addColumn<QString>("bottomLeft");
    QTest::addColumn<QString>("bottomRight");

    QTest::newRow("0") << 0.0 << "red" << "lime" << "blue" << "white";
    // A clockwise quarter turn brings the lower left quarter, blue, to the upper left, and the
    // upper left one, red, to the upper right.
    QTest::newRow("90 clockwise") << 90.0 << "blue" << "red" << "white" << "lime";
    QTest::newRow("180") << 180.0 << "white" << "blue" << "lime" << "red";
    QTest::newRow("-90") << -90.0 << "lime" << "white" << "red" << "blue";
}

void RenderNodesTest::rotatedSprite()
{
    QFETCH(qreal, rotation);
    QFETCH(QString, topLeft);
    QFETCH(QString, topRight);
    QFETCH(QString, bottomLeft);
    QFETCH(QString, bottomRight);

    ScenePtr scene = Scene::create();
    SpritePtr sprite = Sprite::create(Texture::fromImage(quarters(32)));
    QVERIFY(sprite);
    // Turning about the centre keeps the square in place at all four angles, so the same sample
    // points serve each row: 24 and 40 lie 8 pixels to either side of the centre at 32.
    sprite->setAnchorPoint(QPointF(0.5, 0.5));
    sprite->setPosition(QPointF(32, 32));
    sprite->setRotation(rotation);
    scene->addChild(sprite);

    const QImage image = drawScene(scene, QSize(64, 64));
    COMPARE_PIXEL(image, 24, 40, named(topLeft), 2);
    COMPARE_PIXEL(image, 40, 40, named(topRight), 2);
    COMPARE_PIXEL(image, 24, 24, named(bottomLeft), 2);
    COMPARE_PIXEL(image, 40, 24, named(bottomRight), 2);
    COMPARE_PIXEL(image, 8, 8, QColor(Qt::black), 0);
    COMPARE_PIXEL(image, 56, 56, QColor(Qt::black), 0);
}

void RenderNodesTest::spriteBatching_data()
{
    QTest::addColumn<QString>("textures"); // one sprite per character, A or B its texture
    QTest::addColumn<int>("drawCalls");

    QTest::newRow("one texture") << "AAAAAAAAAA" << 1;
    // Each change of texture starts a new draw call, so ten alternating sprites need ten. They do
    // not overlap, yet they are not sorted by texture: the order of the scene is kept.
    QTest::newRow("two interleaved") << "ABABABABAB" << 10;
    QTest::newRow("two in runs") << "AAAAABBBBB" << 2;
}

void RenderNodesTest::spriteBatching()
{
    QFETCH(QString, textures);
    QFETCH(int, drawCalls);
    const TexturePtr a = solidTexture(Qt::red);
    const TexturePtr b = solidTexture(Qt::blue);

    ScenePtr scene = Scene::create();
    for (int i = 0; i < textures.size(); ++i) {
        SpritePtr sprite = Sprite::create(textures.at(i) == QLatin1Char('A') ? a : b);
        sprite->setAnchorPoint(QPointF(0, 0));
        // The sprites touch without overlapping, so sprite i fills x from 4i to 4i + 3 and is
        // sampled at 4i + 2.
        sprite->setPosition(QPointF(i * 4, 0));
        scene->addChild(sprite);
    }
    const QImage image = drawScene(scene, QSize(64, 8));
    QCOMPARE(m_renderer.drawCallsLastFrame(), drawCalls);
    // Batching joins draw calls but not quads: the count stays one per sprite.
    QCOMPARE(m_renderer.quadsLastFrame(), int(textures.size()));
    for (int i = 0; i < textures.size(); ++i)
        COMPARE_PIXEL(image, i * 4 + 2, 2, textures.at(i) == QLatin1Char('A') ? QColor(Qt::red) : QColor(Qt::blue), 0);
}

// Three 4x4 sprites in a row under one parent, red, green, blue; between two frames one change. What did
// not change keeps its quad from the first frame, and the second frame still shows the change.
void RenderNodesTest::keptQuads_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("written");
    QTest::addColumn<QStringList>("expected"); // the colour at x = 2, 10, 18, 26 (y = 2)

    // The sprites start at x = 0, 8 and 16, so the fourth sample at 26 sees the background until
    // something moves there.
    const QStringList unchanged{"red", "lime", "blue", "black"};
    QTest::newRow("nothing") << "nothing" << 0 << unchanged;
    // Green goes from x = 8 to 24: the sample at 10 turns black and the one at 26 turns lime.
    QTest::newRow("one sprite moved") << "move green" << 1 << QStringList{"red", "black", "blue", "lime"};
    QTest::newRow("parent moved") << "move parent" << 3 << QStringList{"black", "red", "lime", "blue"};
    QTest::newRow("one sprite tinted") << "tint blue" << 1 << QStringList{"red", "lime", "black", "black"};
    // An opacity of 128 out of 255 over black leaves 128 of each full channel, which is 80 in
    // hexadecimal.
    QTest::newRow("parent half transparent") << "fade parent" << 3
                                             << QStringList{"#800000", "#008000", "#000080", "black"};
    // Quads are kept in place: the sprites after one that no longer draws move up and are written anew.
    QTest::newRow("one sprite hidden") << "hide green" << 1 << QStringList{"red", "black", "blue", "black"};
    // Red no longer draws, so green and blue each move up one place: two quads. Hiding green moves
    // only blue, hence one in the row above.
    QTest::newRow("first sprite fully transparent") << "clear red" << 2 << QStringList{"black", "lime", "blue", "black"};
    // The order becomes green, blue, red, so each place holds another sprite and all three are
    // written. The sprites do not overlap, so the picture stays the same.
    QTest::newRow("order changed") << "raise red" << 3 << QStringList{"red", "lime", "blue", "black"};
    // Flipping a picture of one colour cannot be seen, so only the count shows that the quad was
    // written again.
    QTest::newRow("picture flipped") << "flip blue" << 1 << unchanged;
    // The three sprites share the texture, so one new picture affects all three quads.
    QTest::newRow("texture given a larger picture") << "grow texture" << 3 << unchanged;
    // A sprite that moves rewrites only its positions, unless its colour changed as well.
    QTest::newRow("one sprite moved and tinted") << "move green, tint green blue" << 1
                                                 << QStringList{"red", "black", "blue", "blue"};
    QTest::newRow("parent moved and half transparent") << "move parent, fade parent" << 3
                                                       << QStringList{"black", "#800000", "#008000", "#000080"};
}

void RenderNodesTest::keptQuads()
{
    QFETCH(QString, change);
    QFETCH(int, written);
    QFETCH(QStringList, expected);
    const QSize size(32, 8);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // A white texture leaves each sprite's colour to setColor() alone, so all three can share one
    // texture.
    const TexturePtr shared = solidTexture(Qt::white);

    ScenePtr scene = Scene::create();
    const NodePtr parent = Node::create();
    scene->addChild(parent);
    std::vector<SpritePtr> sprites;
    for (int i = 0; i < 3; ++i) {
        SpritePtr sprite = Sprite::create(shared);
        sprite->setColor({uint8_t(colours[i].red()), uint8_t(colours[i].green()), uint8_t(colours[i].blue())});
        sprite->setAnchorPoint(QPointF(0, 0));
        sprite->setPosition(QPointF(i * 8, 0));
        parent->addChild(sprite);
        sprites.push_back(sprite);
    }
    drawScene(scene, size);
    // The first frame has nothing to keep and must write all three; only then do the counts of the
    // second frame tell what was kept.
    QCOMPARE(m_renderer.quadsWrittenLastFrame(), 3);

    // A row can name several steps, applied before a single redraw. A step without a branch, such
    // as "nothing", changes nothing, so a new step needs its own branch here.
    for (const QString &step : change.split(QStringLiteral(", "))) {
        if (step == "move green")
            sprites[1]->setPosition(QPointF(24, 0));
        else if (step == "move parent")
            parent->setPosition(QPointF(8, 0));
        else if (step == "tint blue")
            sprites[2]->setColor({0, 0, 0});
        else if (step == "tint green blue")
            sprites[1]->setColor({0, 0, 255});
        else if (step == "fade parent")
            parent->setOpacity(128);
        else if (step == "hide green")
            sprites[1]->setVisible(false);
        else if (step == "clear red")
            sprites[0]->setOpacity(0);
        else if (step == "raise red")
            parent->reorderChild(sprites[0].get(), 1);
        else if (step == "flip blue")
            sprites[2]->setFlipX(true);
        else if (step == "grow texture") {
            QImage larger(8, 8, QImage::Format_ARGB32);
            larger.fill(Qt::white);
            shared->setImage(larger);
        }
    }

    const QImage image = drawAgain(size);
    QCOMPARE(m_renderer.quadsWrittenLastFrame(), written);
    for (int i = 0; i < expected.size(); ++i)
        COMPARE_PIXEL(image, i * 8 + 2, 2, named(expected.at(i)), 2);
}

// A hidden subtree is not visited, so it misses its parent's moves; shown again it must not draw
// where it was before it was hidden.
void RenderNodesTest::subtreeShownAgainDrawsWhereItMovedMeanwhile()
{
    const QSize size(32, 8);
    ScenePtr scene = Scene::create();
    const NodePtr mover = Node::create();
    const NodePtr hidden = Node::create();
    SpritePtr sprite = Sprite::create(solidTexture(Qt::red));
    sprite->setAnchorPoint(QPointF(0, 0));
    scene->addChild(mover);
    mover->addChild(hidden);
    hidden->addChild(sprite);
    drawScene(scene, size);

    hidden->setVisible(false);
    drawAgain(size);
    mover->setPosition(QPointF(16, 0));
    // This frame matters: it deals with the move while the subtree is still skipped. Without it,
    // the move and the showing would fall into one frame and the missed update would not be tried.
    drawAgain(size);
    hidden->setVisible(true);
    const QImage image = drawAgain(size);
    // x = 2 is the place from before the hiding, x = 18 lies in the sprite's new span from 16 to
    // 19.
    COMPARE_PIXEL(image, 2, 2, QColor(Qt::black), 0);
    COMPARE_PIXEL(image, 18, 2, QColor(Qt::red), 0);
}

void RenderNodesTest::clipping_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void RenderNodesTest::clipping()
{
    QFETCH(bool, enabled);
    ScenePtr scene = Scene::create();
    ClippingNodePtr clip = ClippingNode::create();
    clip->setPosition(QPointF(10, 10));
    clip->setClippingRegion(QRectF(0, 0, 20, 10)); // window (10,10)-(30,20)
    clip->setClippingEnabled(enabled);
    ColorLayerPtr inside = ColorLayer::create({0, 255, 0, 255}, QSizeF(40, 40));
    inside->setPosition(QPointF(-10, -10)); // covers the whole window
    clip->addChild(inside);
    scene->addChild(clip);
    // A sibling drawn after the clipping node is not clipped.
    ColorLayerPtr after = ColorLayer::create({0, 0, 255, 255}, QSizeF(2, 2));
    scene->addChild(after);

    const QImage image = drawScene(scene, QSize(40, 40));
    // With clipping off, the layer covers the whole window, so the points outside the region are
    // green as well.
    const QColor outside = enabled ? QColor(Qt::black) : QColor(Qt::green);
    // The region's first and last pixels are (10, 10) and (29, 19). The next two points, at x = 30
    // and y = 20, are the first beyond its right and top edges.
    COMPARE_PIXEL(image, 10, 10, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 29, 19, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 30, 15, outside, 0);
    COMPARE_PIXEL(image, 15, 20, outside, 0);
    COMPARE_PIXEL(image, 9, 9, outside, 0);
    COMPARE_PIXEL(image, 35, 35, outside, 0);
    // The blue sibling lies outside the clipping region, so it would vanish if clipping stayed in
    // force after the node.
    COMPARE_PIXEL(image, 1, 1, QColor(Qt::blue), 0);
}

void RenderNodesTest::rotatedClipping()
{
    // A 20x20 clipping node turned by 45 degrees about its centre at (20, 20): the rotated square clips,
    // not the box that holds it.
    ScenePtr scene = Scene::create();
    ClippingNodePtr clip = ClippingNode::create();
    // The anchor is a fraction of the content size: 0.5 of 20 puts the turning point at (10, 10),
    // the middle of the clipping region.
    clip->setContentSize(QSizeF(20, 20));
    clip->setAnchorPoint(QPointF(0.5, 0.5));
    clip->setPosition(QPointF(20, 20));
    clip->setRotation(45);
    clip->setClippingRegion(QRectF(0, 0, 20, 20));
    clip->setClippingEnabled(true);
    ColorLayerPtr inside = ColorLayer::create({0, 255, 0, 255}, QSizeF(80, 80));
    // The 80x80 layer is centred on the turning point and reaches at least 40 pixels from it at
    // any angle. The window's corners are about 28 away, so only clipping can leave black pixels.
    inside->setPosition(QPointF(-30, -30));
    clip->addChild(inside);
    scene->addChild(clip);

    const QImage image = drawScene(scene, QSize(40, 40));
    COMPARE_PIXEL(image, 20, 20, QColor(Qt::green), 0);
    // The turned square reaches 14.1 pixels (half of 20 times the root of 2) from its centre along
    // each axis, so points 12 pixels straight above or to the left are inside.
    COMPARE_PIXEL(image, 20, 32, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 8, 20, QColor(Qt::green), 0);
    // This corner and the next lie within the box around the turned square, which spans about 6 to
    // 34, but outside its slanted edges. Clipping to that box would leave them green.
    COMPARE_PIXEL(image, 8, 8, QColor(Qt::black), 0);
    COMPARE_PIXEL(image, 31, 31, QColor(Qt::black), 0);
}

void RenderNodesTest::label()
{
    ScenePtr scene = Scene::create();
    LabelPtr label = Label::create(QStringLiteral("Kelvo"), QSizeF(0, 0), TextAlignment::Left, QString(), 24);
    label->setAnchorPoint(QPointF(0, 0));
    label->setPosition(QPointF(20, 30));
    label->setColor({255, 200, 0});
    scene->addChild(label);

    const QImage image = drawScene(scene, QSize(200, 100));
    // Read after the frame was drawn; the label was created with a size of 0x0, so this size comes
    // from its text.
    const QSizeF size = label->contentSize();
    QVERIFY(size.width() > 24 && size.height() > 12);
    const QRect box = boundsOfNonBackground(image, QColor(Qt::black));
    QVERIFY2(!box.isEmpty(), "the label drew nothing");
    // Fractions are rounded up so that a partly covered last column or row still counts as inside.
    const QRect contentBox(20, 30, qCeil(size.width()), qCeil(size.height()));
    QVERIFY2(contentBox.contains(box), qPrintable(QStringLiteral("text drawn outside its box")));
    QVERIFY(box.width() > size.width() / 2); // five letters fill most of the line

    // The fully covered pixels of the glyphs carry the label's colour.
    QColor brightest(Qt::black);
    // Pixels on the glyphs' edges are blended with the black background and have less red than
    // 255, so the one with the most red is a fully covered one.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (pixelAt(image, x, y).red() > brightest.red())
                brightest = pixelAt(image, x, y);
    QVERIFY2(rendertest::near(brightest, QColor(255, 200, 0), 3), rendertest::describe(brightest).constData());
}

void RenderNodesTest::labelGlyphsKeepTheirQuads_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("written");
    QTest::newRow("nothing") << "" << 0;
    // Four letters make four quads. Position, colour and opacity each affect all of them, so no
    // change touches just a part of the label.
    QTest::newRow("moved") << "move" << 4;
    QTest::newRow("recoloured") << "tint" << 4;
    QTest::newRow("colour alpha") << "alpha" << 4;
    QTest::newRow("faded") << "fade" << 4;
    // The new text "xy" has two letters, so only two quads are written.
    QTest::newRow("new text") << "text" << 2;
}

// A label drawn from the glyph atlas writes its glyphs' quads only when they change, and what it
// keeps is what a first draw of its new state shows.
void RenderNodesTest::labelGlyphsKeepTheirQuads()
{
    QFETCH(QString, change);
    QFETCH(int, written);
    const QSize size(64, 32);
    ScenePtr scene = Scene::create();
    LabelPtr label = glyphLabel(QStringLiteral("abcd"));
    scene->addChild(label);
    drawScene(scene, size);
    // Without the glyph route the quad counts below would say nothing about single letters.
    QVERIFY(label->drawsGlyphs());
    QCOMPARE(m_renderer.quadsWrittenLastFrame(), 4);

    QString text = QStringLiteral("abcd");
    if (change == "move")
        label->setPosition(QPointF(5, 6));
    else if (change == "tint")
        label->setColor({0, 255, 255});
    else if (change == "alpha")
        label->setColorAlpha(128);
    else if (change == "fade")
        label->setOpacity(100);
    else if (change == "text")
        text = QStringLiteral("xy");
    // String and painter are replaced together, since the painter holds a layout of its own made
    // from the old text.
    if (text != label->string()) {
        label->setString(text);
        label->setPainter(std::make_shared<GlyphPainter>(text));
    }
    const QImage kept = drawAgain(size);
    QCOMPARE(m_renderer.quadsWrittenLastFrame(), written);
    QVERIFY(boundsOfNonBackground(kept, QColor(Qt::black)).isValid());

    // Takes over the state of the changed label but has never been drawn, so it has no kept quads
    // that could be out of date.
    LabelPtr fresh = glyphLabel(text);
    fresh->setPosition(label->position());
    fresh->setColor(label->color());
    fresh->setColorAlpha(label->colorAlpha());
    fresh->setOpacity(label->opacity());
    // A new director makes sure that the second scene shows the fresh label alone, which the
    // comparison of whole images needs.
    Director::resetInstance();
    ScenePtr again = Scene::create();
    again->addChild(fresh);
    QCOMPARE(drawScene(again, size), kept);
}

void RenderNodesTest::labelGlyphsReadTexelForPixelOnlyOnWholePixels_data()
{
    QTest::addColumn<qreal>("fraction");
    QTest::newRow("half a pixel across") << 0.5;
    QTest::newRow("a quarter pixel across") << 0.25;
}

// Glyphs read texel for pixel show exactly the pixels of a whole-pixel copy; a label between whole
// pixels must still be filtered, and a batch shared with it must not change how the other is read.
void RenderNodesTest::labelGlyphsReadTexelForPixelOnlyOnWholePixels()
{
    QFETCH(qreal, fraction);
    const QSize size(64, 64);
    // Rows of the frame, y down: the lower half holds labels at y = 6, the upper half those at y = 38.
    const QRect lower(0, 32, 64, 32);
    const QRect upper(0, 0, 64, 32);
    // Each call starts with a new director, so an image shows only the labels of its own list.
    const auto drawLabelsAt = [&](const QList<QPointF> &positions) {
        Director::resetInstance();
        ScenePtr scene = Scene::create();
        for (const QPointF &position : positions) {
            LabelPtr label = glyphLabel(QStringLiteral("abcd"));
            label->setPosition(position);
            scene->addChild(label);
        }
        return drawScene(scene, size);
    };
    const QImage sharp = drawLabelsAt({QPointF(4, 6)}).copy(lower);
    // A label at x = 4.5 could be snapped to 4 or to 5. Both whole-pixel pictures are needed to
    // show that it matches neither and was really filtered.
    const QImage nextPixel = drawLabelsAt({QPointF(5, 6)}).copy(lower);
    const QImage mixed = drawLabelsAt({QPointF(4 + fraction, 6), QPointF(4, 38)});
    QVERIFY(mixed.copy(lower) != sharp);
    QVERIFY(mixed.copy(lower) != nextPixel);
    // The label on whole pixels was drawn in the same frame as the shifted one and must still be
    // as sharp as when drawn alone.
    QCOMPARE(mixed.copy(upper), sharp);
}

namespace {

// Each call returns an equal rectangle, so the kept and the fresh one start from the same state.
// At (4, 4), and also after the move to (7, 5), the 30x20 size fits into the 48x32 frame.
RectangleNodePtr borderedRectangle(bool rounded)
{
    RectangleNodePtr rect = RectangleNode::create(QSizeF(30, 20));
    rect->setPosition(QPointF(4, 4));
    rect->setFillColor({200, 40, 40, 255});
    rect->setBorder(2, {20, 20, 220, 255});
    if (rounded)
        rect->setRadius(6);
    return rect;
}

// Applied to the kept and to the fresh rectangle alike, so both end in the same state. A name
// without a branch, such as the empty one, changes nothing.
void changeRectangle(RectangleNode &rect, const QString &change)
{
    if (change == "move")
        rect.setPosition(QPointF(7, 5));
    else if (change == "fill")
        rect.setFillColor({40, 200, 40, 160});
    else if (change == "border colour")
        rect.setBorder(2, {220, 220, 20, 255});
    else if (change == "border width")
        rect.setBorder(4, {20, 20, 220, 255});
    else if (change == "gradient")
        rect.setGradient({{0, {255, 255, 255, 255}}, {0.5, {0, 0, 0, 255}}, {1, {255, 0, 255, 128}}},
                         RectangleNode::Orientation::Vertical);
    else if (change == "radius")
        rect.setRadius(rect.radius() + 3);
    else if (change == "size")
        rect.setContentSize(QSizeF(24, 18));
    else if (change == "fade")
        rect.setOpacity(100);
}

} // namespace

void RenderNodesTest::rectanglesKeepTheirQuads_data()
{
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<QString>("change");
    // Quads written in the second frame. Any change rewrites the whole rectangle, so even a new
    // border colour costs a square all five.
    QTest::addColumn<int>("written");
    // Square: the fill and four border edges; a gradient's middle stop splits the fill in two bands.
    // Rounded (and a square given a radius): the fill mask and the border ring, the fill one band per
    // gradient span.
    const QList<std::tuple<QString, int, int>> changes{
        {"", 0, 0},          {"move", 5, 2},         {"fill", 5, 2},   {"border colour", 5, 2},
        {"border width", 5, 2}, {"gradient", 6, 3}, {"radius", 2, 2}, {"size", 5, 2},
        {"fade", 5, 2}};
    // The numbers give the square's count first, then the rounded one's. Three gradient stops make
    // two bands: 2 + 4 edges = 6 for the square, 2 + 1 ring = 3 for the rounded one. A radius
    // turns the square's five quads into two.
    for (const auto &[change, square, rounded] : changes) {
        const QByteArray name = change.isEmpty() ? QByteArray("nothing") : change.toUtf8();
        // The prefix keeps the row names distinct, since each change is listed for both shapes.
        QTest::newRow(("square, " + name).constData()) << false << change << square;
        QTest::newRow(("rounded, " + name).constData()) << true << change << rounded;
    }
}

// A rectangle writes its quads only when something it draws from changed, and what it keeps or
// rewrites is what a first draw of its new state shows.
void RenderNodesTest::rectanglesKeepTheirQuads()
{
    QFETCH(bool, rounded);
    QFETCH(QString, change);
    QFETCH(int, written);
    const QSize size(48, 32);
    ScenePtr scene = Scene::create();
    RectangleNodePtr rect = borderedRectangle(rounded);
    scene->addChild(rect);
    drawScene(scene, size);

    // Must happen between the two frames: the first has filled the quads, and the second shows
    // which of them are written again.
    changeRectangle(*rect, change);
    const QImage kept = drawAgain(size);
    QCOMPARE(m_renderer.quadsWrittenLastFrame(), written);

    RectangleNodePtr fresh = borderedRectangle(rounded);
    // The change comes before this rectangle's first frame, so its image owes nothing to quads
    // from an earlier state.
    changeRectangle(*fresh, change);
    Director::resetInstance();
    ScenePtr again = Scene::create();
    again->addChild(fresh);
    QCOMPARE(drawScene(again, size), kept);
}

// Fonts and OpenGL need a QGuiApplication, so the main function without a GUI would not do here.
QTEST_MAIN(RenderNodesTest)
#include "tst_render_nodes.moc"
