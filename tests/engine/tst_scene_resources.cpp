/*
 * Checks the path from a file name to a drawn sprite: resolving and reading files, decoding and
 * sharing textures, and cutting and colouring the sprite's quad. The same fixtures are reached
 * both on disk and through the Qt resource system, which shows that different spellings of a path
 * meet in one cache entry. The caches and the configuration hang from the shared director, so a
 * fresh director before each case gives empty caches and default settings. Failures are expected
 * as a warning plus a null or empty result.
 */
#include "tst_scene_support.h"

#include "engine/Configuration.h"
#include "engine/FileAccess.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using namespace scenetest;

namespace {

// The fixture directory on disk, supplied by the build as a string literal; the resource copies
// live under ":/scene_fixtures".
const QString Fixtures = QStringLiteral(SCENE_FIXTURES);

// Turns a quad into plain lists of x, y, u and v that can be compared in one step. The vertex
// colour is left out and has its own test.
QList<QList<float>> cornersOf(const Quad &quad)
{
    QList<QList<float>> corners;
    for (const Vertex &vertex : quad.corners)
        corners << QList<float>{vertex.x, vertex.y, vertex.u, vertex.v};
    return corners;
}

} // namespace

class TestSceneResources : public QObject
{
    Q_OBJECT

private slots:
    // The texture counts and default settings checked below hold only on a director that no other
    // case has used.
    void init() { Director::resetInstance(); }
    void cleanupTestCase() { Director::resetInstance(); }

    void fileAccessReachesResourcesAndFiles_data();
    void fileAccessReachesResourcesAndFiles();
    void missingFileReadsEmpty();
    void textureIsDecodedOncePerPath();
    void unreadableImagesGiveNull_data();
    void unreadableImagesGiveNull();
    void defaultPixelFormatAppliesToLaterLoads();
    void reloadAllKeepsTexturesAndPurgeDropsUnused();
    void spriteFromFile();
    void spriteQuadCorners_data();
    void spriteQuadCorners();
    void spriteColourIsPremultiplied();
    void animateRestoresSpriteMadeFromFile();
    void spriteFrameCacheByName();
    void maximumTextureSize();
};

// Each row pairs an accepted spelling with the path it resolves to. Resource URLs become ":/"
// paths, file URLs become local paths, and a relative name found only in the resources gets the
// ":/" prefix.
void TestSceneResources::fileAccessReachesResourcesAndFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fullPath");
    QTest::newRow("resource") << ":/scene_fixtures/hello.txt" << ":/scene_fixtures/hello.txt";
    QTest::newRow("qrc url") << "qrc:/scene_fixtures/hello.txt" << ":/scene_fixtures/hello.txt";
    QTest::newRow("qrc url, three slashes") << "qrc:///scene_fixtures/hello.txt" << ":/scene_fixtures/hello.txt";
    QTest::newRow("relative, only in the resources") << "scene_fixtures/hello.txt" << ":/scene_fixtures/hello.txt";
    QTest::newRow("file url") << QUrl::fromLocalFile(Fixtures + "/hello.txt").toString() << Fixtures + "/hello.txt";
    QTest::newRow("absolute") << Fixtures + "/hello.txt" << Fixtures + "/hello.txt";
}

void TestSceneResources::fileAccessReachesResourcesAndFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, fullPath);
    QCOMPARE(FileAccess::fullPath(path), fullPath);
    QVERIFY(FileAccess::exists(path));
    // Starts out false, so the check below proves that a successful read sets it.
    bool ok = false;
    QCOMPARE(FileAccess::readAll(path, &ok), QByteArray("hello from the resources\n"));
    QVERIFY(ok);
}

void TestSceneResources::missingFileReadsEmpty()
{
    QVERIFY(!FileAccess::exists(":/scene_fixtures/none.txt"));
    QVERIFY(!FileAccess::exists(":/scene_fixtures")); // a directory is not a file
    // Starts out true, so the check below proves that a failed read clears it. An empty result
    // alone could also come from an empty file.
    bool ok = true;
    // The warning quotes the path as the caller wrote it, not its resolved ":/" form.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FileAccess: cannot read file \"qrc:/none.txt\""));
    QVERIFY(FileAccess::readAll("qrc:/none.txt", &ok).isEmpty());
    QVERIFY(!ok);
}

// Textures are cached under their resolved full path, so a second request gives the same object
// without touching the file.
void TestSceneResources::textureIsDecodedOncePerPath()
{
    QTemporaryDir dir;
    // Works on a temporary copy because the test deletes the file later on.
    const QString path = dir.filePath("copy.png");
    QVERIFY(QFile::copy(Fixtures + "/quad_alpha.png", path));
    TextureCache &cache = Director::instance().textureCache();

    const TexturePtr first = cache.addImage(path);
    QVERIFY(first);
    QCOMPARE(first->size(), QSize(4, 2));
    QCOMPARE(first->key(), path);
    QVERIFY(QFile::remove(path)); // a second decode would fail now
    QCOMPARE(cache.addImage(path), first);
    QCOMPARE(cache.addImage(QUrl::fromLocalFile(path).toString()), first);
    QCOMPARE(cache.textureForKey(path), first);

    // Resource paths in either spelling are one entry too.
    const TexturePtr resource = cache.addImage("qrc:/scene_fixtures/quad_alpha.png");
    // The cache goes by path, not by content: the same picture from the resources is a second
    // texture, which makes the count 2.
    QVERIFY(resource && resource != first);
    QCOMPARE(cache.addImage(":/scene_fixtures/quad_alpha.png"), resource);
    QCOMPARE(cache.count(), 2);
}

// A missing file is reported by the reading step, while a file that reads well but is no picture
// is reported by the decoding step. The patterns leave the directory open, since it depends on the
// build.
void TestSceneResources::unreadableImagesGiveNull_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not a picture") << "not_an_image.png" << "TextureCache: cannot decode image file \".*not_an_image.png\"";
    QTest::newRow("missing") << "missing.png" << "FileAccess: cannot read file \".*missing.png\"";
    QTest::newRow("a font is no picture") << "not_a_font.ttf" << "TextureCache: cannot decode image file \".*not_a_font.ttf\"";
}

void TestSceneResources::unreadableImagesGiveNull()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(!Director::instance().textureCache().addImage(Fixtures + "/" + file));
    QCOMPARE(Director::instance().textureCache().count(), 0);
    // Each announcement covers one message. The failed load left nothing in the cache, so creating
    // the sprite tries the file again and warns a second time.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(!Sprite::create(Fixtures + "/" + file));
}

// The default names the format for pictures with alpha, and opaque ones get a matching format
// without it: RGB888 beside RGBA8888, and RGB565 beside RGBA4444.
void TestSceneResources::defaultPixelFormatAppliesToLaterLoads()
{
    TextureCache &cache = Director::instance().textureCache();
    QCOMPARE(cache.defaultAlphaPixelFormat(), PixelFormat::RGBA8888);
    const TexturePtr before = cache.addImage(Fixtures + "/quad_alpha.png");
    QCOMPARE(before->pixelFormat(), PixelFormat::RGBA8888);
    QCOMPARE(cache.addImage(Fixtures + "/opaque.png")->pixelFormat(), PixelFormat::RGB888);

    cache.setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    QCOMPARE(before->pixelFormat(), PixelFormat::RGBA8888); // already loaded: unchanged
    // Without this the cache would hand back the textures it already has, still in the old format.
    cache.removeAllTextures();
    QCOMPARE(cache.addImage(Fixtures + "/quad_alpha.png")->pixelFormat(), PixelFormat::RGBA4444);
    QCOMPARE(cache.addImage(Fixtures + "/opaque.png")->pixelFormat(), PixelFormat::RGB565);
}

void TestSceneResources::reloadAllKeepsTexturesAndPurgeDropsUnused()
{
    TextureCache &cache = Director::instance().textureCache();
    const TexturePtr held = cache.addImage(Fixtures + "/quad_alpha.png");
    cache.addImage(Fixtures + "/opaque.png");
    // A reload keeps both entries, and held must still be the very object stored in the cache, so
    // handles given out earlier stay valid.
    cache.reloadAll();
    QCOMPARE(cache.count(), 2);
    QCOMPARE(cache.textureForKey(Fixtures + "/quad_alpha.png"), held);

    // A purge drops textures that nobody outside the cache holds. The opaque one was never kept,
    // so only held remains.
    Director::instance().purgeCachedData();
    QCOMPARE(cache.count(), 1);
    QVERIFY(cache.textureForKey(Fixtures + "/quad_alpha.png"));
    // An explicit removal takes the entry out even though a handle to the texture is still held.
    cache.removeTexture(held);
    QCOMPARE(cache.count(), 0);
}

// A sprite made from a file shows the whole picture, takes its size and is anchored at its centre.
void TestSceneResources::spriteFromFile()
{
    const SpritePtr sprite = Sprite::create(":/scene_fixtures/quad_alpha.png");
    QVERIFY(sprite);
    QCOMPARE(sprite->contentSize(), QSizeF(4, 2));
    QCOMPARE(sprite->textureRect(), QRectF(0, 0, 4, 2));
    QCOMPARE(sprite->anchorPoint(), QPointF(0.5, 0.5));

    QVERIFY(sprite->initWithFile(Fixtures + "/opaque.png"));
    QCOMPARE(sprite->contentSize(), QSizeF(3, 3));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read file"));
    // A failed load leaves the sprite as it was, so it still has the 3x3 size of the picture
    // loaded before.
    QVERIFY(!sprite->initWithFile(Fixtures + "/missing.png"));
    QCOMPARE(sprite->contentSize(), QSizeF(3, 3));
}

// Positions have y up and v runs down the sheet, so an upright frame has its larger v at the
// bottom corners.
void TestSceneResources::spriteQuadCorners_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QSizeF>("untrimmed");
    QTest::addColumn<bool>("flipX");
    QTest::addColumn<bool>("flipY");
    QTest::addColumn<QList<QList<float>>>("corners"); // BL, BR, TL, TR: x, y, u, v

    // An 8x4 sheet; v = 0 is its top row.
    const QRectF left(0, 0, 4, 2);
    // The rectangle covers half of the 8x4 sheet each way, so u and v run from 0 to 4/8 and 2/4,
    // both .5.
    QTest::newRow("plain") << left << false << QPointF() << QSizeF(4, 2) << false << false
                           << QList<QList<float>>{{0, 0, 0, .5f}, {4, 0, .5f, .5f}, {0, 2, 0, 0}, {4, 2, .5f, 0}};
    // Flipping leaves the four positions alone and swaps only the texture coordinates, here u
    // between left and right.
    QTest::newRow("flipped x") << left << false << QPointF() << QSizeF(4, 2) << true << false
                               << QList<QList<float>>{{0, 0, .5f, .5f}, {4, 0, 0, .5f}, {0, 2, .5f, 0}, {4, 2, 0, 0}};
    QTest::newRow("flipped y") << left << false << QPointF() << QSizeF(4, 2) << false << true
                               << QList<QList<float>>{{0, 0, 0, 0}, {4, 0, .5f, 0}, {0, 2, 0, .5f}, {4, 2, .5f, .5f}};
    // A 2-wide, 4-high frame stored turned clockwise: 4 wide and 2 high in the sheet. Its top-left
    // corner lies at the sheet rectangle's top-right.
    QTest::newRow("rotated") << QRectF(4, 0, 4, 2) << true << QPointF() << QSizeF(2, 4) << false << false
                             << QList<QList<float>>{{0, 0, .5f, 0}, {2, 0, .5f, .5f}, {0, 4, 1, 0}, {2, 4, 1, .5f}};
    // In a turned frame, left to right runs along the sheet's v, so a horizontal flip swaps v
    // rather than u.
    QTest::newRow("rotated, flipped x") << QRectF(4, 0, 4, 2) << true << QPointF() << QSizeF(2, 4) << true << false
                                        << QList<QList<float>>{{0, 0, .5f, .5f}, {2, 0, .5f, 0}, {0, 4, 1, .5f}, {2, 4, 1, 0}};
    // Trimmed: a 4x2 piece of a 10x6 picture, its centre 1 right of and 1 below the picture's.
    QTest::newRow("trimmed") << left << false << QPointF(1, -1) << QSizeF(10, 6) << false << false
                             << QList<QList<float>>{{4, 1, 0, .5f}, {8, 1, .5f, .5f}, {4, 3, 0, 0}, {8, 3, .5f, 0}};
}

void TestSceneResources::spriteQuadCorners()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, rotated);
    QFETCH(QPointF, offset);
    QFETCH(QSizeF, untrimmed);
    QFETCH(bool, flipX);
    QFETCH(bool, flipY);
    QFETCH(QList<QList<float>>, corners);

    const TexturePtr sheet = Texture::fromImage(QImage(8, 4, QImage::Format_ARGB32_Premultiplied));
    // Only the sheet's 8x4 size matters here, since pixel positions are divided by it to get u and
    // v.
    const SpritePtr sprite = Sprite::create(SpriteFrame::create(sheet, rect, rotated, offset, untrimmed));
    sprite->setFlipX(flipX);
    sprite->setFlipY(flipY);
    QCOMPARE(sprite->contentSize(), untrimmed);
    // For the trimmed row the piece starts at x = (10 - 4) / 2 + 1 = 4 and y = (6 - 2) / 2 - 1 =
    // 1, and reaches (8, 3). The opacity passed in affects only the colours, which are not
    // compared.
    QCOMPARE(cornersOf(sprite->localQuad(255)), corners);
}

void TestSceneResources::spriteColourIsPremultiplied()
{
    const SpritePtr sprite = Sprite::create(Texture::fromImage(QImage(2, 2, QImage::Format_ARGB32_Premultiplied)));
    sprite->setColor({255, 128, 0});
    const Color4B colour = sprite->localQuad(128).corners[0].color;
    // Each channel is scaled by 128 / 255: 255 gives 128, 128 gives about 64.25 and is stored as
    // 64, and alpha is the opacity itself.
    QCOMPARE(colour, (Color4B{128, 64, 0, 128}));
}

void TestSceneResources::animateRestoresSpriteMadeFromFile()
{
    const SpritePtr sprite = Sprite::create(Fixtures + "/quad_alpha.png");
    // A sprite made from a file never had a frame assigned, yet it must report one covering its
    // whole texture, so that its first look can be put back later.
    const SpriteFramePtr before = sprite->displayFrame();
    QVERIFY(before);
    QCOMPARE(before->texture(), sprite->texture());
    QCOMPARE(before->rect(), QRectF(0, 0, 4, 2));

    sprite->setDisplayFrame(SpriteFrame::create(sprite->texture(), QRectF(2, 0, 2, 2)));
    QCOMPARE(sprite->contentSize(), QSizeF(2, 2));
    // Putting the old frame back must also restore the 4x2 size, since the other frame had shrunk
    // the sprite to 2x2.
    sprite->setDisplayFrame(before);
    QVERIFY(sprite->isFrameDisplayed(before));
    QCOMPARE(sprite->contentSize(), QSizeF(4, 2));
}

void TestSceneResources::spriteFrameCacheByName()
{
    SpriteFrameCache &cache = Director::instance().spriteFrameCache();
    const TexturePtr sheet = Texture::fromImage(QImage(8, 4, QImage::Format_ARGB32_Premultiplied));
    const SpriteFramePtr walk = SpriteFrame::create(sheet, QRectF(0, 0, 4, 4));
    cache.addSpriteFrame(walk, "walk_0.png");
    QCOMPARE(cache.spriteFrameByName("walk_0.png"), walk);

    const SpriteFramePtr replacement = SpriteFrame::create(sheet, QRectF(4, 0, 4, 4));
    // Adding under a name already in use replaces the earlier frame; the caller's handle to the
    // old one stays valid.
    cache.addSpriteFrame(replacement, "walk_0.png");
    QCOMPARE(cache.spriteFrameByName("walk_0.png"), replacement);

    QTest::ignoreMessage(QtWarningMsg, "SpriteFrameCache: frame not found: \"run_0.png\"");
    QVERIFY(!cache.spriteFrameByName("run_0.png"));
    cache.removeSpriteFrameByName("walk_0.png");
    // Asks with contains, because looking up an absent frame by name would print the warning seen
    // above.
    QVERIFY(!cache.contains("walk_0.png"));
}

// The limit starts at 2048 and accepts a larger value. Zero is refused with a warning, and the
// last accepted value, 8192, stays in force.
void TestSceneResources::maximumTextureSize()
{
    Configuration &configuration = Director::instance().configuration();
    QCOMPARE(configuration.maxTextureSize(), 2048);
    configuration.setMaxTextureSize(8192);
    QCOMPARE(configuration.maxTextureSize(), 8192);
    QTest::ignoreMessage(QtWarningMsg, "Configuration: ignoring the maximum texture size 0");
    configuration.setMaxTextureSize(0);
    QCOMPARE(configuration.maxTextureSize(), 8192);
}

QTEST_MAIN(TestSceneResources)
#include "tst_scene_resources.moc"
