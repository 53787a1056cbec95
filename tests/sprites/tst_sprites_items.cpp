/*
 * Runs small games in a 480 x 320 window and judges the extra visual items by the pixels they
 * leave or the properties they show. Each test starts a GameFixture with a QML text, steps it by
 * whole frames, and only then reads the result. The drawing tests compare lists of points with an
 * expected colour, inside the shape and outside it, through firstMismatch. The typewriter tests
 * follow the text frame by frame instead. Where the game cannot start for lack of an OpenGL
 * context, a test is skipped and does not fail.
 */
#include "GameFixture.h"

#include <QQuickItem>
#include <QtTest>

namespace {

const QColor red(Qt::red);
// Qt::green is full green, #00ff00, whereas the QML colour name "green" is the darker #008000. The
// QML texts therefore spell out the hex value.
const QColor green(Qt::green);
const QColor blue(Qt::blue);
const QColor background(Qt::black);

using Points = QList<QPoint>;

// Every point has the colour; the first that has not is named.
QString firstMismatch(GameFixture &game, const Points &points, const QColor &colour)
{
    // Stops at the first wrong point and returns an empty string when there is none. An empty list
    // thus passes, which the row for the fully transparent polygon relies on.
    for (const QPoint &p : points) {
        const QColor actual = game.pixel(p.x(), p.y());
        if (!closeColour(actual, colour))
            return QStringLiteral("(%1, %2) is %3, not %4").arg(p.x()).arg(p.y()).arg(actual.name(), colour.name());
    }
    return QString();
}

// Comes first in each drawing scene so that it lies beneath the tested item, and points left
// uncovered read as the background colour.
const QByteArray blackBackground = "Rectangle { anchors.fill: parent; color: \"black\" }\n";

} // namespace

// The extra visual items drawn by the engine in a 480x320 game: clipping, polygons, lines, parallax layers
// and the typewriter.
class TestSpritesItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clippingCutsTheRightPixels_data();
    void clippingCutsTheRightPixels();
    void polygonFillsTheRightPixels_data();
    void polygonFillsTheRightPixels();
    void thickLineWithSharpCorner();
    void parallaxLayersMoveAtTheirRatios();
    void scrollingBackgroundWrapsEndlessly();
    void typewriterTypesOneCharacterPerFrame();
    void typewriterPausesResumesAndShowsAtOnce();
};

void TestSpritesItems::clippingCutsTheRightPixels_data()
{
    // The square reaches from -150 to 250 around the clip, so unrotated it would cover -50 to 350
    // in the window. Points outside the clip stay black only if the clipping works.
    QTest::addColumn<QByteArray>("clip"); // properties of a Clipping 100x60 holding a red 400x400 square
    QTest::addColumn<Points>("inside");
    QTest::addColumn<Points>("outside");

    QTest::newRow("axis-aligned") << QByteArray("x: 100; y: 100")
                                  << Points{{101, 101}, {198, 158}, {150, 130}}
                                  << Points{{98, 130}, {202, 130}, {150, 98}, {150, 162}, {60, 60}};
    // Turned by 90 degrees about its centre (150, 130): it covers x 120..180, y 80..180.
    QTest::newRow("turned a quarter") << QByteArray("x: 100; y: 100; rotation: 90")
                                      << Points{{122, 82}, {178, 178}, {150, 130}}
                                      << Points{{110, 130}, {190, 130}, {150, 75}, {150, 185}};
    // Turned by 45 degrees: the corners of its bounding box stay empty.
    QTest::newRow("turned by 45 degrees") << QByteArray("x: 100; y: 100; rotation: 45")
                                          << Points{{150, 130}, {130, 110}, {170, 150}}
                                          << Points{{105, 85}, {195, 175}, {105, 175}, {195, 85}};
}

// For the 45 degree row, take (130, 110), which is 20 left of and 20 above the centre (150, 130):
// that is 28 along the clip's long axis, within its half length of 50. The point (105, 85) is 64
// along the same axis and therefore outside, though still within the bounding box.
void TestSpritesItems::clippingCutsTheRightPixels()
{
    QFETCH(QByteArray, clip);
    QFETCH(Points, inside);
    QFETCH(Points, outside);
    GameFixture game;
    if (!game.start(QSize(480, 320), blackBackground + "Clipping { width: 100; height: 60; " + clip
                                         + "\n  Rectangle { x: -150; y: -150; width: 400; height: 400; color: \"red\" } }"))
        QSKIP("no OpenGL context");
    // Frames have to run before pixels are read, since the scene is only described so far.
    game.step(2);
    QString mismatch = firstMismatch(game, inside, red);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    mismatch = firstMismatch(game, outside, background);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestSpritesItems::polygonFillsTheRightPixels_data()
{
    QTest::addColumn<QByteArray>("polygon");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Points>("inside");
    QTest::addColumn<Points>("outside");

    // An L at (100, 100): the 100x100 square without its top-right quarter.
    const QByteArray ell = "x: 100; y: 100; vertices: [Qt.point(0, 0), Qt.point(50, 0), Qt.point(50, 50), "
                           "Qt.point(100, 50), Qt.point(100, 100), Qt.point(0, 100)]";
    // The point (175, 125) lies in the missing quarter. It would turn green if the polygon were
    // filled as its convex hull.
    QTest::newRow("plain, concave") << ell + "; fill: true; color: \"#00ff00\"" << green
                                    << Points{{105, 105}, {145, 145}, {195, 195}, {105, 195}}
                                    << Points{{175, 125}, {95, 150}, {150, 205}};
    // The slanted edge runs where x + y is 100 in the item: (140, 140) adds up to 80 and is
    // inside, (160, 160) adds up to 120 and is outside.
    QTest::newRow("plain objects as vertices")
        << QByteArray("x: 100; y: 100; fill: true; color: \"#00ff00\"; vertices: [{x: 0, y: 0}, {x: 100, y: 0}, {x: 0, y: 100}]")
        << green << Points{{105, 105}, {140, 140}} << Points{{160, 160}, {195, 195}};
    QTest::newRow("textured, tiling") << ell + "; fill: true; texture: \"tile.png\"" << blue
                                      << Points{{105, 105}, {145, 145}, {195, 195}, {105, 195}}
                                      << Points{{175, 125}, {95, 150}};
    // The colour carries an alpha of 0x40, about a quarter. Only the item's opacity may count: 255
    // * 0.5 over black gives 128, while both together would leave about 32.
    QTest::newRow("colour alpha left out, opacity fades") << ell + "; fill: true; color: \"#4000ff00\"; opacity: 0.5"
                                                          << QColor(0, 128, 0) << Points{{105, 105}} << Points{{175, 125}};
    // Lines one pixel wide along pixel centres.
    QTest::newRow("outline only") << QByteArray("x: 100.5; y: 100.5; fill: false; color: \"#00ff00\"; vertices: "
                                                "[Qt.point(0, 0), Qt.point(50, 0), Qt.point(50, 50), Qt.point(0, 50)]")
                                  << green << Points{{100, 125}, {125, 150}, {150, 125}, {125, 100}}
                                  << Points{{125, 125}, {175, 175}};
    QTest::newRow("fully transparent is hidden") << ell + "; fill: true; opacity: 0" << green << Points{}
                                                 << Points{{105, 105}, {145, 145}};
}

void TestSpritesItems::polygonFillsTheRightPixels()
{
    QFETCH(QByteArray, polygon);
    QFETCH(QColor, colour);
    QFETCH(Points, inside);
    QFETCH(Points, outside);
    GameFixture game;
    // Written before the start, because the scene loads it by its relative name. Rows without a
    // texture leave it unused.
    game.writePicture(QStringLiteral("tile.png"), GameFixture::filled(QSize(16, 16), blue));
    if (!game.start(QSize(480, 320), blackBackground + "PolygonItem { " + polygon + " }"))
        QSKIP("no OpenGL context");
    game.step(2);
    QString mismatch = firstMismatch(game, inside, colour);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    mismatch = firstMismatch(game, outside, background);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestSpritesItems::thickLineWithSharpCorner()
{
    // Down from (100, 100) to (100, 200) through (100, 150), then sharply back up to (140, 100); 10 wide. The
    // vertical run is one segment, and a repeated point (no length) is skipped.
    GameFixture game;
    if (!game.start(QSize(480, 320),
                    blackBackground + "LineItem { objectName: \"line\"; color: \"red\"; lineWidth: 10; points: "
                                      "[{x: 100, y: 100}, {x: 100, y: 150}, {x: 100, y: 200}, {x: 100, y: 200}, {x: 140, y: 100}] }"))
        QSKIP("no OpenGL context");
    game.step(2);
    // The points lie on both sides of the vertical run, within its half width of 5, and along the
    // slanted run, whose middle is (120, 150).
    QString mismatch = firstMismatch(game, Points{{97, 120}, {103, 120}, {100, 180}, {120, 150}, {135, 112}}, red);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // These lie between the two runs or just beside them, where a join that reaches too far would
    // leave colour.
    mismatch = firstMismatch(game, Points{{90, 150}, {110, 110}, {150, 150}, {125, 100}}, background);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // The repeated point has length zero, and dividing by that length would give NaN or infinity.
    // The pixels alone might not reveal such a vertex, so the numbers are checked too.
    const QVariantList vertices = game.item(QStringLiteral("line"))->property("vertices").toList();
    for (const QVariant &vertex : vertices) {
        const QPointF p = vertex.toPointF();
        QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()), "no vertex is NaN");
    }
}

void TestSpritesItems::parallaxLayersMoveAtTheirRatios()
{
    // A world item moving right by 60 px a second (one px a frame); three layers at ratio 1, 0.5 and 0.
    GameFixture game;
    if (!game.start(QSize(480, 320),
                    blackBackground
                        + "Item { id: world; objectName: \"world\"\n"
                          "  NumberAnimation on x { from: 0; to: 600; duration: 10000 }\n"
                          "  ParallaxItem { ratio: Qt.point(1, 1); Rectangle { x: 100; y: 40; width: 10; height: 10; color: \"red\" } }\n"
                          "  ParallaxItem { ratio: Qt.point(0.5, 1); Rectangle { x: 100; y: 140; width: 10; height: 10; color: \"#00ff00\" } }\n"
                          "  ParallaxItem { ratio: Qt.point(0, 1); Rectangle { x: 100; y: 240; width: 10; height: 10; color: \"blue\" } }\n"
                          "}"))
        QSKIP("no OpenGL context");
    game.step(2);
    // The animation is already running by now, so the distance is measured from the current
    // position and not from 0.
    const double startX = game.item(QStringLiteral("world"))->x();
    game.step(120);
    const double moved = game.item(QStringLiteral("world"))->x() - startX;
    // About 120 px are expected after 120 frames. The lower limit leaves some slack but still
    // proves that the world moved, without which all three ratios would look alike.
    QVERIFY2(moved > 100, qPrintable(QString::number(moved)));
    // Scans one row from the left for the first pixel of the colour. Without a hit it returns -1,
    // which is too far from 100 or more to pass the tolerance below.
    const auto leftEdge = [&game](int y, const QColor &colour) {
        for (int x = 0; x < 480; ++x) {
            if (closeColour(game.pixel(x, y), colour))
                return x;
        }
        return -1;
    };
    // No frame is stepped between this reading and the pixel scans, so both belong to the same
    // moment.
    const double world = game.item(QStringLiteral("world"))->x();
    QVERIFY(qAbs(leftEdge(45, red) - (100 + world)) <= 1.5);
    // With the world at 120, the layer of ratio 0.5 stands at 100 + 60. The tolerance of 1.5 px
    // allows for edges that fall between pixels.
    QVERIFY(qAbs(leftEdge(145, green) - (100 + world * 0.5)) <= 1.5);
    QVERIFY(qAbs(leftEdge(245, blue) - 100) <= 1.5);
}

void TestSpritesItems::scrollingBackgroundWrapsEndlessly()
{
    // Two 240-wide pictures scrolling left at 240 px a second: after any time the window stays covered.
    GameFixture game;
    // The files carry the ending "-sd", while the scene names them without it.
    game.writePicture(QStringLiteral("sky-sd.png"), GameFixture::filled(QSize(240, 320), blue));
    game.writePicture(QStringLiteral("hills-sd.png"), GameFixture::filled(QSize(240, 320), green));
    if (!game.start(QSize(480, 320),
                    blackBackground + "ParallaxScrollingBackground { sourceImage: \"sky.png\"; sourceImage2: \"hills.png\"; "
                                      "movementVelocity: Qt.point(-240, 0) }"))
        QSKIP("no OpenGL context");
    for (int round = 0; round < 6; ++round) {
        // At 4 px a frame, 37 frames move the pictures by 148 px. Six rounds make 888 px, more
        // than the 480 px both pictures cover together, so the wrap is passed.
        game.step(37);
        for (int x = 5; x < 480; x += 30) {
            const QColor c = game.pixel(x, 160);
            // Either picture may be at a given x, so both colours are accepted. A gap would show
            // the black background.
            QVERIFY2(closeColour(c, blue) || closeColour(c, green),
                     qPrintable(QStringLiteral("round %1: (%2, 160) is %3").arg(round).arg(x).arg(c.name())));
        }
    }
}

void TestSpritesItems::typewriterTypesOneCharacterPerFrame()
{
    GameFixture game;
    // "A😀B": the smiley is two UTF-16 units and comes as one character.
    if (!game.start(QSize(480, 320), "TypeWriterItem { objectName: \"writer\"; typeDelay: 1; "
                                     "textSource: \"A\\uD83D\\uDE00B\"; property int finishedCount: 0; "
                                     "onTypeWriterFinished: finishedCount++ }"))
        QSKIP("no OpenGL context");
    QQuickItem *writer = game.item(QStringLiteral("writer"));
    QStringList seen;
    // The text is read before each step, and the loop ends once the finish is signalled. The full
    // text must therefore be visible for a frame while finishedCount is still 0, or it would be
    // missing from the list. Ten rounds bound the wait.
    for (int i = 0; i < 10 && writer->property("finishedCount").toInt() == 0; ++i) {
        const QString text = writer->property("typeWriterText").toString();
        if (!text.isEmpty() && (seen.isEmpty() || seen.last() != text))
            seen << text;
        game.step(1);
    }
    // Two steps lead from "A" to the end: the smiley never appears as half a surrogate pair.
    QCOMPARE(seen, QStringList({QStringLiteral("A"), QStringLiteral("A\U0001F600"), QStringLiteral("A\U0001F600B")}));
    QCOMPARE(writer->property("finishedCount").toInt(), 1);
    QVERIFY(writer->property("finished").toBool());
    QVERIFY(!writer->property("running").toBool());
}

void TestSpritesItems::typewriterPausesResumesAndShowsAtOnce()
{
    GameFixture game;
    if (!game.start(QSize(480, 320), "TypeWriterItem { objectName: \"writer\"; typeDelay: 100; textSource: \"abcdefghij\" }"))
        QSKIP("no OpenGL context");
    QQuickItem *writer = game.item(QStringLiteral("writer"));
    // 100 ms a character: six frames each.
    for (int i = 0; i < 40 && writer->property("typeWriterText").toString().size() < 3; ++i)
        game.step(1);
    // Reaching three characters takes about 18 frames, so the limit of 40 is generous. If typing
    // stalls, this comparison fails and the loop does not hang.
    QCOMPARE(writer->property("typeWriterText").toString(), QStringLiteral("abc"));
    QMetaObject::invokeMethod(writer, "pause");
    QVERIFY(!writer->property("running").toBool());
    // Thirty frames are 500 ms, time for five more characters if the pause did not hold.
    game.step(30);
    QCOMPARE(writer->property("typeWriterText").toString(), QStringLiteral("abc"));
    QMetaObject::invokeMethod(writer, "start");
    for (int i = 0; i < 40 && writer->property("typeWriterText").toString().size() < 4; ++i)
        game.step(1);
    QCOMPARE(writer->property("typeWriterText").toString(), QStringLiteral("abcd"));

    // The item is known here only as a QQuickItem, so the signal is named by its string. The spy
    // must exist before the delay changes, because the finish is expected within that call.
    QSignalSpy finished(writer, SIGNAL(typeWriterFinished()));
    // A delay of 0 shows the rest at once. No frame is stepped before the checks, so the text, the
    // signal and the stop must all happen inside setProperty.
    writer->setProperty("typeDelay", 0);
    QCOMPARE(writer->property("typeWriterText").toString(), QStringLiteral("abcdefghij"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!writer->property("running").toBool());
}

QTEST_MAIN(TestSpritesItems)
#include "tst_sprites_items.moc"
