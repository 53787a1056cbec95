/*
 * Runs small generated games and checks the sprite and image components by their properties and by
 * single pixels of the rendered window. Pictures are made of plain colours, so that one pixel
 * tells which file or which animation frame is on screen. Time moves only through
 * GameFixture::step(), which makes the expected frame a matter of counting sixtieths of a second,
 * including the two frames that start() has already run. Where start() fails for want of an OpenGL
 * context, the test is skipped.
 */
#include "GameFixture.h"

#include <QPainter>
#include <QQuickItem>
#include <QtTest>

namespace {

const QColor red(Qt::red);
const QColor green(Qt::green);
const QColor blue(Qt::blue);
const QColor white(Qt::white);
const QColor yellow(Qt::yellow);
const QColor background(Qt::black);

// Frames of 16x16 side by side, one colour each.
QImage strip(const QList<QColor> &colours)
{
    // Four colours give a 64x16 picture. The rectangles cover every pixel, so the uninitialised
    // image needs no fill first.
    QImage image(16 * int(colours.size()), 16, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(i * 16, 0, 16, 16, colours.at(i));
    return image;
}

// A 32x16 sheet. "turned.png" is an 8x4 frame, red on its left half and blue on its right, stored turned a
// quarter clockwise at (0, 0) (so 4 wide, 8 high: red above, blue below). "trimmed.png" is the 6x6 green
// middle of a 10x10 picture, at (8, 0).
QImage sheetPicture()
{
    // A new QImage has undefined contents; without this fill the areas around the two frames would
    // hold stray pixels.
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 4, 4, Qt::red);
    painter.fillRect(0, 4, 4, 4, Qt::blue);
    painter.fillRect(8, 0, 6, 6, Qt::green);
    return image;
}

// For the turned frame "w" and "h" are the upright size, 8x4, although it takes up 4x8 pixels in
// the sheet. For the trimmed one "spriteSourceSize" puts the 6x6 pixels at (2, 2) of the 10x10
// picture, which leaves a border of 2 on each side.
const QByteArray sheetJson = R"({"frames": {
    "turned.png": {"frame": {"x": 0, "y": 0, "w": 8, "h": 4}, "rotated": true, "trimmed": false,
                   "spriteSourceSize": {"x": 0, "y": 0, "w": 8, "h": 4}, "sourceSize": {"w": 8, "h": 4}},
    "trimmed.png": {"frame": {"x": 8, "y": 0, "w": 6, "h": 6}, "rotated": false, "trimmed": true,
                    "spriteSourceSize": {"x": 2, "y": 2, "w": 6, "h": 6}, "sourceSize": {"w": 10, "h": 10}}},
    "meta": {"image": "sheet-sd.png", "format": "RGBA8888"}})";

} // namespace

// The sprite and multi-resolution components in a running game: files chosen by the content scale, frames
// advancing with game time, sequences switching and restarting, sheets drawn upright.
class TestSpritesComponents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its "_data" slot by name and runs it once for each row, so the two
    // must be renamed together.
    void suffixChoice_data();
    void suffixChoice();
    void spriteTiming_data();
    void spriteTiming();
    void framesAdvanceWithGameTime();
    void sequenceSwitchesAndRestarts();
    void finishedSpriteGoesOnToItsFollower();
    void sheetFramesDrawUpright();
};

// The scene is 480x320, so a 960x640 window gives scale 2 and a 1200x800 window 2.5. The factor
// column is what brings the chosen file back to the logical size: the -hd picture is 200 wide and
// 200 * 0.5 = 100, the -hd2 picture is 400 wide and 400 * 0.25 = 100.
void TestSpritesComponents::suffixChoice_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QByteArray>("rules"); // empty: the window's default rules
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QColor>("shown"); // at the picture's middle; the -sd file is red, -hd green, -hd2 blue

    // The texture size asked for is meant to be beyond what the graphics driver offers, so "-hd"
    // is ruled out at scale 2 although its threshold is met, and "-sd" with threshold 1 is what
    // remains.
    const QByteArray hdNeedsHugeTextures =
        R"(contentScalingFileSuffixes: ({ "-sd": { scaleThreshold: 1, internalContentScaleFactor: 1 },
            "-hd": { scaleThreshold: 2, internalContentScaleFactor: 2, requiredMaxTextureSize: 1000000 } }))";
    // Same thresholds and factors as a plain sd/hd pair; only the order of the keys matters to the
    // row that uses it.
    const QByteArray hdWrittenFirst =
        R"(contentScalingFileSuffixes: ({ "-hd": { scaleThreshold: 2, internalContentScaleFactor: 2 },
            "-sd": { scaleThreshold: 1, internalContentScaleFactor: 1 } }))";

    QTest::newRow("scale 1: sd") << QSize(480, 320) << QByteArray() << "img/button.png" << "img/button-sd.png" << 1.0 << red;
    QTest::newRow("scale 2: hd") << QSize(960, 640) << QByteArray() << "img/button.png" << "img/button-hd.png" << 0.5 << green;
    QTest::newRow("scale 2.5: hd2") << QSize(1200, 800) << QByteArray() << "img/button.png" << "img/button-hd2.png" << 0.25 << blue;
    // The name already carries "-hd2", but the scale of 2 decides: that suffix is cut off and
    // "-hd" put in its place.
    QTest::newRow("a suffix in the name is replaced") << QSize(960, 640) << QByteArray() << "img/button-hd2.png"
                                                      << "img/button-hd.png" << 0.5 << green;
    QTest::newRow("texture size too small for hd") << QSize(960, 640) << hdNeedsHugeTextures << "img/button.png"
                                                   << "img/button-sd.png" << 1.0 << red;
    // 400 / 480 is about 0.83, under the lowest threshold, so no file is chosen. The empty name
    // stands for that, and the black background shows where the picture would be.
    QTest::newRow("below every threshold") << QSize(400, 266) << QByteArray() << "img/button.png" << "" << 1.0 << background;
    // Suffix keys are looked for in the order the game wrote them: "-sd" first by default, "-hd" first here.
    QTest::newRow("default order cuts at -sd") << QSize(480, 320) << QByteArray() << "img/a-hd-sd.png"
                                               << "img/a-hd-sd.png" << 1.0 << background;
    // Cutting "a-hd-sd.png" at "-hd" leaves "a", which becomes "a-sd.png"; cutting at "-sd", as in
    // the row above, leaves "a-hd" and gives the same name back. Neither file is written by the
    // test, so the background is expected.
    QTest::newRow("game's order cuts at -hd") << QSize(480, 320) << hdWrittenFirst << "img/a-hd-sd.png"
                                              << "img/a-sd.png" << 1.0 << background;
}

void TestSpritesComponents::suffixChoice()
{
    QFETCH(QSize, window);
    QFETCH(QByteArray, rules);
    QFETCH(QString, source);
    QFETCH(QString, chosen);
    QFETCH(double, factor);
    QFETCH(QColor, shown);

    GameFixture game;
    game.writePicture(QStringLiteral("img/button-sd.png"), GameFixture::filled(QSize(100, 50), red));
    game.writePicture(QStringLiteral("img/button-hd.png"), GameFixture::filled(QSize(200, 100), green));
    game.writePicture(QStringLiteral("img/button-hd2.png"), GameFixture::filled(QSize(400, 200), blue));
    if (!game.start(window,
                    "Rectangle { anchors.fill: parent; color: \"black\" }\n"
                    "MultiResolutionImage { objectName: \"picture\"; x: 10; y: 10; source: \"" + source.toUtf8() + "\" }",
                    rules))
        QSKIP("no OpenGL context");
    QQuickItem *picture = game.item(QStringLiteral("picture"));
    QVERIFY(picture);
    // The chooser is an inner object of the component, found by its objectName; renaming it there
    // breaks this lookup.
    QObject *chooser = picture->findChild<QObject *>(QStringLiteral("multiResImage_fileChooser"));
    QVERIFY(chooser);
    const QString modified = chooser->property("modifiedFilename").toString();
    // The empty case needs its own check, because endsWith() is true for an empty string whatever
    // the name is.
    QVERIFY2(chosen.isEmpty() ? modified.isEmpty() : modified.endsWith(chosen), qPrintable(modified));
    QCOMPARE(chooser->property("internalScaleFactorForMultiResImages").toDouble(), factor);
    // Rows that choose no file or one that does not exist have no picture to take a size from, so
    // they skip this check.
    if (chosen.startsWith(QLatin1String("img/button"))) {
        // The logical size is the -sd picture's, whichever file is shown.
        QCOMPARE(picture->width(), 100.0);
        QCOMPARE(picture->height(), 50.0);
    }
    // Turns the middle of the 100x50 picture at (10, 10), which is (60, 35) in the scene, into
    // window pixels. At scale 2 that is (120, 70); at 2.5 it is (150, 87), the fraction being cut
    // off.
    const double scale = game.item(QStringLiteral("scene"))->property("xScaleForScene").toDouble();
    const QColor actual = game.pixel(int((10 + 50) * scale), int((10 + 25) * scale));
    QVERIFY2(closeColour(actual, shown), qPrintable(actual.name()));
}

void TestSpritesComponents::spriteTiming_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("frameDuration");
    QTest::addColumn<int>("duration");

    // Frame duration is 1000 / frameRate in whole milliseconds, and duration is that times
    // frameCount: 1000 / 20 = 50 and 50 * 4 = 200. With a rate of 3, the 333.3 is cut to 333.
    QTest::newRow("frame rate") << QByteArray("frameRate: 20; frameCount: 4") << 50 << 200;
    QTest::newRow("frame rate truncated") << QByteArray("frameRate: 3; frameCount: 1") << 333 << 333;
    QTest::newRow("frame duration") << QByteArray("frameDuration: 40; frameCount: 5") << 40 << 200;
    // Here the total is given and the frame's share follows from it: 1000 / 4 = 250.
    QTest::newRow("duration") << QByteArray("duration: 1000; frameCount: 4") << 250 << 1000;
    // With no frames to divide by, the whole duration is expected as the frame duration.
    QTest::newRow("no frames") << QByteArray("duration: 300; frameCount: 0") << 300 << 300;
    // A rate of zero is expected to give 1000 ms a frame but a total of 0, not 4 * 1000.
    QTest::newRow("rate of zero") << QByteArray("frameRate: 0; frameCount: 4") << 1000 << 0;
}

void TestSpritesComponents::spriteTiming()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, frameDuration);
    QFETCH(int, duration);
    GameFixture game;
    // The sprite has no source: the timings have to come from the numbers alone, without a loaded
    // picture.
    if (!game.start(QSize(480, 320), "SpriteSequence { Sprite { objectName: \"sprite\"; name: \"a\"; frameWidth: 16; "
                                     "frameHeight: 16; " + properties + " } }"))
        QSKIP("no OpenGL context");
    QQuickItem *sprite = game.item(QStringLiteral("sprite"));
    QVERIFY(sprite);
    QCOMPARE(sprite->property("frameDuration").toInt(), frameDuration);
    QCOMPARE(sprite->property("duration").toInt(), duration);
}

// The window is as large as the scene, so scene units are window pixels, and (108, 108) is the
// middle of the 16x16 frame drawn at (100, 100).
void TestSpritesComponents::framesAdvanceWithGameTime()
{
    GameFixture game;
    game.writePicture(QStringLiteral("strip.png"), strip({red, green, blue, white}));
    if (!game.start(QSize(480, 320),
                    "SpriteSequence { x: 100; y: 100; translateToCenterAnchor: false\n"
                    "  Sprite { name: \"walk\"; source: \"strip.png\"; frameCount: 4; frameWidth: 16; frameHeight: 16; frameRate: 10 }\n"
                    "}"))
        QSKIP("no OpenGL context");
    // 100 ms a frame: six frames of 1/60 s each.
    QVERIFY2(closeColour(game.pixel(108, 108), red), qPrintable(game.pixel(108, 108).name()));
    // With the two frames from start() this is frame 8, or 133 ms, well inside the second
    // picture's 100 to 200 ms. Checks that fall about a third into a picture do not hang on
    // rounding at its edges.
    game.step(6);
    QVERIFY2(closeColour(game.pixel(108, 108), green), qPrintable(game.pixel(108, 108).name()));
    game.step(6);
    QVERIFY2(closeColour(game.pixel(108, 108), blue), qPrintable(game.pixel(108, 108).name()));
    // Frame 26 is 433 ms; one round takes 400 ms, so the strip is back in its first picture.
    game.step(12);
    QVERIFY2(closeColour(game.pixel(108, 108), red), "the animation loops");
}

void TestSpritesComponents::sequenceSwitchesAndRestarts()
{
    GameFixture game;
    game.writePicture(QStringLiteral("walk.png"), strip({red, green, blue, white}));
    game.writePicture(QStringLiteral("idle.png"), strip({yellow, white}));
    if (!game.start(QSize(480, 320),
                    "SpriteSequence { objectName: \"hero\"; x: 100; y: 100; translateToCenterAnchor: false\n"
                    "  Sprite { name: \"walk\"; source: \"walk.png\"; frameCount: 4; frameWidth: 16; frameHeight: 16; frameRate: 10 }\n"
                    "  Sprite { name: \"idle\"; source: \"idle.png\"; frameCount: 2; frameWidth: 16; frameHeight: 16; frameRate: 10 }\n"
                    "}"))
        QSKIP("no OpenGL context");
    QQuickItem *hero = game.item(QStringLiteral("hero"));
    // Frame 14 is 233 ms, the third picture of "walk". The jump is made from here because its
    // first picture has another colour.
    game.step(12);
    QVERIFY2(closeColour(game.pixel(108, 108), blue), qPrintable(game.pixel(108, 108).name()));

    // A jump to the playing looping sprite starts it again from its first frame.
    QMetaObject::invokeMethod(hero, "jumpTo", Q_ARG(QVariant, QStringLiteral("walk")));
    // Had the animation simply gone on, frame 15 at 250 ms would still show blue, so red proves
    // the restart.
    game.step(1);
    QVERIFY2(closeColour(game.pixel(108, 108), red), qPrintable(game.pixel(108, 108).name()));
    QCOMPARE(hero->property("currentAnimation").value<QObject *>()->property("name").toString(), QStringLiteral("walk"));

    // "walk" loops and would not end by itself; the new goal has to take over within the next
    // frame. Yellow occurs only in the "idle" strip.
    hero->setProperty("goalSprite", QStringLiteral("idle"));
    game.step(1);
    QVERIFY2(closeColour(game.pixel(108, 108), yellow), qPrintable(game.pixel(108, 108).name()));
    // Seven frames after the switch, about 117 ms, "idle" is in its second picture.
    game.step(6);
    QVERIFY2(closeColour(game.pixel(108, 108), white), qPrintable(game.pixel(108, 108).name()));
    // White is also the last picture of "walk", so the index, counted from 0 in the order of
    // declaration, settles which sprite is playing.
    QCOMPARE(hero->property("currentAnimationIndex").toInt(), 1);
}

void TestSpritesComponents::finishedSpriteGoesOnToItsFollower()
{
    GameFixture game;
    game.writePicture(QStringLiteral("jump.png"), strip({green, blue}));
    game.writePicture(QStringLiteral("walk.png"), strip({red, white}));
    if (!game.start(QSize(480, 320),
                    "SpriteSequence { objectName: \"hero\"; x: 100; y: 100; translateToCenterAnchor: false\n"
                    "  property int finishedCount: 0\n"
                    "  onAnimationFinished: finishedCount++\n"
                    "  Sprite { name: \"jump\"; source: \"jump.png\"; frameCount: 2; frameWidth: 16; frameHeight: 16;\n"
                    "           frameRate: 10; to: \"walk\"; repeatCount: 2 }\n"
                    "  Sprite { name: \"walk\"; source: \"walk.png\"; frameCount: 2; frameWidth: 16; frameHeight: 16; frameRate: 10 }\n"
                    "}"))
        QSKIP("no OpenGL context");
    QQuickItem *hero = game.item(QStringLiteral("hero"));
    // A sprite with a follower and a repeat count must not loop, or it would never finish and hand
    // over to "walk".
    QVERIFY(!hero->property("currentAnimation").value<QObject *>()->property("loop").toBool());
    // Two plays of 0.2 s: still jumping after the first.
    game.step(14);
    // Frame 16 is 267 ms: past the first play, which ends at 200 ms, and short of the second,
    // which ends at 400 ms. The signal must not be sent for each repeat.
    QCOMPARE(hero->property("finishedCount").toInt(), 0);
    // Frame 32 is 533 ms, past both plays. "walk" loops, so it adds nothing to the count, which
    // stays at 1.
    game.step(16);
    QCOMPARE(hero->property("finishedCount").toInt(), 1);
    QCOMPARE(hero->property("currentAnimation").value<QObject *>()->property("name").toString(), QStringLiteral("walk"));
    game.step(1);
    const QColor shown = game.pixel(108, 108);
    // Either picture of "walk" will do, since the test does not fix when exactly it began. The
    // "jump" strip has only green and blue, so a leftover frame cannot pass.
    QVERIFY2(closeColour(shown, red) || closeColour(shown, white), qPrintable(shown.name()));
}

// The game asks for "sheet.json" while the files on disk carry "-sd", so loading the sheet also
// goes through the choice of suffix at scale 1. The black rectangle lies underneath to make
// transparent parts show as the background colour.
void TestSpritesComponents::sheetFramesDrawUpright()
{
    GameFixture game;
    game.writePicture(QStringLiteral("sheet-sd.png"), sheetPicture());
    game.writeFile(QStringLiteral("sheet-sd.json"), sheetJson);
    if (!game.start(QSize(480, 320),
                    "Rectangle { anchors.fill: parent; color: \"black\" }\n"
                    "SingleSpriteFromFile { x: 100; y: 100; translateToCenterAnchor: false; filename: \"sheet.json\"; "
                    "source: \"turned.png\"; width: 80; height: 40 }\n"
                    "SingleSpriteFromFile { x: 300; y: 100; translateToCenterAnchor: false; filename: \"sheet.json\"; "
                    "source: \"trimmed.png\"; width: 100; height: 100 }"))
        QSKIP("no OpenGL context");
    game.step(2);
    // Turned back upright and stretched ten times: red on the left, blue on the right.
    QVERIFY2(closeColour(game.pixel(120, 120), red), qPrintable(game.pixel(120, 120).name()));
    // The sprite covers x from 100 to 180 and changes colour at 140. Both checks are on the same
    // row: left unturned, with red above blue, they would see one and the same colour.
    QVERIFY2(closeColour(game.pixel(160, 120), blue), qPrintable(game.pixel(160, 120).name()));
    // Trimmed: the green 6x6 sits in the middle of its 10x10 picture, so the edge stays empty.
    QVERIFY2(closeColour(game.pixel(350, 150), green), qPrintable(game.pixel(350, 150).name()));
    // At ten times the size the green part covers 320 to 380 across and 120 to 180 down. Were the
    // trimmed frame stretched over the whole 100x100 item, this corner would be green.
    QVERIFY2(closeColour(game.pixel(305, 105), background), qPrintable(game.pixel(305, 105).name()));
}

// Supplies main() and runs the private slots above. The include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestSpritesComponents)
#include "tst_sprites_components.moc"
