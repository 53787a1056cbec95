/*
 * Mirrors QML sprite sequences into engine nodes and checks the resulting frames, batches and
 * animations without drawing them. The text builders produce sequences fed either by a plain strip
 * or by a JSON sheet; each test writes its files, mirrors the text through the fixture, and then
 * fetches the engine sprite behind a QML sprite to inspect it. Later changes are made on the QML
 * items and read back on the engine side. Time passes only through fixture.step(), so the
 * animation tests can reckon which frame is due.
 */
#include "SpritesFixture.h"

#include "bridge/EngineAnimatedSpriteManager.h"
#include "bridge/SpriteSheetFrame.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "services/Json.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 32 x 16 sheet: "walk1.png" 8 x 8 upright at (0, 0); "walk2.png" 6 x 4 turned a quarter at (8, 0);
// "jump.png" the 10 x 7 part at (2, 3) of a 16 x 16 picture, at (16, 0).
QByteArray sheetJson(const QByteArray &meta)
{
    // The meta text is inserted as it stands, so a test can leave out the format or name another
    // picture while the three frames remain the same.
    return R"({"frames": {
        "walk1.png": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "rotated": false, "trimmed": false,
                      "spriteSourceSize": {"x": 0, "y": 0, "w": 8, "h": 8}, "sourceSize": {"w": 8, "h": 8}},
        "walk2.png": {"frame": {"x": 8, "y": 0, "w": 6, "h": 4}, "rotated": true, "trimmed": false,
                      "spriteSourceSize": {"x": 0, "y": 0, "w": 6, "h": 4}, "sourceSize": {"w": 6, "h": 4}},
        "jump.png": {"frame": {"x": 16, "y": 0, "w": 10, "h": 7}, "rotated": false, "trimmed": true,
                     "spriteSourceSize": {"x": 2, "y": 3, "w": 10, "h": 7}, "sourceSize": {"w": 16, "h": 16}}},
        "meta": )" + meta + "}";
}

// One sprite sequence, named `name`, holding `sprites`; `extra` adds sequence properties. The sprites'
// properties are those the Sprite components declare; "{sheet}" and "{strip}" are replaced by files.
QByteArray sequence(const QByteArray &name, const QByteArray &extra, const QByteArray &sprites)
{
    // The name is used both as id, for bindings inside the QML text, and as objectName, by which
    // the tests find the item. It must therefore be unique in a scene.
    return "SpriteImageItem { id: " + name + "; objectName: \"" + name + "\"\n"
           "  property url spriteSheetSource\n"
           "  property url spriteSheetSourceForJsonFile\n"
           "  property url filename\n"
           "  property var currentAnimation\n"
           "  signal animationChanged(string name)\n"
           "  " + extra + "\n" + sprites + "}\n";
}

// A sprite with the properties the Sprite component declares; `properties` sets some of them, the
// others keep the defaults below. A JSON sprite gets its sheet file only once the engine side found the
// sheet's picture (as the sequence component does).
QByteArray sprite(const QByteArray &name, const QByteArray &properties)
{
    // Type and name stand together in the first half, the default value in the second, both as QML
    // source text.
    const QList<QPair<QByteArray, QByteArray>> declarations{
        {"var frameNames", "[]"}, {"int frameCount", "1"}, {"int frameX", "0"}, {"int frameY", "0"},
        {"int frameWidth", "0"}, {"int frameHeight", "0"}, {"int frameDuration", "100"}, {"bool loop", "true"},
        {"int repeatCount", "1"}, {"bool restoreOriginalFrame", "false"}, {"bool mirrorX", "false"},
        {"bool mirrorY", "false"}, {"bool running", "true"}, {"bool qmlAnimationTimerEnabled", "true"}};
    // The engine side calls animationFinishedFromEngine() when an animation has ended; counting
    // the calls lets a test tell one end from two.
    QByteArray text = "SpriteItem { id: " + name + "; objectName: \"" + name + "\"\n"
                      "  property url source\n"
                      "  property url spriteSheetFilename\n"
                      "  signal spriteSheetFilenameHasChanged(url u)\n"
                      "  onSpriteSheetFilenameChanged: spriteSheetFilenameHasChanged(spriteSheetFilename)\n"
                      "  property int finishedCount: 0\n"
                      "  function animationFinishedFromEngine() { finishedCount++ }\n";
    for (const auto &[declaration, value] : declarations) {
        // Cuts the type off: "bool loop" gives "loop".
        const QByteArray property = declaration.mid(declaration.indexOf(' ') + 1);
        text += "  property " + declaration;
        // A default is written only if the caller does not set the property, since QML refuses two
        // values for one property. With "loop: false" given, the declaration is a bare "property
        // bool loop". The search is for the name directly followed by a colon, so callers must
        // write it without a space between.
        if (!properties.contains(property + ":"))
            text += ": " + value;
        text += "\n";
    }
    return text + "  " + properties + "\n}\n";
}

// The sprite starts without a sheet file and receives it from the change handler once the
// sequence's spriteSheetSourceForJsonFile has been filled in. If the sheet cannot be read, that
// handler does not run and the sprite stays without one. The frame names are given as a QML list
// in source form.
QByteArray jsonSequence(const QByteArray &name, const QByteArray &frameNames, const QByteArray &spriteProperties = {})
{
    return sequence(name,
                    "property url modifiedSpriteSheetFilename: \"{sheet}\"; filename: \"{sheet}\"\n"
                    "  currentAnimation: " + name + "Sprite\n"
                    "  onSpriteSheetSourceForJsonFileChanged: " + name + "Sprite.spriteSheetFilename = modifiedSpriteSheetFilename",
                    sprite(name + "Sprite", "frameNames: " + frameNames + "\n" + spriteProperties));
}

// The sprite's id is the sequence name followed by "Sprite", which is also the name the tests look
// it up by.
QByteArray stripSequence(const QByteArray &name, const QByteArray &spriteProperties)
{
    return sequence(name, "spriteSheetSource: \"{strip}\"; currentAnimation: " + name + "Sprite",
                    sprite(name + "Sprite", spriteProperties));
}

QImage sheetPicture()
{
    // The size has to match the sheet described by sheetJson(), whose last frame reaches x 26. The
    // colour is of no importance, as the tests using it look at rectangles only.
    return SpritesFixture::filled(QSize(32, 16), Qt::red);
}

} // namespace

// Sprite sequences from strips and JSON sheets: frames, batching, stacking order and engine-driven
// frame animation.
class TestSpritesSheets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void jsonFramesCarryRotationTrimAndOffset_data();
    void jsonFramesCarryRotationTrimAndOffset();
    void stripFramesAreConsecutiveRectangles();
    void hugeStripNumbersStayInRange();
    void sheetFrameNumbersOutOfRangeReadAsZero_data();
    void sheetFrameNumbersOutOfRangeReadAsZero();
    void sheetFormatSelectsTheTextureFormat_data();
    void sheetFormatSelectsTheTextureFormat();
    void missingFrameNameIsReported();
    void unreadableSheetGivesNoSprite_data();
    void unreadableSheetGivesNoSprite();
    void sheetPictureStaysInTheSheetDirectory_data();
    void sheetPictureStaysInTheSheetDirectory();

    void sequencesOfOneSheetShareABatchInStackingOrder();
    void ancestorZChangeResortsTheBatch();
    void containerHostsTheBatchNodes();
    void destroyedSequenceLeavesTheBatch();

    void framesAdvanceWithGameTime();
    void nonLoopingAnimationFinishesOnceAfterItsRepeats();
    void runningAndVisibilityPauseAndResume_data();
    void runningAndVisibilityPauseAndResume();
    void stillSpriteHasNoAnimation();
    void opacityMirrorAndSourceChanges();

private:
    static EngineAnimatedSpriteManager *managerOf(SpritesFixture &fixture);
    static engine::Sprite *sheetSprite(SpritesFixture &fixture, const QString &spriteName);
};

void TestSpritesSheets::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    SpritesFixture::registerTypes();
}

// Finds the manager by its class among those of the wrapper, and returns null if there is none.
EngineAnimatedSpriteManager *TestSpritesSheets::managerOf(SpritesFixture &fixture)
{
    for (AbstractEngineNodeManager *manager : fixture.wrapper->nodeManagers()) {
        if (auto *sprites = qobject_cast<EngineAnimatedSpriteManager *>(manager))
            return sprites;
    }
    return nullptr;
}

// Gives null when the item has no node or its node carries another tag; the tag is what permits
// the static cast. The scene must already be mirrored, because the manager is used without a
// check. The pointer does not own the sprite, so it must not be used after the QML item or the
// fixture is gone.
engine::Sprite *TestSpritesSheets::sheetSprite(SpritesFixture &fixture, const QString &spriteName)
{
    const engine::NodePtr node = managerOf(fixture)->getNodeFromObject(fixture.item(spriteName));
    return node && node->tag() == EngineAnimatedSpriteManager::sheetSpriteTag ? static_cast<engine::Sprite *>(node.get())
                                                                              : nullptr;
}

void TestSpritesSheets::jsonFramesCarryRotationTrimAndOffset_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("rectInSheet");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QSizeF>("untrimmed");
    QTest::newRow("upright") << "walk1.png" << QRectF(0, 0, 8, 8) << false << QPointF(0, 0) << QSizeF(8, 8);
    // The JSON record says 6 x 4, the upright size. In the sheet the frame lies on its side, so
    // its rectangle is 4 wide and 6 high, while the original size remains 6 x 4.
    QTest::newRow("turned: on its side in the sheet") << "walk2.png" << QRectF(8, 0, 4, 6) << true << QPointF(0, 0)
                                                     << QSizeF(6, 4);
    // (2 + 10/2 - 16/2, 16/2 - 7/2 - 3), each half truncated.
    QTest::newRow("trimmed") << "jump.png" << QRectF(16, 0, 10, 7) << false << QPointF(-1, 2) << QSizeF(16, 16);
}

void TestSpritesSheets::jsonFramesCarryRotationTrimAndOffset()
{
    QFETCH(QString, name);
    QFETCH(QRectF, rectInSheet);
    QFETCH(bool, rotated);
    QFETCH(QPointF, offset);
    QFETCH(QSizeF, untrimmed);
    SpritesFixture fixture;
    fixture.writePicture(QStringLiteral("sheet.png"), sheetPicture());
    const QUrl sheet = fixture.writeText(QStringLiteral("sheet.json"), sheetJson(R"({"image": "sheet.png", "format": "RGBA8888"})"));
    // All three names are used by the sprite, so whichever frame the row asks for is in the cache
    // afterwards. jump.png comes first because its full size, 16 x 16, differs from its stored
    // size of 10 x 7.
    fixture.mirrorWith("Item {\n" + jsonSequence("hero", "[\"jump.png\", \"walk1.png\", \"walk2.png\"]") + "}", {{"sheet", sheet}});

    QObject *spriteItem = fixture.item(QStringLiteral("heroSprite"));
    QVERIFY(sheetSprite(fixture, QStringLiteral("heroSprite")));
    // The document sets neither the count nor the size; the engine side has written them back from
    // the sheet.
    QCOMPARE(spriteItem->property("frameCount").toInt(), 3);
    // The first frame's untrimmed size.
    QCOMPARE(spriteItem->property("frameWidth").toInt(), 16);
    QCOMPARE(spriteItem->property("frameHeight").toInt(), 16);
    QCOMPARE(fixture.item(QStringLiteral("hero"))->property("spriteSheetSourceForJsonFile").toUrl(),
             QUrl::fromLocalFile(fixture.directory.filePath(QStringLiteral("sheet.png"))));

    engine::SpriteFrameCache &cache = engine::Director::instance().spriteFrameCache();
    // Cached frames are keyed by the sheet's URL followed by the frame name, so equal names in two
    // sheets do not replace each other.
    const QString key = sheet.toString() + name;
    QVERIFY(cache.contains(key));
    const engine::SpriteFramePtr frame = cache.spriteFrameByName(key);
    QCOMPARE(frame->rect(), rectInSheet);
    QCOMPARE(frame->isRotated(), rotated);
    QCOMPARE(frame->offset(), offset);
    QCOMPARE(frame->originalSize(), untrimmed);
    // The frame refers to the texture of the whole sheet and not to a copy of its own part; frames
    // of one sheet can therefore share a batch.
    QCOMPARE(frame->texture()->size(), QSize(32, 16));
}

void TestSpritesSheets::stripFramesAreConsecutiveRectangles()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(160, 16), Qt::blue));
    // Frame i begins at 32 + i * 32. The fourth begins at 128 and ends at 160, exactly the width
    // of the strip.
    fixture.mirrorWith("Item {\n" + stripSequence("runner", "frameCount: 4; frameX: 32; frameWidth: 32; frameHeight: 16") + "}",
                       {{"strip", strip}});
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("runnerSprite"));
    QVERIFY(sprite);
    QCOMPARE(sprite->textureRect(), QRectF(32, 0, 32, 16));
    // An animated sprite carries its Animate action as user data; for a sprite with a single frame
    // the pointer is null.
    const auto *animate = static_cast<const engine::Animate *>(sprite->userData());
    QVERIFY(animate);
    QList<qreal> lefts;
    for (const engine::SpriteFramePtr &frame : animate->animation()->frames())
        lefts << frame->rect().left();
    QCOMPARE(lefts, (QList<qreal>{32, 64, 96, 128}));
    // The default frameDuration of 100 is in milliseconds, while the engine counts in seconds.
    QCOMPARE(animate->animation()->delayPerUnit(), 0.1f);
    // The document starts with true. The engine side switches the QML timer off, because otherwise
    // two clocks would advance the same frames.
    QCOMPARE(fixture.item(QStringLiteral("runnerSprite"))->property("qmlAnimationTimerEnabled").toBool(), false);
}

// Document numbers whose products overflow int, and a frame count no picture holds.
void TestSpritesSheets::hugeStripNumbersStayInRange()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(160, 16), Qt::blue));
    // Registered before the scene is mirrored, since the warning is given while the sprite is
    // being built.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("frameCount 2000000000 is more than a strip can hold")));
    fixture.mirrorWith("Item {\n" + stripSequence("runner", "frameCount: 2000000000; frameX: 2000000000; frameWidth: 2000000000; frameHeight: 16") + "}",
                       {{"strip", strip}});
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("runnerSprite"));
    QVERIFY(sprite);
    const auto *animate = static_cast<const engine::Animate *>(sprite->userData());
    QVERIFY(animate);
    const auto &frames = animate->animation()->frames();
    // The count is cut to 4096 frames, and the sprite is still made with those.
    QCOMPARE(int(frames.size()), 4096);
    // The last frame starts at 2000000000 + 4095 * 2000000000, about 8.2e12. An int ends at
    // 2147483647 and would already overflow at the second frame, so the positions have to be
    // computed in floating point.
    QCOMPARE(frames.back()->rect().left(), 2000000000.0 + 4095.0 * 2000000000.0);
}

void TestSpritesSheets::sheetFrameNumbersOutOfRangeReadAsZero_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QRectF>("inSheet");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QSizeF>("sourceSize");
    QTest::addColumn<int>("warnings");

    // A normal record is the control: 2 + 5 - 8 = -1 and 8 - 3 - 4 = 1 for the offset, and no
    // warning.
    QTest::newRow("plain trimmed frame") << QByteArray(R"({"frame": {"x": 4, "y": 2, "w": 10, "h": 6}, "trimmed": true,
        "spriteSourceSize": {"x": 2, "y": 4, "w": 10, "h": 6}, "sourceSize": {"w": 16, "h": 16}})")
                                         << QRectF(4, 2, 10, 6) << QPointF(-1, 1) << QSizeF(16, 16) << 0;
    // Each of these overflowed int arithmetic on the frame's corners and its offset.
    QTest::newRow("largest int position and size") << QByteArray(R"({"frame": {"x": 2147483647, "y": 0, "w": 2147483647, "h": 6}})")
                                                   << QRectF(0, 0, 0, 6) << QPointF() << QSizeF(0, 0) << 2;
    // Four numbers are out of range, the x, y and w of spriteSourceSize and the w of sourceSize,
    // so four warnings are due. The remaining heights of 4 are kept and give the offset 4 / 2 - 4
    // / 2 - 0 = 0.
    QTest::newRow("trimmed with huge source numbers") << QByteArray(R"({"frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "trimmed": true,
        "spriteSourceSize": {"x": 2147483000, "y": -2147483000, "w": 2000000000, "h": 4}, "sourceSize": {"w": -2147483648, "h": 4}})")
                                                      << QRectF(0, 0, 4, 4) << QPointF(0, 0) << QSizeF(0, 4) << 4;
    // Values that do not fit an int must be caught before the conversion, because converting such
    // a double to int is undefined in C++.
    QTest::newRow("numbers beyond int") << QByteArray(R"({"frame": {"x": 1e300, "y": -1e20, "w": 4, "h": 4}})")
                                        << QRectF(0, 0, 4, 4) << QPointF() << QSizeF(0, 0) << 2;
    // A string and a list count as bad numbers too. Only the affected fields become 0; x and h are
    // lost here, y and w remain.
    QTest::newRow("text where a number belongs") << QByteArray(R"({"frame": {"x": "left", "y": 0, "w": 4, "h": [1]}})")
                                                 << QRectF(0, 0, 4, 0) << QPointF() << QSizeF(0, 0) << 2;
}

void TestSpritesSheets::sheetFrameNumbersOutOfRangeReadAsZero()
{
    QFETCH(QByteArray, record);
    QFETCH(QRectF, inSheet);
    QFETCH(QPointF, offset);
    QFETCH(QSizeF, sourceSize);
    QFETCH(int, warnings);
    // One registration stands for one message, so a row with four bad numbers needs four of them,
    // and the test fails if fewer warnings arrive.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WARNING: sprite sheet frame hero.png has .*0 is used")));
    // The record is read directly, without a scene or a sheet file, so the numbers are tested
    // apart from any texture.
    const SpriteSheetFrame frame
        = SpriteSheetFrame::fromRecord(QtJson::Json::parse(QString::fromUtf8(record)).toMap(), QStringLiteral("hero.png"));
    QCOMPARE(frame.inSheet, inSheet);
    QCOMPARE(frame.offset, offset);
    QCOMPARE(frame.sourceSize, sourceSize);
}

void TestSpritesSheets::sheetFormatSelectsTheTextureFormat_data()
{
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("warned");
    QTest::newRow("RGBA5551") << QByteArray(R"({"image": "sheet.png", "format": "RGBA5551"})") << int(engine::PixelFormat::RGB5A1) << false;
    QTest::newRow("RGB565") << QByteArray(R"({"image": "sheet.png", "format": "RGB565"})") << int(engine::PixelFormat::RGB565) << false;
    QTest::newRow("RGBA4444") << QByteArray(R"({"image": "sheet.png", "format": "RGBA4444"})") << int(engine::PixelFormat::RGBA4444) << false;
    // An unknown format and an absent one are treated alike: the texture becomes RGBA8888 and a
    // warning is logged.
    QTest::newRow("unlisted") << QByteArray(R"({"image": "sheet.png", "format": "BGRA8888"})") << int(engine::PixelFormat::RGBA8888) << true;
    QTest::newRow("missing") << QByteArray(R"({"image": "sheet.png"})") << int(engine::PixelFormat::RGBA8888) << true;
}

void TestSpritesSheets::sheetFormatSelectsTheTextureFormat()
{
    QFETCH(QByteArray, meta);
    QFETCH(int, format);
    QFETCH(bool, warned);
    SpritesFixture fixture;
    fixture.writePicture(QStringLiteral("sheet.png"), SpritesFixture::filled(QSize(32, 16), QColor(0, 255, 0, 200)));
    const QUrl sheet = fixture.writeText(QStringLiteral("sheet.json"), sheetJson(meta));
    // The log has to exist before the scene is mirrored, as it is then that the sheet's format is
    // read.
    MessageLog log;
    fixture.mirrorWith("Item {\n" + jsonSequence("hero", "[\"walk1.png\"]") + "}", {{"sheet", sheet}});
    const engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("heroSprite"));
    QVERIFY(sprite);
    QCOMPARE(int(sprite->texture()->pixelFormat()), format);
    QCOMPARE(log.count(QStringLiteral("WARNING: EngineAnimatedSpriteManager: unsupported pixelFomratString read from json file:")),
             warned ? 1 : 0);
    // The Director and its texture cache outlive a single test. A sheet's format must therefore
    // not remain as the default, or textures loaded later would take it over.
    QCOMPARE(engine::Director::instance().textureCache().defaultAlphaPixelFormat(), engine::PixelFormat::RGBA8888);
}

void TestSpritesSheets::missingFrameNameIsReported()
{
    SpritesFixture fixture;
    fixture.writePicture(QStringLiteral("sheet.png"), sheetPicture());
    const QUrl sheet = fixture.writeText(QStringLiteral("sheet.json"), sheetJson(R"({"image": "sheet.png", "format": "RGBA8888"})"));
    MessageLog log;
    // The sheet has "walk1.png", so the name without its ending matches nothing. The error is
    // expected exactly once and has to name the picture's URL, not that of the JSON file.
    fixture.mirrorWith("Item {\n" + jsonSequence("hero", "[\"walk1\"]") + "}", {{"sheet", sheet}});
    const QString expected = QStringLiteral("ERROR: Sprite::frameName property with value walk1 not found in the json "
                                            "spritesheet file - did you forget to add the file ending? "
                                            "spriteSheetSourceForJsonFile: ")
                             + QUrl::fromLocalFile(fixture.directory.filePath(QStringLiteral("sheet.png"))).toString();
    QCOMPARE(log.count(expected), 1);
}

void TestSpritesSheets::unreadableSheetGivesNoSprite_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("malformed") << QByteArray("{\"frames\": {\"walk1.png\": ");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
}

void TestSpritesSheets::unreadableSheetGivesNoSprite()
{
    QFETCH(QByteArray, content);
    SpritesFixture fixture;
    // The empty content stands for a URL to which no file is written, while the other rows get a
    // file that parses badly or holds a list.
    const QUrl sheet = content.isEmpty() ? QUrl::fromLocalFile(fixture.directory.filePath(QStringLiteral("none.json")))
                                         : fixture.writeText(QStringLiteral("bad.json"), content);
    fixture.mirrorWith("Item {\n" + jsonSequence("hero", "[\"walk1.png\"]") + "}", {{"sheet", sheet}});
    // The sequence itself still has its node; only the sprite and the batch are absent. The empty
    // property shows that no picture was chosen, so the sprite was never handed its sheet file.
    QVERIFY(fixture.nodeOf(QStringLiteral("hero")));
    QVERIFY(!sheetSprite(fixture, QStringLiteral("heroSprite")));
    QVERIFY(fixture.item(QStringLiteral("hero"))->property("spriteSheetSourceForJsonFile").toUrl().isEmpty());
    QVERIFY(managerOf(fixture)->spriteBatchNodes().empty());
}

void TestSpritesSheets::sheetPictureStaysInTheSheetDirectory_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("beside the sheet") << "sheet.png" << true;
    QTest::newRow("below the sheet") << "pictures/sheet.png" << true;
    // The rule is about where the path leads and not how it is written, so the same way out is
    // tried plainly, inside a longer path, in percent escapes and through a link.
    QTest::newRow("climbing out") << "../sheet.png" << false;
    QTest::newRow("climbing out inside the name") << "pictures/../../sheet.png" << false;
    QTest::newRow("absolute path") << "/tmp/sheet.png" << false;
    QTest::newRow("url") << "file:///tmp/sheet.png" << false;
    QTest::newRow("climbing out in escapes") << "%2e%2e/sheet.png" << false;
    // The name is written into the sheet's JSON text: the escaped backslash reads as one.
    QTest::newRow("climbing out with backslashes") << "..\\\\sheet.png" << false;
    QTest::newRow("through a link leading out") << "elsewhere/sheet.png" << false;
    QTest::newRow("through a link staying inside") << "here/sheet.png" << true;
}

void TestSpritesSheets::sheetPictureStaysInTheSheetDirectory()
{
    QFETCH(QString, image);
    QFETCH(bool, accepted);
    SpritesFixture fixture;
    // The picture behind the outward link really exists, so a refusal cannot come from a file that
    // is not there.
    QTemporaryDir outside;
    // Opening for writing is enough to create an empty file, which the temporary closes again at
    // once. It is no readable picture, but the test looks at the chosen URL only, not at a sprite.
    QFile(outside.filePath(QStringLiteral("sheet.png"))).open(QIODevice::WriteOnly);
    QFile::link(outside.path(), fixture.directory.filePath(QStringLiteral("elsewhere")));
    QDir(fixture.directory.path()).mkpath(QStringLiteral("pictures"));
    QFile(fixture.directory.filePath(QStringLiteral("pictures/sheet.png"))).open(QIODevice::WriteOnly);
    // This link has its target inside the sheet's directory, so going through a link is no reason
    // for refusal by itself.
    QFile::link(fixture.directory.filePath(QStringLiteral("pictures")), fixture.directory.filePath(QStringLiteral("here")));
    const QUrl sheet = fixture.writeText(QStringLiteral("sheet.json"),
                                         sheetJson(R"({"format": "RGBA8888", "image": ")" + image.toUtf8() + "\"}"));
    MessageLog log;
    fixture.mirrorWith("Item {\n" + jsonSequence("hero", "[\"walk1.png\"]") + "}", {{"sheet", sheet}});
    const QUrl chosen = fixture.item(QStringLiteral("hero"))->property("spriteSheetSourceForJsonFile").toUrl();
    if (accepted) {
        // The URL keeps the path as the sheet gives it: "here/sheet.png" is not replaced by the
        // link's target.
        QCOMPARE(chosen, QUrl::fromLocalFile(fixture.directory.filePath(image)));
    } else {
        QVERIFY(chosen.isEmpty());
        QCOMPARE(log.count(QStringLiteral("it must lie in the directory of the sheet")), 1);
    }
}

void TestSpritesSheets::sequencesOfOneSheetShareABatchInStackingOrder()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(64, 16), Qt::blue));
    const QByteArray frames = "frameCount: 2; frameWidth: 16; frameHeight: 16";
    fixture.mirrorWith("Item {\n" + stripSequence("first", frames) + stripSequence("second", frames) + "}", {{"strip", strip}});
    EngineAnimatedSpriteManager *manager = managerOf(fixture);
    // Two sequences using the same strip are served by one batch node, whose atlas order is the
    // drawing order.
    QCOMPARE(manager->spriteBatchNodes().size(), size_t(1));
    const engine::SpriteBatchNodePtr batch = manager->spriteBatchNodes().front();
    engine::Sprite *first = sheetSprite(fixture, QStringLiteral("firstSprite"));
    engine::Sprite *second = sheetSprite(fixture, QStringLiteral("secondSprite"));
    QCOMPARE(batch->atlasIndexOf(first), 0);
    QCOMPARE(batch->atlasIndexOf(second), 1);
    // Each sprite is an ordinary child of its sequence's node.
    QCOMPARE(first->parent(), fixture.nodeOf(QStringLiteral("first")).get());

    // The new order shows without a step of game time, so a change of z is passed on and sorted at
    // once. The parent check above matters here: the z belongs to the sequence, and the sprite
    // follows as its child.
    fixture.item(QStringLiteral("first"))->setZ(1);
    QCOMPARE(batch->atlasIndexOf(first), 1);
    QCOMPARE(batch->atlasIndexOf(second), 0);
}

void TestSpritesSheets::ancestorZChangeResortsTheBatch()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(64, 16), Qt::blue));
    const QByteArray frames = "frameCount: 2; frameWidth: 16; frameHeight: 16";
    // The sequences are not siblings: each has a parent of its own, and their own z values stay at
    // 0. Their order can only come from comparing the ancestors.
    fixture.mirrorWith("Item {\n Item { objectName: \"front\"; z: 2\n" + stripSequence("first", frames) + "}\n"
                           " Item { objectName: \"back\"\n" + stripSequence("second", frames) + "} }",
                       {{"strip", strip}});
    const engine::SpriteBatchNodePtr batch = managerOf(fixture)->spriteBatchNodes().front();
    engine::Sprite *first = sheetSprite(fixture, QStringLiteral("firstSprite"));
    engine::Sprite *second = sheetSprite(fixture, QStringLiteral("secondSprite"));
    // A higher z wins over the declaration order.
    QCOMPARE(batch->atlasIndexOf(first), 1);

    // Now 3 stands against 2. Nothing changed on the sequences or their sprites, yet the batch
    // they share has to be sorted again.
    fixture.item(QStringLiteral("back"))->setZ(3);
    QCOMPARE(batch->atlasIndexOf(second), 1);
    QCOMPARE(batch->atlasIndexOf(first), 0);
}

void TestSpritesSheets::containerHostsTheBatchNodes()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(64, 16), Qt::blue));
    // The scene is loaded first and mirrored by a separate call, so the strip's URL is put into
    // the text by hand.
    QQuickItem *root = fixture.load("import Kelvo 1.0\nItem { width: 200; height: 100\n"
                                    "  Item { x: 20; y: 30\n"
                                    "    SpriteBatchContainerItem { objectName: \"container\" }\n"
                                    + stripSequence("first", "frameCount: 2; frameWidth: 16; frameHeight: 16")
                                          .replace("{strip}", strip.toString().toUtf8())
                                    + "} }");
    // Declared before the sequence, the container is mirrored first.
    fixture.wrapper->createEngineTreeFromQmlTree(root);
    // Holding the node by its smart pointer keeps it alive after its item is deleted, so its
    // parent can still be examined below.
    const engine::NodePtr container = fixture.nodeOf(QStringLiteral("container"));
    const engine::SpriteBatchNodePtr batch = managerOf(fixture)->spriteBatchNodes().front();
    QCOMPARE(batch->parent(), container.get());
    // The container's node undoes its place in the scene, so the batch sits at the engine's origin.
    QCOMPARE(container->position(), QPointF(-20, -70));
    QCOMPARE(batch->nodeToWorldTransform().map(QPointF(0, 0)), QPointF(0, 0));

    // Without its container a sequence has nothing left to draw its sprites with: it goes too.
    const QPointer<QQuickItem> sequenceItem = fixture.item(QStringLiteral("first"));
    delete fixture.item(QStringLiteral("container"));
    QVERIFY(managerOf(fixture)->spriteBatchNodes().empty());
    QVERIFY(!container->parent());
    // No event loop runs inside the test, so deferred deletions have to be delivered explicitly.
    // The QPointer becomes null once the sequence item has been destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!sequenceItem);
}

void TestSpritesSheets::destroyedSequenceLeavesTheBatch()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(64, 16), Qt::blue));
    const QByteArray frames = "frameCount: 2; frameWidth: 16; frameHeight: 16";
    fixture.mirrorWith("Item {\n" + stripSequence("first", frames) + stripSequence("second", frames) + "}", {{"strip", strip}});
    EngineAnimatedSpriteManager *manager = managerOf(fixture);
    const engine::SpriteBatchNodePtr batch = manager->spriteBatchNodes().front();

    // With one sprite left the batch is still in use, so the clean-up has to leave it attached to
    // the root layer.
    delete fixture.item(QStringLiteral("first"));
    QCOMPARE(batch->spriteCount(), 1);
    manager->removeUnusedSpriteBatchNodes();
    QCOMPARE(batch->parent(), fixture.rootLayer.get());

    delete fixture.item(QStringLiteral("second"));
    QCOMPARE(batch->spriteCount(), 0);
    // An empty batch is not dropped by itself; it goes with the next clean-up call. The local
    // pointer keeps the node alive so that its detached state can be checked.
    manager->removeUnusedSpriteBatchNodes();
    QVERIFY(manager->spriteBatchNodes().empty());
    QVERIFY(!batch->parent());
}

void TestSpritesSheets::framesAdvanceWithGameTime()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(128, 16), Qt::blue));
    fixture.mirrorWith("Item {\n" + stripSequence("runner", "frameCount: 4; frameWidth: 32; frameHeight: 16; frameDuration: 100") + "}",
                       {{"strip", strip}});
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("runnerSprite"));
    QVERIFY(sprite->isVisible());
    QCOMPARE(sprite->textureRect().left(), 0.0);
    // The checks fall in the middle of a frame time, so rounding of the summed steps cannot tip
    // them: 3 * 0.05 = 0.15 s is the second frame at x 32, and 0.35 s the fourth at x 96.
    fixture.step(3, 0.05f);
    QCOMPARE(sprite->textureRect().left(), 32.0);
    fixture.step(4, 0.05f);
    QCOMPARE(sprite->textureRect().left(), 96.0);
    // Looping: the fifth frame time shows the first frame again.
    fixture.step(2, 0.05f);
    QCOMPARE(sprite->textureRect().left(), 0.0);
}

void TestSpritesSheets::nonLoopingAnimationFinishesOnceAfterItsRepeats()
{
    SpritesFixture fixture;
    fixture.writePicture(QStringLiteral("sheet.png"), sheetPicture());
    const QUrl sheet = fixture.writeText(QStringLiteral("sheet.json"), sheetJson(R"({"image": "sheet.png", "format": "RGBA8888"})"));
    fixture.mirrorWith("Item {\n" + jsonSequence("hero", "[\"walk1.png\", \"jump.png\"]",
                                                 "loop: false; repeatCount: 2; restoreOriginalFrame: true") + "}",
                       {{"sheet", sheet}});
    QObject *spriteItem = fixture.item(QStringLiteral("heroSprite"));
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("heroSprite"));
    // At 0.15 s the second of two frames of 0.1 s is showing, which is jump.png as stored in the
    // sheet.
    fixture.step(3, 0.05f);
    QCOMPARE(sprite->textureRect(), QRectF(16, 0, 10, 7));
    // Two plays of 0.2 s: not finished after the first.
    fixture.step(2, 0.05f);
    QCOMPARE(spriteItem->property("finishedCount").toInt(), 0);
    // This goes on to 1.25 s, far beyond the 0.4 s of both plays, so a second report of the end
    // would be counted as well. With restoreOriginalFrame set, the sprite is back at walk1.png.
    fixture.step(20, 0.05f);
    QCOMPARE(spriteItem->property("finishedCount").toInt(), 1);
    QCOMPARE(sprite->textureRect(), QRectF(0, 0, 8, 8));

    // Running again restarts the finished animation from its first frame.
    spriteItem->setProperty("running", false);
    spriteItem->setProperty("running", true);
    fixture.step(20, 0.05f);
    QCOMPARE(spriteItem->property("finishedCount").toInt(), 2);
}

void TestSpritesSheets::runningAndVisibilityPauseAndResume_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("running") << QByteArray("running");
    QTest::newRow("visible") << QByteArray("visible");
}

void TestSpritesSheets::runningAndVisibilityPauseAndResume()
{
    QFETCH(QByteArray, property);
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(128, 16), Qt::blue));
    fixture.mirrorWith("Item {\n" + stripSequence("runner", "frameCount: 4; frameWidth: 32; frameHeight: 16; frameDuration: 100") + "}",
                       {{"strip", strip}});
    QQuickItem *spriteItem = fixture.item(QStringLiteral("runnerSprite"));
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("runnerSprite"));
    fixture.step(3, 0.05f);
    // The pause begins at 0.15 s of animation time, halfway through the second frame.
    QCOMPARE(sprite->textureRect().left(), 32.0);

    spriteItem->setProperty(property.constData(), false);
    fixture.step(10, 0.05f);
    QCOMPARE(sprite->textureRect().left(), 32.0);
    // Stopping the animation leaves the sprite on screen; only the row for visible hides it.
    QCOMPARE(sprite->isVisible(), property != "visible");

    spriteItem->setProperty(property.constData(), true);
    QVERIFY(sprite->isVisible());
    // Animation time goes on from 0.15 to 0.25 s, the third frame at x 64. Had the 0.5 s of the
    // pause counted, 0.75 s would be 0.35 s into the second round and show x 96; a restart would
    // not have got past x 32.
    fixture.step(2, 0.05f);
    QCOMPARE(sprite->textureRect().left(), 64.0);
}

void TestSpritesSheets::stillSpriteHasNoAnimation()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(64, 16), Qt::blue));
    fixture.mirrorWith("Item {\n" + stripSequence("still", "frameCount: 1; frameX: 16; frameWidth: 16; frameHeight: 16") + "}",
                       {{"strip", strip}});
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("stillSprite"));
    // One frame needs no action, so there is neither user data nor anything running.
    QVERIFY(!sprite->userData());
    QCOMPARE(sprite->numberOfRunningActions(), 0);
    // Switching running off and on resumes the animation of other sprites; here it must cope with
    // there being none and start nothing.
    fixture.item(QStringLiteral("stillSprite"))->setProperty("running", false);
    fixture.item(QStringLiteral("stillSprite"))->setProperty("running", true);
    QCOMPARE(sprite->numberOfRunningActions(), 0);
    QCOMPARE(sprite->textureRect(), QRectF(16, 0, 16, 16));
}

void TestSpritesSheets::opacityMirrorAndSourceChanges()
{
    SpritesFixture fixture;
    const QUrl strip = fixture.writePicture(QStringLiteral("strip.png"), SpritesFixture::filled(QSize(64, 16), Qt::blue));
    const QUrl other = fixture.writePicture(QStringLiteral("other.png"), SpritesFixture::filled(QSize(64, 16), Qt::red));
    fixture.mirrorWith("Item {\n" + stripSequence("runner", "frameCount: 2; frameWidth: 16; frameHeight: 16") + "}",
                       {{"strip", strip}});
    QQuickItem *sequenceItem = fixture.item(QStringLiteral("runner"));
    QQuickItem *spriteItem = fixture.item(QStringLiteral("runnerSprite"));
    engine::Sprite *sprite = sheetSprite(fixture, QStringLiteral("runnerSprite"));

    // The opacity is set on the sequence and reaches the sprite below it. 0.5 * 255 = 127.5 is cut
    // down to 127.
    sequenceItem->setOpacity(0.5);
    QCOMPARE(int(sprite->opacity()), 127);
    // This is about 2 of 255, not zero, but the sprite is hidden altogether.
    sequenceItem->setOpacity(0.01);
    QVERIFY(!sprite->isVisible());

    spriteItem->setProperty("mirrorX", true);
    QVERIFY(sprite->isFlipX());

    MessageLog log;
    // Keeping the pointer ensures that the comparison is with the same living texture.
    const engine::TexturePtr texture = sprite->texture();
    // The new source is turned down with a single message, and the sprite goes on showing the
    // strip it was built from.
    spriteItem->setProperty("source", other);
    QCOMPARE(log.count(QStringLiteral("changing the source of animated sprites is currently not supported")), 1);
    QCOMPARE(sprite->texture(), texture);
}

QTEST_MAIN(TestSpritesSheets)
#include "tst_sprites_sheets.moc"
