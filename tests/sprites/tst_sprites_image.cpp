/*
 * Checks how still pictures come out, first in SimpleImage's own size arithmetic and then as
 * engine sprites. The geometry and status tests feed setSizeFromEngine directly and need no scene.
 * The others describe a small QML scene to SpritesFixture, look up the engine node by objectName,
 * and inspect the sprite, texture or scale found there. The engine's y axis points up and Qt
 * Quick's points down, so the helpers convert placements back into item coordinates, and the
 * tables can state expectations as QML sees them. initTestCase must run before any fixture creates
 * a view.
 */
#include "SpritesFixture.h"

#include "bridge/AbstractEngineNodeManager.h"
#include "bridge/ImageFillLayout.h"
#include "bridge/ImageTiles.h"
#include "bridge/SimpleImage.h"
#include "bridge/SpriteImageItem.h"
#include "bridge/SpriteItem.h"
#include "engine/Director.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Where the sprite shows inside its item, in item coordinates (y down).
QRectF shownRect(const engine::Sprite &sprite, const engine::Node &base)
{
    // The content rect goes from the sprite to world space and from there into the base node,
    // where y points up and the item's top-left corner is the origin. A sprite spanning y -75 to
    // -25 there has bottom() at -25, the larger value, so in the item its top edge is 25 and its
    // height 50.
    const QRectF content(QPointF(), sprite.contentSize());
    const QRectF inBase = base.worldToNodeTransform().mapRect(sprite.nodeToWorldTransform().mapRect(content));
    return QRectF(inBase.left(), -inBase.bottom(), inBase.width(), inBase.height());
}

QRectF rounded(const QRectF &rect)
{
    return QRectF(qRound(rect.x() * 100) / 100.0, qRound(rect.y() * 100) / 100.0, qRound(rect.width() * 100) / 100.0,
                  qRound(rect.height() * 100) / 100.0);
}

// One drawn piece of a repeated picture. Pieces at the item's border are cut, so both rects shrink
// together: a corner piece shown as 25 x 25 also takes just 25 x 25 pixels of an unscaled picture.
struct ShownTile
{
    QRectF shown; // in the item, y down
    // In pixels of the picture, counted from its top-left corner.
    QRectF textureRect;
};

// Every tile a tiled sprite draws over its whole item, placed through the tile node's transform.
QList<ShownTile> tilesOf(const engine::Sprite &sprite, const engine::Node &base)
{
    QList<ShownTile> tiles;
    // Null when the sprite repeats nothing. The empty list then tells the test to measure the
    // sprite itself.
    const ImageTiles *grid = ImageFillLayout::tilesOf(sprite);
    if (!grid)
        return tiles;
    const qreal height = grid->contentSize().height();
    // A QTransform product applies its left factor first: tile node to world, then world to base.
    // The order of the factors matters.
    const QTransform toBase = grid->nodeToWorldTransform() * base.worldToNodeTransform();
    for (const ImageTiles::Piece &piece : grid->pieces(QRectF(QPointF(), grid->contentSize()))) {
        // The pieces come with y down, but the node transform expects y up. In a grid 150 high, a
        // piece at y 0 to 25 becomes 125 to 150 before it is mapped.
        const QRectF inNode(piece.inItem.left(), height - piece.inItem.bottom(), piece.inItem.width(),
                            piece.inItem.height());
        const QRectF inBase = toBase.mapRect(inNode);
        tiles << ShownTile{QRectF(inBase.left(), -inBase.bottom(), inBase.width(), inBase.height()), piece.inPicture};
    }
    return tiles;
}

} // namespace

// Static images: SimpleImage's painted geometry, and how the sprite manager draws Qt Quick's Image
// and SimpleImage.
class TestSpritesImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    // Qt Test pairs the slots by name: paintedGeometry_data fills the table, and paintedGeometry
    // then runs once per row. Renaming one of a pair without the other breaks the link.
    void paintedGeometry_data();
    void paintedGeometry();
    void paintedGeometryBeforeAnyReport();
    void statusBecomesReadyOnceAndInertSettersStayQuiet();

    void spriteIsLaidOutByFillMode_data();
    void spriteIsLaidOutByFillMode();
    void opacityRule_data();
    void opacityRule();
    void pixelFormatAppliesToOneLoadOnly_data();
    void pixelFormatAppliesToOneLoadOnly();
    void sourceChangeReplacesThePicture();
    void emptySourceMakesNoSpriteUntilOneIsSet();
    void undecodablePictureIsReportedWithoutSprite();
    void relativeSourcesAreResolvedAgainstTheDocument();
    void mirrorFlipsTheSprite();
    void sequenceIgnoringSizeSignalsScalesItsNode();
};

void TestSpritesImage::initTestCase()
{
    // Qt Quick takes the graphics API only before the first window is constructed, so the choice
    // cannot wait for the individual tests.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The QML texts below name types such as SimpleImage, which must be registered before a
    // component using them is compiled.
    SpritesFixture::registerTypes();
}

void TestSpritesImage::paintedGeometry_data()
{
    // Cast to SimpleImage::FillMode by the test. As the row names tell, 0 stretches, 1 fits, 2
    // crops and 3 tiles.
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<QSizeF>("explicitSize"); // a negative side is left implicit
    QTest::addColumn<QSize>("loaded");
    QTest::addColumn<QSizeF>("painted");
    // Equals the painted size in each row: a side that was not set takes its length from what is
    // painted.
    QTest::addColumn<QSizeF>("implicit");
    QTest::addColumn<bool>("reported");

    // Fitting takes the smaller scale: 100/200 is 0.5 and 50/200 is 0.25, so 200 x 200 becomes 50
    // x 50.
    QTest::newRow("fit 200x200 into 100x50") << 1 << QSizeF(100, 50) << QSize(200, 200) << QSizeF(50, 50) << QSizeF(50, 50) << true;
    // Cropping takes the larger scale, 0.5 here, so the painted 100 x 100 is higher than the
    // item's 50.
    QTest::newRow("crop 200x200 into 100x50") << 2 << QSizeF(100, 50) << QSize(200, 200) << QSizeF(100, 100) << QSizeF(100, 100) << true;
    // With one side given, that side alone sets the scale: 100/200 is 0.5, which makes the height
    // 50. The next row does the same from the height, 25/100.
    QTest::newRow("fit with only a width") << 1 << QSizeF(100, -1) << QSize(200, 100) << QSizeF(100, 50) << QSizeF(100, 50) << true;
    QTest::newRow("fit with only a height") << 1 << QSizeF(-1, 25) << QSize(200, 100) << QSizeF(50, 25) << QSizeF(50, 25) << true;
    QTest::newRow("fit of a picture without area") << 1 << QSizeF(-1, -1) << QSize(0, 0) << QSizeF(0, 0) << QSizeF(0, 0) << false;
    // What the stretched item painted before its fill mode changed stays.
    QTest::newRow("crop of a picture without area") << 2 << QSizeF(100, 50) << QSize(0, 0) << QSizeF(100, 50) << QSizeF(100, 50) << false;
    QTest::newRow("stretch without size") << 0 << QSizeF(-1, -1) << QSize(40, 30) << QSizeF(40, 30) << QSizeF(40, 30) << true;
    QTest::newRow("stretch with size") << 0 << QSizeF(100, 50) << QSize(40, 30) << QSizeF(100, 50) << QSizeF(100, 50) << true;
    // Tiling keeps the picture's scale, so the painted width is the item's 30 and the height stays
    // one picture high, 10.
    QTest::newRow("tile with a width") << 3 << QSizeF(30, -1) << QSize(10, 10) << QSizeF(30, 10) << QSizeF(30, 10) << true;
}

void TestSpritesImage::paintedGeometry()
{
    QFETCH(int, fillMode);
    QFETCH(QSizeF, explicitSize);
    QFETCH(QSize, loaded);
    QFETCH(QSizeF, painted);
    QFETCH(QSizeF, implicit);
    QFETCH(bool, reported);

    SimpleImage image;
    if (explicitSize.width() >= 0)
        image.setWidth(explicitSize.width());
    if (explicitSize.height() >= 0)
        image.setHeight(explicitSize.height());
    image.setFillMode(SimpleImage::FillMode(fillMode));
    // The spies start after the size and fill mode are set, because those setters may change the
    // painted geometry too. What they record comes from the engine's report alone.
    QSignalSpy geometry(&image, &SimpleImage::paintedGeometryChanged);
    QSignalSpy sourceSize(&image, &SimpleImage::sourceSizeChanged);

    image.setSizeFromEngine(loaded);

    QCOMPARE(QSizeF(image.paintedWidth(), image.paintedHeight()), painted);
    QCOMPARE(QSizeF(image.implicitWidth(), image.implicitHeight()), implicit);
    // Only whether the signal came is compared, not how often, since one report can change several
    // sides.
    QCOMPARE(geometry.isEmpty(), !reported);
    // The loaded size is kept even for a 0 x 0 picture, which triggers no geometry signal.
    QCOMPARE(image.loadedSize(), loaded);
    if (reported) {
        QCOMPARE(image.sourceSize(), loaded);
        QCOMPARE(sourceSize.count(), 1);
    }
}

void TestSpritesImage::paintedGeometryBeforeAnyReport()
{
    SimpleImage image;
    image.setFillMode(SimpleImage::Tile);
    // Minus one marks that no size has been reported yet, which keeps this state apart from a
    // loaded picture of 0 x 0.
    QCOMPARE(image.loadedSize(), QSize(-1, -1));
    QCOMPARE(QSizeF(image.paintedWidth(), image.paintedHeight()), QSizeF(-1, -1));
    // The item's own size is never negative.
    QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(0, 0));
    QCOMPARE(image.status(), SimpleImage::Null);
}

void TestSpritesImage::statusBecomesReadyOnceAndInertSettersStayQuiet()
{
    SimpleImage image;
    QSignalSpy status(&image, &SimpleImage::statusChanged);
    QSignalSpy asynchronous(&image, &SimpleImage::asynchronousChanged);
    QSignalSpy cache(&image, &SimpleImage::cacheChanged);
    image.setSizeFromEngine(QSize(10, 10));
    // A second report with another size updates sourceSize to 20 x 10 but must not announce Ready
    // again.
    image.setSizeFromEngine(QSize(20, 10));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().value<SimpleImage::Status>(), SimpleImage::Ready);

    // Each setter is given the opposite of the value the getter must still return: asynchronous
    // stays false and cache stays true. Resetting the source size likewise leaves the reported 20
    // x 10 in place.
    image.setAsynchronous(true);
    image.setCache(false);
    image.resetSourceSize();
    QVERIFY(!image.asynchronous());
    QVERIFY(image.cache());
    QCOMPARE(image.sourceSize(), QSize(20, 10));
    QVERIFY(asynchronous.isEmpty());
    QVERIFY(cache.isEmpty());
}

void TestSpritesImage::spriteIsLaidOutByFillMode_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("fillMode");
    QTest::addColumn<QSize>("itemSize");
    // Zero means that the sprite draws the picture itself. Any other number is the count of
    // pieces, cut ones included, drawn by the tile node.
    QTest::addColumn<int>("tiles");
    // For repeated pictures: the tile at the item's top-left corner.
    QTest::addColumn<QRectF>("shown");
    QTest::addColumn<QRectF>("textureRect");

    // The picture is 200 x 100.
    for (const QByteArray type : {QByteArray("Image"), QByteArray("SimpleImage")}) {
        // Fills the type column and prefixes the row name with it, so each line below adds the
        // remaining five columns and every case runs for both Image and SimpleImage.
        const auto row = [&type](const char *name) -> QTestData & { return QTest::newRow((type + " " + name).constData()) << type; };
        row("stretch") << QByteArray("Stretch") << QSize(100, 100) << 0 << QRectF(0, 0, 100, 100) << QRectF(0, 0, 200, 100);
        // The scale is 100/200, so 100 x 50 is painted, and the 50 left over in height are split
        // into 25 above and 25 below.
        row("fit draws the painted size centred") << QByteArray("PreserveAspectFit") << QSize(100, 100) << 0
                                                  << QRectF(0, 25, 100, 50) << QRectF(0, 0, 200, 100);
        // The height needs scale 1, so 100 of the picture's 200 columns fit. Centring cuts 50 on
        // each side, and the texture rect starts at x 50.
        row("crop cuts the middle") << QByteArray("PreserveAspectCrop") << QSize(100, 100) << 0
                                    << QRectF(0, 0, 100, 100) << QRectF(50, 0, 100, 100);
        // The whole tile sits at x 25 to 225 and y 25 to 125, with strips of 25 around it, giving
        // 3 x 3 pieces. The top-left piece shows the picture's last 25 columns and rows, from
        // (175, 75).
        row("tile around a centred tile") << QByteArray("Tile") << QSize(250, 150) << 9 << QRectF(0, 0, 25, 25)
                                          << QRectF(175, 75, 25, 25);
        // The picture is stretched to the full 250 across and repeated downwards. The top piece is
        // the lowest 25 rows at full texture width.
        row("tile vertically") << QByteArray("TileVertically") << QSize(250, 150) << 3 << QRectF(0, 0, 250, 25)
                               << QRectF(0, 75, 200, 25);
        row("tile horizontally") << QByteArray("TileHorizontally") << QSize(250, 150) << 3 << QRectF(0, 0, 25, 150)
                                 << QRectF(175, 0, 25, 100);
    }
}

void TestSpritesImage::spriteIsLaidOutByFillMode()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, fillMode);
    QFETCH(QSize, itemSize);
    QFETCH(int, tiles);
    QFETCH(QRectF, shown);
    QFETCH(QRectF, textureRect);

    SpritesFixture fixture;
    const QUrl picture = fixture.writePicture(QStringLiteral("wide.png"), SpritesFixture::filled(QSize(200, 100), Qt::red));
    // The item stands at (10, 20) so that a rect measured from the window or the parent instead of
    // the item would not match the table.
    fixture.mirrorWith("Item { " + type + " { objectName: \"image\"; x: 10; y: 20; width: " + QByteArray::number(itemSize.width())
                           + "; height: " + QByteArray::number(itemSize.height()) + "; fillMode: Image." + fillMode
                           + "; source: \"{picture}\" } }",
                       {{"picture", picture}});
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("image"));
    engine::Sprite *sprite = SpritesFixture::spriteOf(base);
    QVERIFY(sprite);

    const QList<ShownTile> pieces = tilesOf(*sprite, *base);
    QCOMPARE(pieces.size(), tiles);
    if (tiles == 0) {
        QCOMPARE(rounded(shownRect(*sprite, *base)), shown);
        QCOMPARE(rounded(sprite->textureRect()), textureRect);
        return;
    }
    // The tile node does the drawing, so the sprite must not draw the picture once more beneath
    // the pieces.
    QVERIFY(!sprite->isDrawable());
    // The order in which the pieces are listed is not part of the check, so the corner piece is
    // found by its rounded position.
    const auto topLeft = std::find_if(pieces.cbegin(), pieces.cend(), [](const ShownTile &piece) {
        return rounded(piece.shown).topLeft() == QPointF(0, 0);
    });
    QVERIFY(topLeft != pieces.cend());
    QCOMPARE(rounded(topLeft->shown), shown);
    QCOMPARE(rounded(topLeft->textureRect), textureRect);
}

void TestSpritesImage::opacityRule_data()
{
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("spriteOpacity");
    // The engine opacity is opacity times 255 with the fraction dropped: 2.55 gives 2, 5.1 gives 5
    // and 127.5 gives 127. At 0.01 the node is hidden, yet the value is still passed on.
    QTest::newRow("at the threshold") << 0.01 << true << false << 2;
    QTest::newRow("just above it") << 0.02 << true << true << 5;
    QTest::newRow("half") << 0.5 << true << true << 127;
    QTest::newRow("invisible item stays hidden") << 0.5 << false << false << 127;
}

void TestSpritesImage::opacityRule()
{
    QFETCH(qreal, opacity);
    QFETCH(bool, visible);
    QFETCH(bool, shown);
    QFETCH(int, spriteOpacity);
    SpritesFixture fixture;
    const QUrl picture = fixture.writePicture(QStringLiteral("p.png"), SpritesFixture::filled(QSize(8, 8), Qt::red));
    QQuickItem *root = fixture.mirrorWith("Item { SimpleImage { objectName: \"image\"; source: \"{picture}\" } }",
                                          {{"picture", picture}});
    QQuickItem *image = fixture.item(QStringLiteral("image"));
    image->setVisible(visible);
    // Through the parent: the effective opacity counts.
    root->setOpacity(opacity);
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("image"));
    QCOMPARE(base->isVisible(), shown);
    QCOMPARE(int(SpritesFixture::spriteOf(base)->opacity()), spriteOpacity);
}

void TestSpritesImage::pixelFormatAppliesToOneLoadOnly_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<int>("format");
    // True for the formats without an alpha channel, where there is nothing to blend.
    QTest::addColumn<bool>("blendingOff");
    QTest::newRow("RGB565 on the image") << QByteArray("Item { Image { objectName: \"first\"; property int pixelFormat: 3; source: \"{first}\" } }")
                                         << int(engine::PixelFormat::RGB565) << true;
    // The format may also stand on the parent item, from which the image picks it up.
    QTest::newRow("RGB888 from the parent") << QByteArray("Item { property int pixelFormat: 2; SimpleImage { objectName: \"first\"; source: \"{first}\" } }")
                                            << int(engine::PixelFormat::RGB888) << true;
    QTest::newRow("RGBA4444 keeps blending") << QByteArray("Item { SimpleImage { objectName: \"first\"; property int pixelFormat: 7; source: \"{first}\" } }")
                                             << int(engine::PixelFormat::RGBA4444) << false;
    QTest::newRow("none") << QByteArray("Item { SimpleImage { objectName: \"first\"; source: \"{first}\" } }")
                          << int(engine::PixelFormat::RGBA8888) << false;
}

void TestSpritesImage::pixelFormatAppliesToOneLoadOnly()
{
    QFETCH(QByteArray, declaration);
    QFETCH(int, format);
    QFETCH(bool, blendingOff);
    SpritesFixture fixture;
    // The picture itself is half transparent, so blending that is off can only follow from the
    // requested format, not from opaque pixels.
    const QImage translucent = SpritesFixture::filled(QSize(4, 4), QColor(255, 0, 0, 128));
    const QUrl first = fixture.writePicture(QStringLiteral("first.png"), translucent);
    const QUrl second = fixture.writePicture(QStringLiteral("second.png"), translucent);
    fixture.mirrorWith(declaration, {{"first", first}});
    const engine::Sprite *sprite = SpritesFixture::spriteOf(fixture.nodeOf(QStringLiteral("first")));
    QVERIFY(sprite);
    QCOMPARE(int(sprite->texture()->pixelFormat()), format);
    QCOMPARE(sprite->blendFunc().isDisabled(), blendingOff);

    // The next picture, loaded without a format, is back on the default.
    SpritesFixture later;
    // A separate file with the same pixels and no pixelFormat in its scene: a format left over
    // from the first load would show up in this texture.
    later.mirrorWith("Item { SimpleImage { objectName: \"second\"; source: \"{second}\" } }", {{"second", second}});
    const engine::Sprite *next = SpritesFixture::spriteOf(later.nodeOf(QStringLiteral("second")));
    QCOMPARE(next->texture()->pixelFormat(), engine::PixelFormat::RGBA8888);
    QCOMPARE(next->blendFunc(), engine::BlendFunc::premultiplied());
}

void TestSpritesImage::sourceChangeReplacesThePicture()
{
    SpritesFixture fixture;
    const QUrl first = fixture.writePicture(QStringLiteral("a.png"), SpritesFixture::filled(QSize(40, 20), Qt::red));
    const QUrl second = fixture.writePicture(QStringLiteral("b.png"), SpritesFixture::filled(QSize(10, 30), Qt::blue));
    fixture.mirrorWith("Item { SimpleImage { objectName: \"image\"; source: \"{first}\" } }", {{"first", first}});
    auto *image = qobject_cast<SimpleImage *>(fixture.item(QStringLiteral("image")));
    QCOMPARE(QSizeF(image->width(), image->height()), QSizeF(40, 20));

    image->setSource(second);
    // Node and sprite are looked up after the change, so the checks do not rest on a sprite from
    // the first picture.
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("image"));
    const engine::Sprite *sprite = SpritesFixture::spriteOf(base);
    // One child means that the old sprite is gone and not merely covered by the new one.
    QCOMPARE(base->childCount(), 1);
    QCOMPARE(sprite->texture()->size(), QSize(10, 30));
    QCOMPARE(image->loadedSize(), QSize(10, 30));
    QCOMPARE(QSizeF(image->width(), image->height()), QSizeF(10, 30));
    // The item followed the new picture's size, so nothing is stretched. Had it stayed 40 x 20,
    // the 10 x 30 picture would need a scale of 4 across.
    QCOMPARE(QPointF(sprite->scaleX(), sprite->scaleY()), QPointF(1, 1));
}

void TestSpritesImage::emptySourceMakesNoSpriteUntilOneIsSet()
{
    SpritesFixture fixture;
    const QUrl picture = fixture.writePicture(QStringLiteral("p.png"), SpritesFixture::filled(QSize(6, 6), Qt::red));
    // The opacity is set while there is no sprite, so the one made later has to pick up 0.5, that
    // is 127, when it is created.
    fixture.mirrorWith("Item { SimpleImage { objectName: \"image\"; opacity: 0.5 } }", {});
    auto *image = qobject_cast<SimpleImage *>(fixture.item(QStringLiteral("image")));
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("image"));
    QVERIFY(base);
    QVERIFY(!SpritesFixture::spriteOf(base));
    QCOMPARE(image->status(), SimpleImage::Null);
    QCOMPARE(image->loadedSize(), QSize(-1, -1));

    image->setSource(picture);
    // The base node was fetched before the source was set, so the sprite must appear under that
    // same node.
    const engine::Sprite *sprite = SpritesFixture::spriteOf(base);
    QVERIFY(sprite);
    QCOMPARE(int(sprite->opacity()), 127);
    QCOMPARE(image->status(), SimpleImage::Ready);
}

void TestSpritesImage::undecodablePictureIsReportedWithoutSprite()
{
    SpritesFixture fixture;
    const QUrl broken = fixture.writeText(QStringLiteral("broken.png"), "this is no picture");
    // Must exist before the scene is built, since the message is written while the picture is
    // being loaded.
    MessageLog log;
    fixture.mirrorWith("Item { SimpleImage { objectName: \"image\"; source: \"{broken}\" } }", {{"broken", broken}});
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("image"));
    QVERIFY(base);
    QVERIFY(!SpritesFixture::spriteOf(base));
    QCOMPARE(log.count(QStringLiteral("broken.png")), 1);
    // Error tells a failed load from an empty source, which leaves the status at Null.
    QCOMPARE(qobject_cast<SimpleImage *>(fixture.item(QStringLiteral("image")))->status(), SimpleImage::Error);
}

void TestSpritesImage::relativeSourcesAreResolvedAgainstTheDocument()
{
    SpritesFixture fixture;
    fixture.writePicture(QStringLiteral("p.png"), SpritesFixture::filled(QSize(6, 6), Qt::red));
    // The scene is loaded from a file rather than from text in memory, so the document has a url
    // of its own against which "p.png" can be resolved.
    const QUrl document = fixture.writeText(QStringLiteral("doc.qml"),
                                            "import QtQuick 2.15\nimport Kelvo 1.0\n"
                                            "Item { Image { objectName: \"plain\"; source: \"p.png\" }\n"
                                            "  SimpleImage { objectName: \"simple\"; source: \"p.png\" }\n"
                                            "  SpriteImageItem { property url spriteSheetSource: \"p.png\"; property Item currentAnimation: strip\n"
                                            "    SpriteItem { id: strip; objectName: \"strip\"; property int frameCount: 1\n"
                                            "      property int frameWidth: 6; property int frameHeight: 6 } } }");
    QQmlComponent component(fixture.view.engine(), document);
    fixture.root.reset(component.create(fixture.view.rootContext()));
    QVERIFY2(fixture.root, qPrintable(component.errorString()));
    // This test creates the root object itself, so it also has to start the mirroring explicitly,
    // and only after the component is known to be valid.
    fixture.wrapper->createEngineTreeFromQmlTree(fixture.root.get());
    QVERIFY(SpritesFixture::spriteOf(fixture.nodeOf(QStringLiteral("plain"))));
    QVERIFY(SpritesFixture::spriteOf(fixture.nodeOf(QStringLiteral("simple"))));
    // The plain lookup finds no node for the strip inside a SpriteImageItem. Another manager holds
    // it, so the loop asks each one until a node turns up.
    QVERIFY(fixture.nodeOf(QStringLiteral("strip")) == nullptr);
    bool stripDrawn = false;
    for (AbstractEngineNodeManager *manager : fixture.wrapper->nodeManagers())
        stripDrawn = stripDrawn || manager->getNodeFromObject(fixture.item(QStringLiteral("strip")));
    QVERIFY(stripDrawn);
}

void TestSpritesImage::mirrorFlipsTheSprite()
{
    SpritesFixture fixture;
    const QUrl picture = fixture.writePicture(QStringLiteral("p.png"), SpritesFixture::filled(QSize(6, 6), Qt::red));
    fixture.mirrorWith("Item { Image { objectName: \"plain\"; mirror: true; source: \"{picture}\" }\n"
                       "  SimpleImage { objectName: \"simple\"; property bool mirrorY: false; source: \"{picture}\" } }",
                       {{"picture", picture}});
    // Here mirror is already true when the sprite is made. The SimpleImage below starts unflipped
    // and is changed afterwards.
    QVERIFY(SpritesFixture::spriteOf(fixture.nodeOf(QStringLiteral("plain")))->isFlipX());
    QQuickItem *simple = fixture.item(QStringLiteral("simple"));
    const engine::Sprite *sprite = SpritesFixture::spriteOf(fixture.nodeOf(QStringLiteral("simple")));
    QVERIFY(!sprite->isFlipX() && !sprite->isFlipY());
    simple->setProperty("mirror", true);
    simple->setProperty("mirrorY", true);
    // The same sprite pointer is read before and after, so the flip has to reach the existing
    // sprite.
    QVERIFY(sprite->isFlipX() && sprite->isFlipY());
}

void TestSpritesImage::sequenceIgnoringSizeSignalsScalesItsNode()
{
    SpritesFixture fixture;
    fixture.mirrorWith("Item { SpriteImageItem { objectName: \"sequence\"; property bool ignoreWidthAndHeightChangedSignals: true\n"
                       "    property var currentAnimation: null } }",
                       {});
    auto *sequence = qobject_cast<SpriteImageItem *>(fixture.item(QStringLiteral("sequence")));
    QVERIFY(sequence->ignoreSizeSignals());
    // With the size signals ignored, the new size ends up as the node's scale, 30 across and 4
    // down.
    sequence->setSize(QSizeF(30, 4));
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("sequence"));
    QCOMPARE(QPointF(node->scaleX(), node->scaleY()), QPointF(30, 4));
    // The new item gets the sequence as its parent, which deletes it together with the scene.
    QVERIFY(sequence->isObjectASprite(new SpriteItem(sequence)));
    QVERIFY(!sequence->isObjectASprite(sequence));
}

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it.
QTEST_MAIN(TestSpritesImage)
#include "tst_sprites_image.moc"
