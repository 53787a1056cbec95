/*
 * Draws small scenes with the engine's Renderer into offscreen targets and compares single pixels
 * and counters with values worked out by hand. A test hands the drawFrame helper a callback; the
 * helper binds a RenderTexture, opens a frame, runs the callback, closes the frame and reads the
 * pixels back. Where the pushed clips, the frame order or the counters are the subject, a test
 * keeps its own Renderer or drives beginFrame and endFrame itself. Qt Test runs a function once
 * for each row of its _data partner. All of this needs a current OpenGL context, which the fixture
 * creates up front and shares between the tests.
 */
#include "tst_render_support.h"

#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

#include <QPainter>
#include <QtTest>
#include <array>
#include <functional>

using namespace engine;
using rendertest::quarters;
using rendertest::rectQuad;

namespace {

const Color4B black{0, 0, 0, 255};

// The caller owns the renderer, so its counters can be read after the frame and its state carries
// over from one call to the next. The target is local: it is created in whichever context is
// current and released again before the function returns.
QImage drawFrame(Renderer &renderer, const QSize &framebuffer, const QSizeF &logical, Color4B clear,
                 const std::function<void(Renderer &)> &draw)
{
    RenderTexture target(framebuffer);
    // A failed begin leaves nothing to draw into, so the callback is not run and the caller gets a
    // null image.
    if (!target.begin())
        return QImage();
    renderer.beginFrame(framebuffer, logical, clear);
    draw(renderer);
    // The frame ends while the target is still bound, so that quads the renderer has gathered but
    // not yet sent land in this target and not in the one bound before.
    renderer.endFrame();
    target.end();
    return target.toImage();
}

// One logical unit is one framebuffer pixel here. The renderer dies with the call, so tests that
// look at counters or draw several frames with one renderer use the other overload.
QImage drawFrame(const QSize &size, Color4B clear, const std::function<void(Renderer &)> &draw)
{
    Renderer renderer;
    return drawFrame(renderer, size, size, clear, draw);
}

// The quad's square cut along its diagonal into two triangles.
std::array<Vertex, 6> squareAsTriangles(const Quad &q)
{
    // Corners 1 and 2 are the ends of the shared diagonal, 0 and 3 lie on either side of it.
    // Listing the second triangle as 2, 1, 3 gives it the same winding as the first.
    return {q.corners[0], q.corners[1], q.corners[2], q.corners[2], q.corners[1], q.corners[3]};
}

// Lets the clip tables spell points as bare braces. The points are kept in the given order and the
// first one is not repeated at the end.
QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// One colour throughout, so neither the filtering nor the place a test samples can change the
// result. The format holds straight alpha: a translucent colour passed here is not yet
// premultiplied.
QImage filled(const QColor &color, int side = 4)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

// Tests do not depend on each other's drawing: each creates the renderers and textures it needs
// and shares only the context. A test that takes that context away has to make it current again
// for those that follow.
class RendererTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void colourQuads_data();
    void colourQuads();
    void texturedQuadKeepsPictureUpright();
    void rotatedQuadTurnsPicture();
    void logicalSizeScalesToFramebuffer();

    void clipping_data();
    void clipping();
    void stencilClipping_data();
    void stencilClipping();
    void transformedRectangleClip_data();
    void transformedRectangleClip();
    void unbalancedPopClipIsHarmless();

    void triangles();

    void batching_data();
    void batching();
    void longRunIsSplitAndFullyDrawn();
    void countersDescribeLastFrame();

    void pixelFormats_data();
    void pixelFormats();
    void disabledBlendReplacesDestination();
    void plainColourBlendsOnlyWhereTranslucent_data();
    void plainColourBlendsOnlyWhereTranslucent();
    void hasAlphaFollowsFormat_data();
    void hasAlphaFollowsFormat();

    void setImageRefreshesTexture();
    void textureSurvivesContextLoss();
    void oversizedPictureIsScaledDown();
    void worksWithoutContextOrPixels();

    void renderTextureRestoresOuterTarget();

private:
    // Stays current between tests. textureSurvivesContextLoss and worksWithoutContextOrPixels
    // replace or release it for a while and then call makeCurrent on it.
    std::unique_ptr<rendertest::GlContext> m_gl;
};

// Qt Test runs none of the test functions when initTestCase fails, so a machine without OpenGL
// reports one clear failure.
void RendererTest::initTestCase()
{
    m_gl = std::make_unique<rendertest::GlContext>();
    QVERIFY2(m_gl->isCurrent(), "no OpenGL context");
}

void RendererTest::colourQuads_data()
{
    QTest::addColumn<QColor>("clear");
    QTest::addColumn<QColor>("quadColour"); // premultiplied, as the renderer receives it
    QTest::addColumn<QColor>("expected");

    QTest::newRow("opaque") << QColor(0, 0, 0) << QColor(255, 0, 0) << QColor(255, 0, 0);
    QTest::newRow("half over black") << QColor(0, 0, 0) << QColor(0, 0, 128, 128) << QColor(0, 0, 128);
    // Premultiplied blending adds the source to the target times (1 - alpha). Over white, green
    // becomes 128 + 255 * 127 / 255 = 255, while red and blue keep 127.
    QTest::newRow("half over white") << QColor(255, 255, 255) << QColor(0, 128, 0, 128) << QColor(127, 255, 127);
    QTest::newRow("transparent") << QColor(10, 20, 30) << QColor(0, 0, 0, 0) << QColor(10, 20, 30);
}

void RendererTest::colourQuads()
{
    QFETCH(QColor, clear);
    QFETCH(QColor, quadColour);
    QFETCH(QColor, expected);
    const Color4B c{uint8_t(quadColour.red()), uint8_t(quadColour.green()), uint8_t(quadColour.blue()),
                    uint8_t(quadColour.alpha())};
    // The background is made opaque whatever the row says, so only the quad's alpha takes part in
    // the blend.
    const Color4B bg{uint8_t(clear.red()), uint8_t(clear.green()), uint8_t(clear.blue()), 255};

    // The rectangle spans x 10 to 30 and y 5 to 15, so it covers pixels 10 to 29 and 5 to 14. A
    // null texture asks for a plain colour quad.
    const QImage image = drawFrame(QSize(40, 30), bg, [&](Renderer &r) {
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(10, 5, 20, 10), c));
    });
    COMPARE_PIXEL(image, 15, 10, expected, 2);
    COMPARE_PIXEL(image, 10, 5, expected, 2);  // first covered pixel
    COMPARE_PIXEL(image, 29, 14, expected, 2); // last covered pixel
    // The first pixels past the right and upper edges, then the one diagonally below the lower
    // left corner. They must equal the clear colour exactly, which catches an edge that is off by
    // one.
    COMPARE_PIXEL(image, 30, 10, clear, 0);
    COMPARE_PIXEL(image, 15, 15, clear, 0);
    COMPARE_PIXEL(image, 9, 4, clear, 0);
}

void RendererTest::texturedQuadKeepsPictureUpright()
{
    TexturePtr texture = Texture::fromImage(quarters(8));
    // The 8-pixel picture fills 32 pixels, so each quarter becomes 16 pixels wide. The samples sit
    // 4 or so pixels in from the outer edges, far from the seams where filtering mixes
    // neighbouring colours.
    const QImage image = drawFrame(QSize(32, 32), black, [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 32, 32)));
    });
    // y up: the picture's top row is at the framebuffer's top.
    COMPARE_PIXEL(image, 4, 28, QColor(Qt::red), 2);
    COMPARE_PIXEL(image, 28, 28, QColor(Qt::green), 2);
    COMPARE_PIXEL(image, 4, 4, QColor(Qt::blue), 2);
    COMPARE_PIXEL(image, 28, 4, QColor(Qt::white), 2);
    // Asks the image directly, without the y-up reading of COMPARE_PIXEL: row 4 from the top is y
    // = 27 in the frame, which is the red upper left quarter. The same numbers gave blue two
    // checks earlier.
    QCOMPARE(image.pixelColor(4, 4), QColor(Qt::red)); // read-back is top row first
}

// Only the positions are turned and the texture coordinates stay with their corners, so the
// picture has to turn along with the quad.
void RendererTest::rotatedQuadTurnsPicture()
{
    TexturePtr texture = Texture::fromImage(quarters(8));
    // Turn the quad 90 degrees clockwise about the centre of the frame.
    Quad q = rectQuad(QRectF(8, 8, 16, 16));
    for (Vertex &v : q.corners) {
        // Both offsets are taken before either coordinate is overwritten, since the new y needs
        // the old x. The upper left corner (8, 24) has offsets (-8, 8) and moves to (24, 24), the
        // upper right.
        const float dx = v.x - 16, dy = v.y - 16;
        v.x = 16 + dy;
        v.y = 16 - dx;
    }
    const QImage image = drawFrame(QSize(32, 32), black, [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::premultiplied(), q);
    });
    COMPARE_PIXEL(image, 20, 20, QColor(Qt::red), 2);   // top-left quarter moved to top-right
    COMPARE_PIXEL(image, 20, 12, QColor(Qt::green), 2); // top-right to bottom-right
    COMPARE_PIXEL(image, 12, 20, QColor(Qt::blue), 2);  // bottom-left to top-left
    COMPARE_PIXEL(image, 12, 12, QColor(Qt::white), 2);
    COMPARE_PIXEL(image, 4, 4, QColor(Qt::black), 0);
}

// The frame is 20 units wide on 40 pixels, so a factor of 2 must reach both the geometry and the
// clip rectangle.
void RendererTest::logicalSizeScalesToFramebuffer()
{
    Renderer renderer;
    const QImage image = drawFrame(renderer, QSize(40, 40), QSizeF(20, 20), black, [](Renderer &r) {
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 10, 10), {255, 0, 0, 255}));
        // In pixels this clip is 20 to 29 both ways. The green quad asks for the whole frame, so
        // its visible edges come from the clip alone: (29, 29) is green, (30, 30) stays black and
        // (19, 19) keeps the earlier red.
        r.pushClip(QRectF(10, 10, 5, 5));
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 20, 20), {0, 255, 0, 255}));
        r.popClip();
    });
    COMPARE_PIXEL(image, 19, 19, QColor(Qt::red), 0);
    COMPARE_PIXEL(image, 20, 5, QColor(Qt::black), 0);
    COMPARE_PIXEL(image, 20, 20, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 29, 29, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 30, 30, QColor(Qt::black), 0);
}

void RendererTest::clipping_data()
{
    QTest::addColumn<QList<QRectF>>("clips"); // pushed in order, all popped after the draw
    QTest::addColumn<QList<QPoint>>("inside");
    QTest::addColumn<QList<QPoint>>("outside");

    QTest::newRow("off") << QList<QRectF>{} << QList<QPoint>{{0, 0}, {39, 39}} << QList<QPoint>{};
    QTest::newRow("one") << QList<QRectF>{{10, 10, 10, 5}} << QList<QPoint>{{10, 10}, {19, 14}}
                         << QList<QPoint>{{9, 10}, {20, 10}, {10, 9}, {10, 15}};
    // The clips share (10, 10) to (20, 20). Of the outside points, (5, 5) lies in the first clip
    // only and (25, 25) in the second only, so a nested clip that replaced its parent instead of
    // narrowing it would fail.
    QTest::newRow("nested intersect") << QList<QRectF>{{0, 0, 20, 20}, {10, 10, 20, 20}}
                                      << QList<QPoint>{{10, 10}, {19, 19}}
                                      << QList<QPoint>{{5, 5}, {25, 25}, {20, 15}, {15, 20}};
    // An empty intersection hides everything; it must not be taken for no clip at all.
    QTest::newRow("disjoint nested") << QList<QRectF>{{0, 0, 10, 10}, {20, 20, 10, 10}} << QList<QPoint>{}
                                     << QList<QPoint>{{5, 5}, {25, 25}};
    // Reaches from -10 to 90 on both axes. The part off the frame has to be cut away without
    // shifting or shrinking the part on it, so both far corners stay visible.
    QTest::newRow("beyond frame") << QList<QRectF>{{-10, -10, 100, 100}} << QList<QPoint>{{0, 0}, {39, 39}}
                                  << QList<QPoint>{};
}

void RendererTest::clipping()
{
    QFETCH(QList<QRectF>, clips);
    QFETCH(QList<QPoint>, inside);
    QFETCH(QList<QPoint>, outside);
    const Color4B red{255, 0, 0, 255};
    const Color4B blue{0, 0, 255, 255};

    const QImage image = drawFrame(QSize(40, 40), black, [&](Renderer &r) {
        for (const QRectF &clip : clips)
            r.pushClip(clip);
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 40, 40), red));
        // One pop for each push. A clip left on the stack would hide the blue pixel in the rows
        // whose clips do not reach it.
        for (int i = 0; i < clips.size(); ++i)
            r.popClip();
        // After the last pop nothing is clipped any more.
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(39, 0, 1, 1), blue));
    });
    for (const QPoint &p : inside)
        COMPARE_PIXEL(image, p.x(), p.y(), QColor(Qt::red), 0);
    for (const QPoint &p : outside)
        COMPARE_PIXEL(image, p.x(), p.y(), QColor(Qt::black), 0);
    // Pixel (39, 0) is none of the probe points in the table, so drawing over it does not disturb
    // the checks above.
    COMPARE_PIXEL(image, 39, 0, QColor(Qt::blue), 0);
}

// Clips given as polygons, alone and nested in both orders. The probe points are chosen so that a
// clip to the bounding box, or to one of two nested clips, gives a wrong colour somewhere.
void RendererTest::stencilClipping_data()
{
    QTest::addColumn<QList<QPolygonF>>("clips"); // pushed in order, all popped after the draw
    QTest::addColumn<QList<QPoint>>("inside");
    QTest::addColumn<QList<QPoint>>("outside");

    // A square of side 20 about (20, 20) turned by 45 degrees: |x - 20| + |y - 20| < 14.1.
    const QPolygonF diamond = polygon({{20, 5.86}, {34.14, 20}, {20, 34.14}, {5.86, 20}});
    // An L: the square (0,0)-(30,30) without its top-right quarter (15,15)-(30,30).
    const QPolygonF ell = polygon({{0, 0}, {30, 0}, {30, 15}, {15, 15}, {15, 30}, {0, 30}});

    // All four outside points lie within the diamond's bounding box of 5.86 to 34.14. (8, 8), for
    // one, has |8 - 20| + |8 - 20| = 24, well over 14.1, while (20, 31) has 11 and is inside.
    QTest::newRow("rotated square") << QList<QPolygonF>{diamond} << QList<QPoint>{{20, 20}, {20, 31}, {31, 20}, {9, 20}}
                                    << QList<QPoint>{{8, 8}, {31, 31}, {8, 31}, {31, 8}};
    // (20, 20), (28, 28) and (16, 25) fall in the missing quarter yet inside the bounding box;
    // (32, 5) is beyond the right edge at x = 30.
    QTest::newRow("concave") << QList<QPolygonF>{ell} << QList<QPoint>{{2, 2}, {28, 2}, {2, 28}, {14, 14}}
                             << QList<QPoint>{{20, 20}, {28, 28}, {16, 25}, {32, 5}};
    // The same L listed in the other direction and from another corner: neither may change what is
    // inside.
    QTest::newRow("clockwise") << QList<QPolygonF>{polygon({{0, 30}, {15, 30}, {15, 15}, {30, 15}, {30, 0}, {0, 0}})}
                               << QList<QPoint>{{2, 2}, {28, 2}, {2, 28}} << QList<QPoint>{{20, 20}, {28, 28}};
    // A point must be in both shapes. (20, 20) is in the diamond but in the L's missing quarter;
    // (28, 2) is in the L but 8 + 18 = 26 away from the diamond's centre.
    QTest::newRow("stencil in stencil") << QList<QPolygonF>{diamond, ell} << QList<QPoint>{{14, 14}, {20, 10}, {10, 20}}
                                        << QList<QPoint>{{20, 20}, {25, 25}, {8, 8}, {28, 2}};
    // The second polygon is an upright rectangle that halves the diamond at x = 20, so (19, 20) is
    // drawn and (21, 20) is not. The next row swaps the two and expects the same points, because
    // an intersection does not depend on order.
    QTest::newRow("scissor in stencil") << QList<QPolygonF>{diamond, QPolygonF(QRectF(0, 0, 20, 40))}
                                        << QList<QPoint>{{19, 20}, {10, 20}}
                                        << QList<QPoint>{{21, 20}, {30, 20}, {8, 8}};
    QTest::newRow("stencil in scissor") << QList<QPolygonF>{QPolygonF(QRectF(0, 0, 20, 40)), diamond}
                                        << QList<QPoint>{{19, 20}, {10, 20}}
                                        << QList<QPoint>{{21, 20}, {30, 20}, {8, 8}};
    // Each probe point lies in exactly one of the two clips: (1, 1) in the corner triangle, (20,
    // 20) in the diamond. Neither may be drawn.
    QTest::newRow("disjoint") << QList<QPolygonF>{diamond, polygon({{0, 0}, {5, 0}, {0, 5}})} << QList<QPoint>{}
                              << QList<QPoint>{{1, 1}, {20, 20}};
    // Two points enclose no area, so the clip hides everything. It still counts as a pushed clip,
    // and the pop that belongs to it must find it.
    QTest::newRow("too few points") << QList<QPolygonF>{polygon({{0, 0}, {40, 40}})} << QList<QPoint>{}
                                    << QList<QPoint>{{20, 20}, {1, 1}};
}

void RendererTest::stencilClipping()
{
    QFETCH(QList<QPolygonF>, clips);
    QFETCH(QList<QPoint>, inside);
    QFETCH(QList<QPoint>, outside);
    const Color4B red{255, 0, 0, 255};
    const Color4B blue{0, 0, 255, 255};

    // Lives outside the loop so that clip state carried from the first frame into the second would
    // show up.
    Renderer renderer;
    // Two frames: the second must not see stencil values the first left behind.
    for (int frame = 0; frame < 2; ++frame) {
        const QImage image = drawFrame(renderer, QSize(40, 40), QSizeF(40, 40), black, [&](Renderer &r) {
            for (const QPolygonF &clip : clips)
                r.pushClip(clip);
            r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 40, 40), red));
            for (int i = 0; i < clips.size(); ++i)
                r.popClip();
            // After the last pop nothing is clipped any more.
            r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(36, 36, 4, 4), blue));
            // Together with the upper right square this tests two corners that lie outside the
            // combined clip in each row, so blue there means that drawing is unclipped again.
            r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 36, 4, 4), blue));
        });
        for (const QPoint &p : inside)
            COMPARE_PIXEL(image, p.x(), p.y(), QColor(Qt::red), 0);
        for (const QPoint &p : outside)
            COMPARE_PIXEL(image, p.x(), p.y(), QColor(Qt::black), 0);
        COMPARE_PIXEL(image, 38, 38, QColor(Qt::blue), 0);
        COMPARE_PIXEL(image, 1, 38, QColor(Qt::blue), 0);
    }
}

// Rectangles clipped in a node's own coordinates and carried into the frame by a transform: one
// that keeps them upright, one that turns them and one that slants them.
void RendererTest::transformedRectangleClip_data()
{
    QTest::addColumn<QTransform>("toWorld");
    QTest::addColumn<QList<QPoint>>("inside");
    QTest::addColumn<QList<QPoint>>("outside");

    // The node's rectangle (0,0)-(20,20), moved so its centre sits at (20, 20).
    QTest::newRow("moved and scaled") << QTransform::fromTranslate(15, 10).scale(0.5, 1)
                                      << QList<QPoint>{{15, 10}, {24, 29}}
                                      << QList<QPoint>{{14, 10}, {25, 20}, {20, 30}, {20, 9}};
    QTransform turned;
    // Read from right to left: the rectangle's centre moves to the origin, is turned there, and
    // goes on to (20, 20). Corner (0, 0) becomes (-10, -10), then (0, -14.1), then (20, 5.86),
    // which is the lowest point of the diamond in stencilClipping_data.
    turned.translate(20, 20).rotate(45).translate(-10, -10);
    QTest::newRow("rotated") << turned << QList<QPoint>{{20, 20}, {20, 31}, {9, 20}}
                             << QList<QPoint>{{8, 8}, {31, 31}, {31, 8}};
    QTransform sheared;
    sheared.translate(10, 10).shear(1, 0); // x + y: a parallelogram leaning right
    // A point (x, y) of the rectangle lands at (10 + x + y, 10 + y). Going back, (38, 28) comes
    // from (10, 18), inside; (33, 12) comes from (21, 2), one unit past the right edge; (12, 28)
    // comes from (-16, 18).
    QTest::newRow("sheared") << sheared << QList<QPoint>{{12, 12}, {38, 28}} << QList<QPoint>{{12, 28}, {33, 12}};
}

void RendererTest::transformedRectangleClip()
{
    QFETCH(QTransform, toWorld);
    QFETCH(QList<QPoint>, inside);
    QFETCH(QList<QPoint>, outside);

    const QImage image = drawFrame(QSize(40, 40), black, [&](Renderer &r) {
        // Only the clip goes through the transform. The quad is in frame coordinates and covers
        // everything, so the red area is exactly the shape of the clip.
        r.pushClip(QRectF(0, 0, 20, 20), toWorld);
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 40, 40), {255, 0, 0, 255}));
        r.popClip();
    });
    for (const QPoint &p : inside)
        COMPARE_PIXEL(image, p.x(), p.y(), QColor(Qt::red), 0);
    for (const QPoint &p : outside)
        COMPARE_PIXEL(image, p.x(), p.y(), QColor(Qt::black), 0);
}

void RendererTest::triangles()
{
    // The lower-left half of (0,0)-(40,40) shows the lower-left half of the quarters picture (blue at the
    // bottom left, red at the top left, white at the bottom right); the upper-right half is plain green.
    // A vertex beyond the last whole triangle is left out.
    TexturePtr texture = Texture::fromImage(quarters(8));
    const Quad q = rectQuad(QRectF(0, 0, 40, 40));
    const Vertex lowerLeft[] = {q.corners[0], q.corners[1], q.corners[2]};
    // Corners 1, 3 and 2 form the upper right triangle. Corner 0 is a fourth vertex that would
    // begin another triangle and must have no effect.
    Vertex upperRight[] = {q.corners[1], q.corners[3], q.corners[2], q.corners[0]};
    for (Vertex &v : upperRight)
        v.color = {0, 255, 0, 255};
    Renderer renderer;
    const QImage image = drawFrame(renderer, QSize(40, 40), QSizeF(40, 40), black, [&](Renderer &r) {
        // Counts of 3, 4 and 2 vertices give one, one and no triangles, hence the total of 2
        // below. Triangles are counted apart from quads, so the quad counter stays at 0.
        r.drawTriangles(texture.get(), BlendFunc::premultiplied(), lowerLeft, 3);
        r.drawTriangles(nullptr, BlendFunc::premultiplied(), upperRight, 4);
        r.drawTriangles(nullptr, BlendFunc::premultiplied(), upperRight, 2);
    });
    QCOMPARE(renderer.trianglesLastFrame(), 2);
    QCOMPARE(renderer.quadsLastFrame(), 0);
    COMPARE_PIXEL(image, 5, 5, QColor(Qt::blue), 0);
    COMPARE_PIXEL(image, 5, 30, QColor(Qt::red), 0);
    COMPARE_PIXEL(image, 30, 5, QColor(Qt::white), 0);
    COMPARE_PIXEL(image, 30, 30, QColor(Qt::green), 0);
    // The diagonal runs where x + y = 40. This point has 42 and belongs to the plain triangle;
    // (12, 12) has 24 and shows the picture's blue quarter.
    COMPARE_PIXEL(image, 21, 21, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 12, 12, QColor(Qt::blue), 0);
}

void RendererTest::unbalancedPopClipIsHarmless()
{
    // ignoreMessage also makes the test fail if the warning never comes, so the message text is
    // part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, "Renderer: WARNING: popClip without a matching pushClip");
    // The pop comes before any push, with the clip stack empty. The quad after it must still reach
    // the frame unclipped.
    const QImage image = drawFrame(QSize(8, 8), black, [](Renderer &r) {
        r.popClip();
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8), {0, 255, 0, 255}));
    });
    COMPARE_PIXEL(image, 4, 4, QColor(Qt::green), 0);
}

void RendererTest::batching_data()
{
    // Each character is one quad: A or B a texture, c a plain colour quad, a texture A with straight alpha;
    // t the same square as two triangles of texture A, p as two plain colour triangles.
    QTest::addColumn<QString>("quads");
    // Neighbours join into one call while texture and blend mode stay the same. The order of
    // drawing is kept: ABABAB costs six calls, since sorting it into two could change which quad
    // ends up on top.
    QTest::addColumn<int>("drawCalls");

    QTest::newRow("one texture") << "AAAAAAAAAAAA" << 1;
    QTest::newRow("interleaved") << "ABABAB" << 6;
    QTest::newRow("runs") << "AAABBBAAA" << 3;
    QTest::newRow("colour quads") << "cccc" << 1;
    QTest::newRow("colour breaks textures") << "AAcAA" << 3;
    QTest::newRow("blend breaks texture") << "AAaaAA" << 3;
    QTest::newRow("nothing") << "" << 0;
    // Whether a square arrives as a quad or as two triangles does not break a batch; what counts
    // is the texture, or the lack of one, and the blend mode.
    QTest::newRow("triangles join quads") << "AAttAA" << 1;
    QTest::newRow("plain triangles join colour quads") << "cpcp" << 1;
    QTest::newRow("texture breaks triangles") << "ttBtt" << 3;
}

void RendererTest::batching()
{
    QFETCH(QString, quads);
    QFETCH(int, drawCalls);
    TexturePtr a = Texture::fromImage(filled(Qt::red));
    TexturePtr b = Texture::fromImage(filled(Qt::green));

    Renderer renderer;
    // Squares stand 4 pixels apart, so the 64-pixel frame has room for 16 of them; the longest row
    // uses 12.
    const QImage image = drawFrame(renderer, QSize(64, 8), QSizeF(64, 8), black, [&](Renderer &r) {
        for (int i = 0; i < quads.size(); ++i) {
            const Quad q = rectQuad(QRectF(i * 4, 0, 4, 4));
            switch (quads.at(i).toLatin1()) {
            case 'A': r.drawQuad(a.get(), BlendFunc::premultiplied(), q); break;
            case 'a': r.drawQuad(a.get(), BlendFunc::straightAlpha(), q); break;
            case 'B': r.drawQuad(b.get(), BlendFunc::premultiplied(), q); break;
            // The array is a temporary that ends with this statement, so drawTriangles has to take
            // over the vertices during the call even if the batch is sent later.
            case 't': r.drawTriangles(a.get(), BlendFunc::premultiplied(), squareAsTriangles(q).data(), 6); break;
            case 'p': r.drawTriangles(nullptr, BlendFunc::premultiplied(), squareAsTriangles(q).data(), 6); break;
            default: r.drawQuad(nullptr, BlendFunc::premultiplied(), q); break;
            }
        }
    });
    // Squares drawn as triangles leave the quad count and add two triangles each: AAttAA has six
    // squares, which makes 4 quads and 4 triangles.
    const int triangleSquares = int(quads.count(QLatin1Char('t')) + quads.count(QLatin1Char('p')));
    QCOMPARE(renderer.drawCallsLastFrame(), drawCalls);
    QCOMPARE(renderer.quadsLastFrame(), int(quads.size()) - triangleSquares);
    QCOMPARE(renderer.trianglesLastFrame(), triangleSquares * 2);
    // Every quad lands where it was put, whatever the batches.
    for (int i = 0; i < quads.size(); ++i) {
        const char kind = quads.at(i).toLatin1();
        const QColor expected = kind == 'B'                ? QColor(Qt::green)
                                : kind == 'c' || kind == 'p' ? QColor(Qt::white)
                                                             : QColor(Qt::red);
        COMPARE_PIXEL(image, i * 4 + 2, 2, expected, 0);
    }
}

void RendererTest::longRunIsSplitAndFullyDrawn()
{
    // More quads than 16-bit indices can address in one call: 100x200 one-pixel quads. Where the
    // context has 32-bit indices they go out in one call, else they are split.
    QOpenGLContext &context = m_gl->context();
    // Has to match the way the renderer picks its index width, because the expected number of
    // calls is derived from it.
    const bool wideIndices = !context.isOpenGLES() || context.hasExtension("GL_OES_element_index_uint");
    TexturePtr texture = Texture::fromImage(filled(Qt::red));
    // 20000 quads have 80000 corners, while a 16-bit index reaches 65536, or 16384 quads. Split,
    // that makes 16384 and 3616, two calls.
    std::vector<Quad> quads;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x)
            quads.push_back(rectQuad(QRectF(x, y, 1, 1)));

    Renderer renderer;
    const QImage image = drawFrame(renderer, QSize(100, 200), QSizeF(100, 200), black, [&](Renderer &r) {
        r.drawQuads(texture.get(), BlendFunc::premultiplied(), quads.data(), int(quads.size()));
    });
    QCOMPARE(renderer.quadsLastFrame(), 20000);
    QCOMPARE(renderer.drawCallsLastFrame(), wideIndices ? 1 : 2);
    COMPARE_PIXEL(image, 0, 0, QColor(Qt::red), 0);
    // Quads are stored row by row, 100 to a row, so number 16384 falls in row 163. A quad lost or
    // doubled at the split would lie in this area.
    COMPARE_PIXEL(image, 50, 163, QColor(Qt::red), 0); // around the split
    COMPARE_PIXEL(image, 99, 199, QColor(Qt::red), 0);
}

// Runs its frames by hand because it has to read the counters between a draw and the end of its
// frame, which drawFrame leaves no room for.
void RendererTest::countersDescribeLastFrame()
{
    Renderer renderer;
    TexturePtr texture = Texture::fromImage(filled(Qt::red));
    RenderTexture target(QSize(8, 8));
    QVERIFY(target.begin());
    renderer.beginFrame(QSize(8, 8), QSizeF(8, 8));
    renderer.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 1, 1)));
    // Without a texture this quad cannot join the one before it, so the first frame has two calls.
    renderer.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 1, 1)));
    renderer.endFrame();
    QCOMPARE(renderer.drawCallsLastFrame(), 2);
    QCOMPARE(renderer.quadsLastFrame(), 2);

    // While the next frame is drawn the counters still describe the finished one.
    renderer.beginFrame(QSize(8, 8), QSizeF(8, 8));
    renderer.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 1, 1)));
    // A quad is already queued for the second frame, but the figures change only when endFrame
    // closes it.
    QCOMPARE(renderer.drawCallsLastFrame(), 2);
    renderer.endFrame();
    target.end();
    QCOMPARE(renderer.drawCallsLastFrame(), 1);
    QCOMPARE(renderer.quadsLastFrame(), 1);
}

void RendererTest::pixelFormats_data()
{
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<QColor>("source"); // straight alpha
    QTest::addColumn<QColor>("clear");
    QTest::addColumn<QColor>("expected"); // premultiplied blend over the clear colour
    QTest::addColumn<int>("tolerance");

    const QColor orange(230, 120, 40);
    const QColor halfTeal(30, 200, 180, 128);
    // halfTeal multiplied by 128 / 255: 30 becomes 15, 200 becomes 100 and 180 becomes 90. Over
    // black nothing is added, so the premultiplied colour itself is expected.
    const QColor halfTealOverBlack(15, 100, 90);
    QTest::newRow("RGBA8888") << PixelFormat::RGBA8888 << orange << QColor(Qt::black) << orange << 1;
    QTest::newRow("RGBA8888 half") << PixelFormat::RGBA8888 << halfTeal << QColor(Qt::black) << halfTealOverBlack << 2;
    QTest::newRow("RGB888") << PixelFormat::RGB888 << orange << QColor(Qt::black) << orange << 1;
    // The tolerance follows the coarsest channel. Five bits give steps of about 255 / 31 = 8; the
    // four bits of the RGBA4444 rows give steps of 255 / 15 = 17.
    QTest::newRow("RGB565") << PixelFormat::RGB565 << orange << QColor(Qt::black) << orange << 8;
    QTest::newRow("RGBA4444") << PixelFormat::RGBA4444 << orange << QColor(Qt::black) << orange << 17;
    QTest::newRow("RGBA4444 half") << PixelFormat::RGBA4444 << halfTeal << QColor(Qt::black) << halfTealOverBlack << 17;
    QTest::newRow("RGB5A1") << PixelFormat::RGB5A1 << orange << QColor(Qt::black) << orange << 8;
    QTest::newRow("RGB5A1 half is opaque") << PixelFormat::RGB5A1 << halfTeal << QColor(Qt::black) << halfTealOverBlack << 8;
    // Only coverage reaches the GPU: an alpha-only texture darkens by its alpha.
    QTest::newRow("A8") << PixelFormat::A8 << QColor(200, 50, 50, 128) << QColor(Qt::white) << QColor(127, 127, 127)
                        << 1;
}

void RendererTest::pixelFormats()
{
    QFETCH(PixelFormat, format);
    QFETCH(QColor, source);
    QFETCH(QColor, clear);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);

    TexturePtr texture = Texture::fromImage(filled(source), format);
    // The texture has to report the format that was asked for, whatever format the source image
    // came in.
    QCOMPARE(texture->pixelFormat(), format);
    const Color4B bg{uint8_t(clear.red()), uint8_t(clear.green()), uint8_t(clear.blue()), 255};
    const QImage image = drawFrame(QSize(8, 8), bg, [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8)));
    });
    COMPARE_PIXEL(image, 4, 4, expected, tolerance);
}

void RendererTest::disabledBlendReplacesDestination()
{
    // A half-transparent picture stored without alpha: premultiplied colour, drawn opaque over the red.
    TexturePtr texture = Texture::fromImage(filled(QColor(0, 200, 0, 128)), PixelFormat::RGB888);
    // The red background tells the cases apart: any blending in the left half would let red
    // through.
    const QImage image = drawFrame(QSize(8, 8), {255, 0, 0, 255}, [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::disabled(), rectQuad(QRectF(0, 0, 4, 8)));
        // Blending is back for the next batch.
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(4, 0, 4, 8), {0, 0, 128, 128}));
    });
    // The colour was premultiplied before its alpha was dropped, 200 * 128 / 255 = 100, and it
    // replaces the red completely. On the right the red keeps 127 / 255 of its strength.
    COMPARE_PIXEL(image, 2, 4, QColor(0, 100, 0), 2);
    COMPARE_PIXEL(image, 6, 4, QColor(127, 0, 128), 2);
}

void RendererTest::plainColourBlendsOnlyWhereTranslucent_data()
{
    // Each character is one 4x4 quad over red: o opaque blue, h half-transparent blue (premultiplied),
    // s the same with straight alpha, g opaque blue but transparent at its first corner, T a
    // half-transparent blue texture under opaque vertex colours. Opaque plain batches may skip
    // blending; a single translucent corner anywhere in the batch must keep it.
    QTest::addColumn<QString>("quads");

    QTest::newRow("all opaque") << "oooo";
    QTest::newRow("translucent after opaque") << "oooh";
    QTest::newRow("translucent before opaque") << "hooo";
    QTest::newRow("straight alpha") << "ssoo";
    // The batch holds eleven opaque corners around the one transparent corner, so looking at the
    // first or last quad alone is not enough.
    QTest::newRow("one transparent corner") << "oogo";
    QTest::newRow("texture under opaque colours") << "oTo";
}

void RendererTest::plainColourBlendsOnlyWhereTranslucent()
{
    QFETCH(QString, quads);
    // Its translucency is in the pixels, not in the vertex colours, so opaque corners alone do not
    // allow blending to be skipped.
    TexturePtr halfBlue = Texture::fromImage(filled(QColor(0, 0, 255, 128)));
    const QImage image = drawFrame(QSize(32, 4), {255, 0, 0, 255}, [&](Renderer &r) {
        for (int i = 0; i < quads.size(); ++i) {
            const QRectF rect(i * 4, 0, 4, 4);
            Quad q = rectQuad(rect, {0, 0, 255, 255});
            switch (quads.at(i).toLatin1()) {
            case 'h': r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(rect, {0, 0, 128, 128})); break;
            // Straight alpha multiplies the source's alpha by itself: 128 * 128 / 255 + 127 is
            // about 191, the target alpha expected below. The premultiplied quad ends at 128 + 127
            // = 255.
            case 's': r.drawQuad(nullptr, BlendFunc::straightAlpha(), rectQuad(rect, {0, 0, 255, 128})); break;
            case 'g':
                q.corners[0].color = {0, 0, 0, 0};
                r.drawQuad(nullptr, BlendFunc::premultiplied(), q);
                break;
            case 'T': r.drawQuad(halfBlue.get(), BlendFunc::premultiplied(), rectQuad(rect)); break;
            default: r.drawQuad(nullptr, BlendFunc::premultiplied(), q); break;
            }
        }
    });
    for (int i = 0; i < quads.size(); ++i) {
        const char kind = quads.at(i).toLatin1();
        // The colour runs from clear to opaque blue across this quad, so there is no single value
        // to compare. Corner 0 is the lower left one; had blending been skipped, red would be 0
        // there.
        if (kind == 'g') {
            // Next to the transparent corner the red shows through.
            QVERIFY2(rendertest::pixelAt(image, i * 4, 0).red() > 100, qPrintable(QStringLiteral("quad %1").arg(i)));
            continue;
        }
        // Straight alpha blends the target's alpha too.
        const QColor expected = kind == 'o' ? QColor(0, 0, 255) : kind == 's' ? QColor(127, 0, 128, 191) : QColor(127, 0, 128);
        COMPARE_PIXEL(image, i * 4 + 2, 2, expected, 2);
    }
}

void RendererTest::hasAlphaFollowsFormat_data()
{
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<bool>("pictureHasAlpha");
    QTest::addColumn<bool>("expected");

    QTest::newRow("RGBA8888 with alpha") << PixelFormat::RGBA8888 << true << true;
    // A format with room for alpha is not enough: with an opaque picture the texture counts as
    // opaque.
    QTest::newRow("RGBA8888 opaque picture") << PixelFormat::RGBA8888 << false << false;
    QTest::newRow("RGB888") << PixelFormat::RGB888 << true << false;
    QTest::newRow("RGB565") << PixelFormat::RGB565 << true << false;
    QTest::newRow("RGBA4444") << PixelFormat::RGBA4444 << true << true;
    // An alpha-only texture holds nothing but coverage, so it counts as having alpha even when the
    // picture has none.
    QTest::newRow("A8 opaque picture") << PixelFormat::A8 << false << true;
}

void RendererTest::hasAlphaFollowsFormat()
{
    QFETCH(PixelFormat, format);
    QFETCH(bool, pictureHasAlpha);
    QFETCH(bool, expected);
    // Qt::gray is opaque in both cases. What differs is whether the image format has an alpha
    // channel, so the expected result follows from the format and not from the pixel values.
    QImage picture(2, 2, pictureHasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QCOMPARE(Texture::fromImage(picture, format)->hasAlpha(), expected);
}

// The first draw puts the red picture on the GPU. The second draw uses the same texture object and
// must show the new picture, which also has another size, 16 instead of 4.
void RendererTest::setImageRefreshesTexture()
{
    TexturePtr texture = Texture::fromImage(filled(Qt::red));
    auto draw = [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8)));
    };
    COMPARE_PIXEL(drawFrame(QSize(8, 8), black, draw), 4, 4, QColor(Qt::red), 0);
    texture->setImage(filled(Qt::blue, 16));
    QCOMPARE(texture->size(), QSize(16, 16));
    COMPARE_PIXEL(drawFrame(QSize(8, 8), black, draw), 4, 4, QColor(Qt::blue), 0);
}

void RendererTest::textureSurvivesContextLoss()
{
    TexturePtr texture = Texture::fromImage(filled(Qt::green));
    Renderer renderer;
    // Draws once with a texture and once without, so in the new context both the picture and
    // whatever the renderer uses for plain colours have to work again.
    auto draw = [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8)));
        r.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 2, 2), {0, 0, 255, 255}));
    };
    {
        // Becomes current in place of the shared context and is destroyed at the end of this
        // block, together with the GL objects that the texture and the renderer obtained while
        // drawing.
        rendertest::GlContext first;
        QVERIFY(first.isCurrent());
        COMPARE_PIXEL(drawFrame(renderer, QSize(8, 8), QSizeF(8, 8), black, draw), 4, 4, QColor(Qt::green), 0);
    }
    // A new context (a re-created surface): the same texture and renderer draw again.
    rendertest::GlContext second;
    QVERIFY(second.isCurrent());
    const QImage image = drawFrame(renderer, QSize(8, 8), QSizeF(8, 8), black, draw);
    COMPARE_PIXEL(image, 4, 4, QColor(Qt::green), 0);
    COMPARE_PIXEL(image, 1, 1, QColor(Qt::blue), 0);
    // Hands the shared context back to the tests that follow, before the local one is destroyed on
    // return.
    QVERIFY(m_gl->makeCurrent());
}

void RendererTest::oversizedPictureIsScaledDown()
{
    GLint maxSize = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The limit depends on the driver, so the width is built from the value just queried. A single
    // colour keeps its value however the picture is scaled.
    QImage wide(maxSize + 2, 2, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    TexturePtr texture = Texture::fromImage(wide);
    // Set up after fromImage and before the draw: the size is checked when the texture is first
    // used, not when it is created.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exceeds the maximum texture size"));
    const QImage image = drawFrame(QSize(8, 8), black, [&](Renderer &r) {
        r.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8)));
    });
    COMPARE_PIXEL(image, 4, 4, QColor(Qt::red), 0);
}

// Goes through three situations in turn: no current context, the context back again, and a frame
// without pixels. Each may warn but must draw nothing and leave the objects usable.
void RendererTest::worksWithoutContextOrPixels()
{
    m_gl->context().doneCurrent();

    // Size and key belong to the texture object and are known without a context; only the GL name
    // has to wait for one.
    TexturePtr texture = Texture::fromImage(quarters(4), PixelFormat::RGB565, QStringLiteral("a.png"));
    QCOMPARE(texture->size(), QSize(4, 4));
    QCOMPARE(texture->key(), QStringLiteral("a.png"));
    QTest::ignoreMessage(QtWarningMsg, "Texture: WARNING: a texture was drawn without a current OpenGL context");
    QCOMPARE(texture->glTextureId(), 0u);

    Renderer renderer;
    QTest::ignoreMessage(QtWarningMsg, "Renderer: WARNING: beginFrame without a current OpenGL context; nothing is drawn");
    renderer.beginFrame(QSize(8, 8), QSizeF(8, 8));
    renderer.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8)));
    renderer.endFrame();
    // The quad was accepted by a frame that never really began, so it must not be counted.
    QCOMPARE(renderer.drawCallsLastFrame(), 0);

    QVERIFY(m_gl->makeCurrent());
    // The earlier failure is not remembered: the same texture gets its GL name as soon as a
    // context is current.
    QVERIFY(texture->glTextureId() != 0);

    // A minimised window has no pixels: the frame is skipped, not divided by zero.
    QTest::ignoreMessage(QtWarningMsg, "Renderer: WARNING: beginFrame with an empty framebuffer 0x0; nothing is drawn");
    renderer.beginFrame(QSize(0, 0), QSizeF(0, 0));
    renderer.pushClip(QRectF(0, 0, 1, 1));
    renderer.drawQuad(texture.get(), BlendFunc::premultiplied(), rectQuad(QRectF(0, 0, 8, 8)));
    renderer.popClip();
    renderer.endFrame();
    // Clips and quads are accepted in a skipped frame too, so callers need no special case for a
    // minimised window; they just lead to no draw call.
    QCOMPARE(renderer.drawCallsLastFrame(), 0);
}

void RendererTest::renderTextureRestoresOuterTarget()
{
    RenderTexture outer(QSize(16, 16));
    RenderTexture inner(QSize(4, 4));
    Renderer renderer;
    QVERIFY(outer.begin());
    renderer.beginFrame(QSize(16, 16), QSizeF(16, 16), {255, 0, 0, 255});
    renderer.endFrame();

    // Begun while the outer target is still active, so the two are nested and have to be ended in
    // the reverse order.
    QVERIFY(inner.begin());
    renderer.beginFrame(QSize(4, 4), QSizeF(4, 4), {0, 0, 255, 255});
    renderer.endFrame();
    inner.end();

    // Back on the outer target with its viewport: this quad covers all of it.
    renderer.beginFrame(QSize(16, 16), QSizeF(16, 16), {255, 0, 0, 255});
    // Fills pixels 8 to 15 both ways, so (12, 12) turns green while (2, 2) keeps the red of the
    // clear.
    renderer.drawQuad(nullptr, BlendFunc::premultiplied(), rectQuad(QRectF(8, 8, 8, 8), {0, 255, 0, 255}));
    renderer.endFrame();
    outer.end();

    const QImage outerImage = outer.toImage();
    QCOMPARE(outerImage.size(), QSize(16, 16));
    COMPARE_PIXEL(outerImage, 2, 2, QColor(Qt::red), 0);
    COMPARE_PIXEL(outerImage, 12, 12, QColor(Qt::green), 0);
    const QImage innerImage = inner.toImage();
    QCOMPARE(innerImage.size(), QSize(4, 4));
    // The inner target keeps its own blue: the frame drawn after inner.end went to the outer one.
    COMPARE_PIXEL(innerImage, 1, 1, QColor(Qt::blue), 0);

    // One bad side replaces the whole size: 0x5 becomes 1x1, not 1x5.
    QTest::ignoreMessage(QtWarningMsg, "RenderTexture: WARNING: invalid size 0x5, using 1x1");
    QCOMPARE(RenderTexture(QSize(0, 5)).pixelSize(), QSize(1, 1));
}

// Supplies main. The .moc include that follows is needed because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(RendererTest)
#include "tst_render_renderer.moc"
