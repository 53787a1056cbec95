/*
 * Renders small QML scenes through the engine into an offscreen target and compares the pixels
 * with colours worked out in the test itself. The free functions build pictures and QML text in
 * which names in braces stand for file URLs; the fixture mirrors that text into engine nodes, and
 * draw() renders whatever the Director then holds. One renderer and one OpenGL context serve the
 * whole run, so both are set up before the first test and the context stays current until the end.
 * Some tests also read the renderer's quad and draw call counts, which belong to the latest
 * draw().
 */
#include "SpritesFixture.h"

#include "bridge/ImageTiles.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {

// A picture whose every pixel differs, so a turned or shifted copy shows.
QImage distinctPicture(const QSize &size)
{
    // Neighbours differ by 20 in red or 25 in green, well over the tolerance of near(). The
    // channels must stay within 0 to 255, which limits the size: the largest picture used here, 10
    // x 6, ends at pixel (9, 5) with the colour (210, 165, 65).
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor(30 + 20 * x, 40 + 25 * y, 250 - 15 * x - 10 * y));
    }
    return picture;
}

// Each colour channel may be off by 3, so small rounding in the drawing does not fail a test.
// Alpha is not compared.
bool near(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) <= 3 && qAbs(actual.green() - expected.green()) <= 3
           && qAbs(actual.blue() - expected.blue()) <= 3;
}

// The given properties come last and must declare frameNames, frameX and frameWidth, which this
// text leaves out. They must not declare one of the others again, because QML rejects a duplicate
// property. A changed sheet file name is passed on through a signal that carries the URL.
QByteArray spriteDeclaration(const QByteArray &properties)
{
    return "SpriteItem { objectName: \"sprite\"\n"
           "  property url source; property url spriteSheetFilename\n"
           "  signal spriteSheetFilenameHasChanged(url u)\n"
           "  onSpriteSheetFilenameChanged: spriteSheetFilenameHasChanged(spriteSheetFilename)\n"
           "  property int frameCount: 1; property int frameY; property int frameHeight: 16\n"
           "  property int frameDuration: 100; property bool loop: true; property int repeatCount: 1\n"
           "  property bool restoreOriginalFrame; property bool mirrorX; property bool mirrorY; property bool running: true\n"
           "  property bool qmlAnimationTimerEnabled: true\n"
           "  " + properties + " }\n";
}

// The sprite inside gets its sheet file only when spriteSheetSourceForJsonFile changes, that is,
// once the sheet's picture has been found. It is reached as children[0], so it must stay the first
// child. The name also becomes the QML id, so it has to be unique in the scene and start with a
// lowercase letter.
QByteArray jsonSequence(const QByteArray &name, const QByteArray &position, const QByteArray &frameName)
{
    return "SpriteImageItem { id: " + name + "; objectName: \"" + name + "\"; " + position + "\n"
           "  property url spriteSheetSource; property url spriteSheetSourceForJsonFile\n"
           "  property url modifiedSpriteSheetFilename: \"{sheet}\"; property url filename: \"{sheet}\"\n"
           "  property Item currentAnimation: children[0]\n"
           "  signal animationChanged(string name)\n"
           "  onSpriteSheetSourceForJsonFileChanged: children[0].spriteSheetFilename = modifiedSpriteSheetFilename\n"
           "  " + spriteDeclaration("property var frameNames: [\"" + frameName + "\"]; property int frameX; property int frameWidth") + "}\n";
}

// Here the strip is given directly and no JSON file is involved. frameX picks a 16 x 16 cell: in a
// strip of two cells, 0 shows the left one and 16 the right one.
QByteArray stripSequence(const QByteArray &name, const QByteArray &position, int frameX)
{
    return "SpriteImageItem { objectName: \"" + name + "\"; " + position + "\n"
           "  property url spriteSheetSource: \"{strip}\"; property Item currentAnimation: children[0]\n"
           "  signal animationChanged(string name)\n"
           "  " + spriteDeclaration("property var frameNames: []; property int frameX: " + QByteArray::number(frameX)
                                    + "; property int frameWidth: 16") + "}\n";
}

} // namespace

// Images and sheet sprites as the engine draws them, compared with pictures cut out by hand.
class TestSpritesPixels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void imagesAreDrawnByFillMode_data();
    void imagesAreDrawnByFillMode();
    void hugeTiledImagesDrawOnlyTheTilesOnScreen_data();
    void hugeTiledImagesDrawOnlyTheTilesOnScreen();
    void tilesSeenFromAfarStopAtALimit();
    void turnedAndTrimmedSheetFramesLookLikeTheirPictures();
    void sequencesOfOneSheetAreOneDrawCallInStackingOrder();

private:
    QImage draw(SpritesFixture &fixture);

    // Lets the context be current without a window. Declared before the context, it is destroyed
    // after it.
    QOffscreenSurface surface;
    QOpenGLContext context;
    // Owned by this class: created in initTestCase() and deleted in cleanupTestCase(). It stays
    // null when the setup fails earlier, and deleting null does nothing.
    engine::Renderer *renderer = nullptr;
};

void TestSpritesPixels::initTestCase()
{
    // The graphics API has to be chosen before the first QQuickWindow exists. Qt Quick itself uses
    // its software backend; the OpenGL context below is there for the engine's renderer.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    SpritesFixture::registerTypes();
    surface.create();
    // A check that fails here leaves the function, and Qt Test then skips the tests, so none of
    // them draws without a context.
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
    renderer = new engine::Renderer;
}

void TestSpritesPixels::cleanupTestCase()
{
    // The renderer goes first, while the context is still current, because OpenGL objects can only
    // be released in a current context.
    delete renderer;
    context.doneCurrent();
}

// The fixture is not read: the scene comes from the Director singleton, so the caller's fixture
// must be mirrored and alive at this moment. When the target cannot be opened the result is a null
// image, which callers check before reading pixels.
QImage TestSpritesPixels::draw(SpritesFixture &)
{
    const QSize size(200, 100);
    engine::Director &director = engine::Director::instance();
    engine::RenderTexture target(size);
    if (!target.begin())
        return {};
    renderer->beginFrame(size, director.windowSize());
    director.drawScene(*renderer);
    renderer->endFrame();
    target.end();
    // Without alpha each pixel reads as opaque, so it can be compared exactly with plain colours
    // such as Qt::red.
    return target.toImage().convertToFormat(QImage::Format_RGB32);
}

void TestSpritesPixels::imagesAreDrawnByFillMode_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");

    // The picture is 200 x 100, red on the left half, blue on the right.
    for (const QByteArray type : {QByteArray("Image"), QByteArray("SimpleImage")}) {
        // Fitting 200 x 100 into 100 x 100 halves the picture to 100 x 50. It lies at y 25 to 75,
        // with red up to x 50 and blue after it, which leaves free bands at y 10 and y 90.
        const QByteArray fit = type + " { width: 100; height: 100; fillMode: Image.PreserveAspectFit; source: \"{picture}\" }";
        // Covering 50 x 50 also halves the picture to 100 x 50, but only its middle 50 columns
        // remain. The colours therefore meet at x 25 of the item, and a point at x 60 lies outside
        // it.
        const QByteArray crop = type + " { width: 50; height: 50; fillMode: Image.PreserveAspectCrop; source: \"{picture}\" }";
        // Tiles 200 wide, one centred in the item's 300: the window shows item x 100 to 300.
        const QByteArray tile = type + " { x: -100; width: 300; height: 50; fillMode: Image.TileHorizontally; source: \"{picture}\" }";
        QTest::newRow(type + " fit: red half") << fit << QPoint(25, 50) << QColor(Qt::red);
        QTest::newRow(type + " fit: blue half") << fit << QPoint(75, 50) << QColor(Qt::blue);
        QTest::newRow(type + " fit: free band above") << fit << QPoint(50, 10) << QColor(Qt::black);
        QTest::newRow(type + " fit: free band below") << fit << QPoint(50, 90) << QColor(Qt::black);
        QTest::newRow(type + " crop: middle's left") << crop << QPoint(12, 25) << QColor(Qt::red);
        QTest::newRow(type + " crop: middle's right") << crop << QPoint(37, 25) << QColor(Qt::blue);
        QTest::newRow(type + " crop: nothing outside") << crop << QPoint(60, 25) << QColor(Qt::black);
        // The centred tile begins at item x (300 - 200) / 2 = 50 and ends at 250. Window x 25 is
        // item x 125, so 75 into the tile and red; window x 100 is 150 into it and blue; window x
        // 175 is 25 into the next tile and red again.
        QTest::newRow(type + " tiles: end of the middle tile") << tile << QPoint(25, 25) << QColor(Qt::red);
        QTest::newRow(type + " tiles: blue of the middle tile") << tile << QPoint(100, 25) << QColor(Qt::blue);
        QTest::newRow(type + " tiles: start of the next tile") << tile << QPoint(175, 25) << QColor(Qt::red);
        QTest::newRow(type + " tiles: stretched to the height") << tile << QPoint(100, 60) << QColor(Qt::black);
    }
}

void TestSpritesPixels::imagesAreDrawnByFillMode()
{
    QFETCH(QByteArray, declaration);
    QFETCH(QPoint, point);
    QFETCH(QColor, color);
    SpritesFixture fixture;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the picture is written to disk.
    QPainter(&picture).fillRect(100, 0, 100, 100, Qt::blue);
    const QUrl url = fixture.writePicture(QStringLiteral("halves.png"), picture);
    fixture.mirrorWith("Item { width: 200; height: 100\n" + declaration + " }", {{"picture", url}});
    const QImage image = draw(fixture);
    QVERIFY(!image.isNull());
    QVERIFY2(near(image.pixelColor(point), color), qPrintable(image.pixelColor(point).name()));
}

void TestSpritesPixels::hugeTiledImagesDrawOnlyTheTilesOnScreen_data()
{
    // Each row gives two positions, so the tiles are chosen anew after a move. In the second row
    // the item first starts at (30, 20), and then its far corner shows: 1000000 - 999950 = 50
    // columns and 1000000 - 999970 = 30 rows remain covered.
    QTest::addColumn<QPoint>("itemAt");
    QTest::addColumn<QPoint>("movedTo");
    // The item is a million pixels wide and high; the window 200 x 100.
    QTest::newRow("window inside the item") << QPoint(-500001, -499999) << QPoint(-123457, -876543);
    QTest::newRow("item's top-left corner in the window") << QPoint(30, 20) << QPoint(-999950, -999970);
}

void TestSpritesPixels::hugeTiledImagesDrawOnlyTheTilesOnScreen()
{
    QFETCH(QPoint, itemAt);
    QFETCH(QPoint, movedTo);
    const QSize tile(4, 4);
    const qreal side = 1e6;
    const QImage picture = distinctPicture(tile);
    SpritesFixture fixture;
    const QUrl url = fixture.writePicture(QStringLiteral("small.png"), picture);
    fixture.mirrorWith("Item { width: 200; height: 100\n Image { objectName: \"image\"; width: 1000000; height: 1000000;"
                       " fillMode: Image.Tile; source: \"{picture}\" } }",
                       {{"picture", url}});
    QQuickItem *item = fixture.item(QStringLiteral("image"));
    // One tile is centred in the item: the tile grid starts half a tile's remainder before its edge.
    const QPoint gridStart(int(std::fmod((side - tile.width()) / 2, tile.width())) - tile.width(),
                           int(std::fmod((side - tile.height()) / 2, tile.height())) - tile.height());
    // With tiles of 4 the grid starts at -2: (1000000 - 4) / 2 = 499998 leaves 2 when divided by
    // 4, and 2 - 4 = -2. The item's first column therefore shows column 2 of the picture.
    for (const QPoint at : {itemAt, movedTo}) {
        item->setPosition(at);
        fixture.step(1);
        const QImage image = draw(fixture);
        QVERIFY(!image.isNull());
        // What the window shows, and a tile more on each side.
        QVERIFY2(renderer->quadsLastFrame() <= (200 / tile.width() + 2) * (100 / tile.height() + 2),
                 qPrintable(QString::number(renderer->quadsLastFrame())));
        // The bound above is (50 + 2) * (25 + 2) = 1404 quads, against 250000 tiles along a single
        // side. Every pixel is then checked, since a tile wrongly left out would keep the count
        // low but leave a black hole.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint inItem = QPoint(x, y) - at;
                const bool covered = inItem.x() >= 0 && inItem.y() >= 0 && inItem.x() < side && inItem.y() < side;
                // The remainder of a negative number is negative in C++, so the tile width is
                // added and the remainder taken again. This keeps the result within 0 to 3 even
                // for pixels left of or above the item.
                const QPoint inTile(((inItem.x() - gridStart.x()) % tile.width() + tile.width()) % tile.width(),
                                    ((inItem.y() - gridStart.y()) % tile.height() + tile.height()) % tile.height());
                const QColor expected = covered ? picture.pixelColor(inTile) : QColor(Qt::black);
                QVERIFY2(near(image.pixelColor(x, y), expected),
                         qPrintable(QStringLiteral("(%1, %2) with the item at %3, %4 is %5, expected %6")
                                        .arg(x).arg(y).arg(at.x()).arg(at.y())
                                        .arg(image.pixelColor(x, y).name(), expected.name())));
            }
        }
    }
}

void TestSpritesPixels::tilesSeenFromAfarStopAtALimit()
{
    // Scaled down, the whole million-pixel item fits the window with some 6e10 tiles of one pixel.
    SpritesFixture fixture;
    // At a scale of 0.0001 the million pixels shrink to 100, so clipping to the window leaves the
    // number of tiles far too large and only the limit can hold it down.
    const QUrl url = fixture.writePicture(QStringLiteral("dot.png"), distinctPicture(QSize(1, 1)));
    fixture.mirrorWith("Item { width: 200; height: 100\n Image { width: 1000000; height: 1000000; scale: 0.0001;"
                       " transformOrigin: Item.TopLeft; fillMode: Image.Tile; source: \"{picture}\" } }",
                       {{"picture", url}});
    // The expected message has to be registered before the drawing that emits it; the test fails
    // if it does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Image: a tiled picture needs more than \\d+ tiles")));
    QVERIFY(!draw(fixture).isNull());
    QCOMPARE(renderer->quadsLastFrame(), ImageTiles::maxTilesPerFrame);
    // Told once, not every frame.
    QVERIFY(!draw(fixture).isNull());
}

void TestSpritesPixels::turnedAndTrimmedSheetFramesLookLikeTheirPictures()
{
    // The sheet stores a 6 x 4 picture turned a quarter clockwise at (8, 0), and the 10 x 6 part at
    // (2, 4) of a 16 x 16 picture at (16, 0).
    QImage sheet(32, 16, QImage::Format_ARGB32);
    // Transparent ground keeps the two stored pictures apart from the rest of the sheet, so a
    // region read too wide would show up as wrong pixels.
    sheet.fill(Qt::transparent);
    {
        // The inner block ends the painter before the sheet is saved and copied from. Turned by 90
        // degrees, the 6 x 4 picture covers 4 x 6 pixels of the sheet, while its JSON record keeps
        // the upright size of 6 x 4.
        QPainter painter(&sheet);
        painter.drawImage(8, 0, distinctPicture(QSize(6, 4)).transformed(QTransform().rotate(90)));
        painter.drawImage(16, 0, distinctPicture(QSize(10, 6)));
    }
    SpritesFixture fixture;
    fixture.writePicture(QStringLiteral("sheet.png"), sheet);
    const QUrl json = fixture.writeText(QStringLiteral("sheet.json"), R"({"frames": {
        "turned.png": {"frame": {"x": 8, "y": 0, "w": 6, "h": 4}, "rotated": true, "trimmed": false,
                       "spriteSourceSize": {"x": 0, "y": 0, "w": 6, "h": 4}, "sourceSize": {"w": 6, "h": 4}},
        "trimmed.png": {"frame": {"x": 16, "y": 0, "w": 10, "h": 6}, "rotated": false, "trimmed": true,
                        "spriteSourceSize": {"x": 2, "y": 4, "w": 10, "h": 6}, "sourceSize": {"w": 16, "h": 16}}},
        "meta": {"image": "sheet.png", "format": "RGBA8888"}})");
    fixture.mirrorWith("Item { width: 200; height: 100\n" + jsonSequence("turned", "x: 10; y: 10", "turned.png")
                           + jsonSequence("trimmed", "x: 40; y: 10", "trimmed.png") + "}",
                       {{"sheet", json}});
    const QImage image = draw(fixture);
    QVERIFY(!image.isNull());

    // Cut by hand: the turned region turned back, and the trimmed part where it lies in its picture.
    const QImage upright = sheet.copy(8, 0, 4, 6).transformed(QTransform().rotate(-90));
    QImage untrimmed(16, 16, QImage::Format_ARGB32);
    // Black is the window's background, expected wherever the trimmed picture has no stored
    // pixels. The stored part begins at (2, 4), so with the sequence at (40, 10) its first pixel
    // is looked for at (42, 14).
    untrimmed.fill(Qt::black);
    QPainter(&untrimmed).drawImage(2, 4, sheet.copy(16, 0, 10, 6));
    for (const auto &[picture, origin] : {std::pair{upright, QPoint(10, 10)}, std::pair{untrimmed, QPoint(40, 10)}}) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor drawn = image.pixelColor(origin + QPoint(x, y));
                QVERIFY2(near(drawn, picture.pixelColor(x, y)),
                         qPrintable(QStringLiteral("(%1, %2) of the picture at %3, %4 is %5, expected %6")
                                        .arg(x).arg(y).arg(origin.x()).arg(origin.y())
                                        .arg(drawn.name(), picture.pixelColor(x, y).name())));
            }
        }
    }
}

void TestSpritesPixels::sequencesOfOneSheetAreOneDrawCallInStackingOrder()
{
    SpritesFixture fixture;
    // The two sequences show one half each. Red covers x 10 to 26 and blue x 18 to 34, so x 14 is
    // red alone, x 20 lies in the overlap and x 30 is blue alone.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::red);
    QPainter(&strip).fillRect(16, 0, 16, 16, Qt::blue);
    const QUrl url = fixture.writePicture(QStringLiteral("strip.png"), strip);
    fixture.mirrorWith("Item { width: 200; height: 100\n" + stripSequence("red", "x: 10; y: 50", 0)
                           + stripSequence("blue", "x: 18; y: 50", 16) + "}",
                       {{"strip", url}});
    QImage image = draw(fixture);
    QCOMPARE(renderer->drawCallsLastFrame(), 1);
    QCOMPARE(image.pixelColor(14, 55), QColor(Qt::red));
    QCOMPARE(image.pixelColor(20, 55), QColor(Qt::blue));

    // At equal z the later declared sequence is on top. Raising the first one must turn the
    // overlap red and still need a single draw call, so the order changes inside the batch and
    // does not split it.
    fixture.item(QStringLiteral("red"))->setZ(1);
    image = draw(fixture);
    QCOMPARE(image.pixelColor(20, 55), QColor(Qt::red));
    QCOMPARE(image.pixelColor(30, 55), QColor(Qt::blue));
    QCOMPARE(renderer->drawCallsLastFrame(), 1);
}

// The test class is defined in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestSpritesPixels)
#include "tst_sprites_pixels.moc"
