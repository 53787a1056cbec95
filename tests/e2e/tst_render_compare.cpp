/*
 * Renders each QML fixture twice, in a QQuickView of this process and in the runner as a child
 * process, and compares the two pictures. renderBoth produces the pair; compareAreas then samples
 * flat areas on a grid, while compareText compares the boxes around pixels of a given colour. Edge
 * pixels are left out because antialiasing may differ there. Data functions supply the fixtures
 * with their tolerances, frame counts or states. One test draws no reference and reads the
 * runner's log instead. The renderer for the reference is chosen in initTestCase, before the first
 * window opens.
 */
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The engine draws what Qt Quick would have drawn: the same document rendered by kelvo and by Qt
// Quick itself agrees at every point away from edges, and text lands in the same box and colour.
namespace {
// Ends with a slash because file names are appended directly.
const QString fixtures = QStringLiteral(KELVO_TEST_DATA_DIR "/compare_fixtures/");
// Has to stay equal to the "320x240" handed to the runner; renderBoth rejects pictures of another
// size.
const QSize windowSize(320, 240);
// Per channel: blending and colour conversion may round differently.
constexpr int colourTolerance = 6;

// Returns a null image on failure, with the runner's error output in `error`.
QImage renderWithKelvo(const QString &document, int frames, QString *error)
{
    QTemporaryDir output;
    const QString screenshot = QDir(output.path()).filePath(QStringLiteral("kelvo.png"));
    QProcess process;
    process.start(QStringLiteral(KELVO_RUNNER_PATH),
                  {QStringLiteral("--headless"), QStringLiteral("--size"), QStringLiteral("320x240"),
                   QStringLiteral("--frames"), QString::number(frames), QStringLiteral("--screenshot"), screenshot,
                   document});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return QImage();
    }
    // The pixels are in memory before the temporary directory is deleted on return. Both
    // renderers' pictures are brought to RGB32, so that they are compared in one format.
    return QImage(screenshot).convertToFormat(QImage::Format_RGB32);
}

// Qt Quick plays animations on the wall clock: the reference is put into the state that kelvo reaches
// in game time. Each entry is "object.property=value" or "object.method(argument)", by objectName.
bool applyState(QObject *root, const QStringList &state)
{
    // Group 1 is the object, 2 the property or method, 3 the value and 4 the argument.
    // "playing.currentFrame=2" gives playing, currentFrame and 2; "cycle.jumpTo(blue)" gives
    // cycle, jumpTo, an empty group 3 and blue.
    static const QRegularExpression entry(QStringLiteral("^(\\w+)\\.(\\w+)(?:=(.*)|\\((.*)\\))$"));
    // Entries are applied in order and the first failure ends the loop, with the earlier ones left
    // in place.
    for (const QString &line : state) {
        const QRegularExpressionMatch match = entry.match(line);
        QObject *object = match.hasMatch() ? root->findChild<QObject *>(match.captured(1)) : nullptr;
        if (!object)
            return false;
        const QByteArray name = match.captured(2).toLatin1();
        // A non-empty value selects the property, so a property entry needs one. The value is
        // passed as a string that Qt converts to the property's type; a method has to take exactly
        // one QString.
        const bool done = match.capturedLength(3) > 0
                              ? object->setProperty(name.constData(), match.captured(3))
                              : QMetaObject::invokeMethod(object, name.constData(), Q_ARG(QString, match.captured(4)));
        if (!done)
            return false;
    }
    return true;
}

// Returns a null image if the window is not exposed, the state cannot be applied or a frame does
// not arrive within five seconds.
QImage renderWithQtQuick(const QString &document, int frames, const QStringList &state)
{
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(document));
    view.resize(windowSize);
    view.show();
    // The state is set only once the window is exposed, so that the document is loaded and showing
    // when its objects are changed.
    if (!QTest::qWaitForWindowExposed(&view) || !applyState(view.rootObject(), state))
        return QImage();
    // As many frames as kelvo steps: what paints on a later frame (a Canvas) has painted.
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    // Starts at 1 because the exposed window counts as the first frame: one frame waits for no
    // swap, two frames wait for one.
    for (int frame = 1; frame < frames; ++frame) {
        view.update();
        if (!swapped.wait(5000))
            return QImage();
    }
    return view.grabWindow().convertToFormat(QImage::Format_RGB32);
}

// Each channel is judged by itself and alpha is ignored. With a tolerance of 6, (100, 100, 100)
// matches (106, 94, 100) but not (107, 100, 100).
bool sameColour(QRgb a, QRgb b, int tolerance = colourTolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Away from edges: the point and its neighbours two pixels around are all of one colour, or, inside a
// gradient, within `spread` of it.
bool insideUniformArea(const QImage &image, int x, int y, int spread)
{
    // Reads 25 pixels without a bounds check, so the caller must keep the point at least two
    // pixels from the picture's border.
    const QRgb centre = image.pixel(x, y);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (!sameColour(image.pixel(x + dx, y + dy), centre, spread))
                return false;
        }
    }
    return true;
}

// The smallest rectangle holding every pixel of the region near the colour, or a null rectangle if
// there is none. The region must lie inside the image.
QRect boxOfColour(const QImage &image, const QRect &region, QColor colour)
{
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            // The wide tolerance of 60 takes in pixels only partly blended with the background;
            // compareText looks for the exact colour separately.
            if (sameColour(image.pixel(x, y), colour.rgb(), 60))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QString pointText(int x, int y, QRgb expected, QRgb actual)
{
    return QStringLiteral("(%1, %2): Qt Quick %3, kelvo %4").arg(x).arg(y).arg(QColor(expected).name(), QColor(actual).name());
}
} // namespace

// Keeps no state between tests: each one renders its own pictures. The compare helpers check with
// QVERIFY, which on failure returns from the helper only, so a caller that goes on afterwards has
// to ask whether the test has failed.
class TestRenderCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void areasMatchQtQuick_data();
    void areasMatchQtQuick();
    void textMatchesQtQuick_data();
    void textMatchesQtQuick();
    void drawnByQtQuickMatch_data();
    void drawnByQtQuickMatch();
    void itemsDrawnByQtQuickAreNamedOnce();
    void animationsMatchQtQuickInGameTime_data();
    void animationsMatchQtQuickInGameTime();
    void samegameLooksLikeQtQuick();

private:
    // False means that one of the pictures is missing or has the wrong size, and that a warning
    // has said which.
    bool renderBoth(const QString &document, QImage *reference, QImage *kelvo, int frames = 1,
                    const QStringList &referenceState = {});
    void compareAreas(const QString &document, int spread, int frames);
    void compareAreas(const QImage &reference, const QImage &kelvo, int spread);
    // `smallestSide`: the reference's text box must be at least this large, so that a missing text fails.
    void compareText(const QImage &reference, const QImage &kelvo, const QRect &region, const QColor &colour,
                     int smallestSide = 11);
};

// Qt Quick takes the graphics API only before its first window is set up, so this cannot move into
// a later test.
void TestRenderCompare::initTestCase()
{
    // The reference is Qt Quick's own software renderer: what a game would look like without Kelvo.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool TestRenderCompare::renderBoth(const QString &document, QImage *reference, QImage *kelvo, int frames,
                                   const QStringList &referenceState)
{
    // A reference put into a state stands for the frames kelvo played: one frame draws it.
    *reference = renderWithQtQuick(document, referenceState.isEmpty() ? frames : 1, referenceState);
    // Failures show up as a size: a null image is 0x0.
    if (reference->size() != windowSize) {
        qWarning() << "Qt Quick rendered" << reference->size();
        return false;
    }
    QString error;
    *kelvo = renderWithKelvo(document, frames, &error);
    if (kelvo->size() != windowSize) {
        qWarning().noquote() << "kelvo failed:" << error;
        return false;
    }
    return true;
}

void TestRenderCompare::areasMatchQtQuick_data()
{
    // `spread` decides which points are compared, not how closely: the comparison itself keeps
    // colourTolerance. At 0 the neighbourhood must be of a single colour.
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("spread");
    QTest::newRow("nested items and rectangles") << QStringLiteral("nested.qml") << 0;
    QTest::newRow("rotated and scaled") << QStringLiteral("transformed.qml") << 0;
    QTest::newRow("translucent, hidden, z-ordered") << QStringLiteral("layering.qml") << 0;
    QTest::newRow("scrolled flickable") << QStringLiteral("flickable.qml") << 0;
    QTest::newRow("text background") << QStringLiteral("text.qml") << 0;
    QTest::newRow("clipping items") << QStringLiteral("clip.qml") << 0;
    QTest::newRow("colour alpha") << QStringLiteral("alpha.qml") << 0;
    // Neighbouring pixels differ all over a gradient; with a spread of 0, few points would be left
    // to compare.
    QTest::newRow("gradients") << QStringLiteral("gradient.qml") << 16;
    QTest::newRow("borders") << QStringLiteral("border.qml") << 0;
    QTest::newRow("rounded corners") << QStringLiteral("radius.qml") << 8;
    QTest::newRow("image alignment") << QStringLiteral("imagealign.qml") << 0;
    QTest::newRow("Flipable and turns about x and y") << QStringLiteral("flipable.qml") << 0;
    QTest::newRow("tile alignment") << QStringLiteral("tilealign.qml") << 0;
    QTest::newRow("border images") << QStringLiteral("borderimage.qml") << 0;
}

void TestRenderCompare::areasMatchQtQuick()
{
    QFETCH(QString, document);
    QFETCH(int, spread);
    compareAreas(document, spread, 1);
}

void TestRenderCompare::compareAreas(const QString &document, int spread, int frames)
{
    QImage reference, kelvo;
    QVERIFY(renderBoth(fixtures + document, &reference, &kelvo, frames));
    compareAreas(reference, kelvo, spread);
}

void TestRenderCompare::compareAreas(const QImage &reference, const QImage &kelvo, int spread)
{
    int compared = 0;
    QStringList mismatches;
    // Every fourth pixel from 3 on gives 79 columns and 59 rows, 4661 points. The border of 3
    // leaves room for the two neighbours that insideUniformArea reads.
    for (int y = 3; y < windowSize.height() - 3; y += 4) {
        for (int x = 3; x < windowSize.width() - 3; x += 4) {
            // Only the reference decides what is flat, so anything kelvo draws by mistake in such
            // an area is still noticed.
            if (!insideUniformArea(reference, x, y, spread))
                continue;
            ++compared;
            if (!sameColour(reference.pixel(x, y), kelvo.pixel(x, y)))
                mismatches.append(pointText(x, y, reference.pixel(x, y), kelvo.pixel(x, y)));
        }
    }
    // Keeps the test from passing on a handful of points: more than about a fifth of the grid has
    // to lie in flat areas.
    QVERIFY(compared > 1000);
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("%1 of %2 points differ, first: %3")
                                                  .arg(mismatches.size())
                                                  .arg(compared)
                                                  .arg(mismatches.mid(0, 5).join(QStringLiteral("; ")))));
}

void TestRenderCompare::textMatchesQtQuick_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QColor>("colour");
    // Two texts in one document are told apart by region: rows 0 to 119 here, 120 to 239 in the
    // next row.
    QTest::newRow("large label") << QStringLiteral("text.qml") << QRect(0, 0, 320, 120) << QColor(0xff, 0xff, 0x00);
    QTest::newRow("small label") << QStringLiteral("text.qml") << QRect(0, 120, 320, 120) << QColor(0x00, 0xff, 0xff);
    QTest::newRow("several words") << QStringLiteral("sentence.qml") << QRect(0, 0, 320, 240) << QColor(Qt::white);
    QTest::newRow("bold") << QStringLiteral("bold.qml") << QRect(0, 0, 320, 240) << QColor(0xff, 0x80, 0x00);
    QTest::newRow("italic, underline, strikeout, light, capitals, spacing")
        << QStringLiteral("fontstyles.qml") << QRect(0, 0, 320, 240) << QColor(Qt::magenta);
    QTest::newRow("vertical alignment") << QStringLiteral("valign.qml") << QRect(0, 0, 320, 240) << QColor(Qt::yellow);
    QTest::newRow("outline style") << QStringLiteral("outline.qml") << QRect(0, 0, 320, 240) << QColor(Qt::cyan);
    QTest::newRow("StyledText") << QStringLiteral("styledtext.qml") << QRect(0, 0, 320, 240) << QColor(Qt::white);
    // The same document and region as the row above; only the colour singles out the tagged words.
    QTest::newRow("StyledText colour tag")
        << QStringLiteral("styledtext.qml") << QRect(0, 0, 320, 240) << QColor(Qt::red);
    QTest::newRow("RichText") << QStringLiteral("richtext.qml") << QRect(0, 0, 320, 240) << QColor(Qt::green);
    QTest::newRow("elided after two lines")
        << QStringLiteral("elide.qml") << QRect(0, 0, 320, 240) << QColor(0xff, 0x80, 0x00);
    QTest::newRow("taller than its item") << QStringLiteral("overflow.qml") << QRect(0, 0, 320, 160) << QColor(Qt::white);
    QTest::newRow("wrap mode without width")
        << QStringLiteral("overflow.qml") << QRect(0, 160, 320, 80) << QColor(Qt::magenta);
    QTest::newRow("TextInput text") << QStringLiteral("textediting.qml") << QRect(0, 0, 320, 100) << QColor(Qt::yellow);
    QTest::newRow("TextInput selection")
        << QStringLiteral("textediting.qml") << QRect(0, 0, 320, 100) << QColor(Qt::red);
    QTest::newRow("TextEdit") << QStringLiteral("textediting.qml") << QRect(0, 100, 320, 140) << QColor(Qt::cyan);
    // The colour to look for is the one on screen after blending, since boxOfColour sees finished
    // pixels.
    QTest::newRow("translucent colour")
        << QStringLiteral("translucenttext.qml") << QRect(0, 0, 320, 240) << QColor(0x80, 0x80, 0x7f);
}

void TestRenderCompare::textMatchesQtQuick()
{
    QFETCH(QString, document);
    QFETCH(QRect, region);
    QFETCH(QColor, colour);
    QImage reference, kelvo;
    QVERIFY(renderBoth(fixtures + document, &reference, &kelvo));

    compareText(reference, kelvo, region, colour);
}

void TestRenderCompare::compareText(const QImage &reference, const QImage &kelvo, const QRect &region, const QColor &colour,
                                    int smallestSide)
{
    const QRect expected = boxOfColour(reference, region, colour);
    const QRect actual = boxOfColour(kelvo, region, colour);
    QVERIFY(expected.width() >= smallestSide && expected.height() >= smallestSide);
    // Each side may be off by 3 pixels: a left edge at 23 matches one at 20, 24 does not.
    // Comparing all four sides covers position and size together.
    const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
    // Text missing from kelvo's picture fails here too: a null box has its right side at -1, while
    // the reference's is at least smallestSide - 1, which is 7 for the smallest value used.
    QVERIFY2(near(actual.left(), expected.left()) && near(actual.top(), expected.top())
                 && near(actual.right(), expected.right()) && near(actual.bottom(), expected.bottom()),
             qPrintable(QStringLiteral("text box: Qt Quick (%1, %2 %3x%4), kelvo (%5, %6 %7x%8)")
                            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())
                            .arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
    // The strongest text pixel carries the text's own colour.
    bool colourFound = false;
    // The box may consist of blended pixels alone, so at least one pixel within 16 of the text's
    // colour is demanded. Both loops stop at the first hit.
    for (int y = actual.top(); y <= actual.bottom() && !colourFound; ++y) {
        for (int x = actual.left(); x <= actual.right() && !colourFound; ++x)
            colourFound = sameColour(kelvo.pixel(x, y), colour.rgb(), 16);
    }
    QVERIFY(colourFound);
}

// Items the engine has no drawing of its own for are rendered by Qt Quick into a picture the engine
// draws in their place. A Canvas paints on the frame after it becomes available: two frames.
void TestRenderCompare::drawnByQtQuickMatch_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("spread");
    QTest::newRow("Canvas") << QStringLiteral("canvas.qml") << 0;
    QTest::newRow("Shape") << QStringLiteral("shape.qml") << 0;
    QTest::newRow("layer with overlapping children") << QStringLiteral("layer.qml") << 0;
}

void TestRenderCompare::drawnByQtQuickMatch()
{
    QFETCH(QString, document);
    QFETCH(int, spread);
    // The 2 reaches both sides: the runner steps two frames and the reference waits for one more
    // swap.
    compareAreas(document, spread, 2);
}

void TestRenderCompare::itemsDrawnByQtQuickAreNamedOnce()
{
    QTemporaryDir output;
    QProcess process;
    // With both channels merged, the message is found whichever stream it is written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KELVO_RUNNER_PATH),
                  {QStringLiteral("--headless"), QStringLiteral("--verbose"), QStringLiteral("--size"),
                   QStringLiteral("320x240"), QStringLiteral("--frames"), QStringLiteral("5"), QStringLiteral("--screenshot"),
                   QDir(output.path()).filePath(QStringLiteral("shot.png")), fixtures + QStringLiteral("canvas.qml")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'));
    // Keeps the lines containing this text, so the wording must match the runner's message. Five
    // frames were run so that a message repeated per frame would raise the count.
    const QStringList named = lines.filter(QStringLiteral("drawn by Qt Quick into a texture"));
    // Four boards, each named once with its type and the line it was declared on, whatever the frames.
    QCOMPARE(named.size(), 4);
    QCOMPARE(named.filter(QStringLiteral("Canvas")).size(), 4);
    // The 22 is a line in the fixture and has to follow when that Canvas moves.
    QCOMPARE(named.filter(QStringLiteral("canvas.qml:22")).size(), 1);
    // The rectangles beside them are the engine's own.
    QVERIFY(lines.filter(QStringLiteral("Rectangle")).filter(QStringLiteral("Qt Quick")).isEmpty());
}

// Headless frames are 1/60 s apart: 15 frames are 250 ms of game time, half way through a 100 ms frame.
void TestRenderCompare::animationsMatchQtQuickInGameTime_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("referenceState");
    // 250 ms into frames of 100 ms is frame index 2, which `playing` is set to. Pausing comes
    // before the frame number, so the wall clock cannot move the reference on.
    QTest::newRow("AnimatedImage playing, slowed, paused, tiled")
        << QStringLiteral("animatedimage.qml") << 15
        << QStringList{QStringLiteral("playing.paused=true"), QStringLiteral("playing.currentFrame=2"),
                       QStringLiteral("fast.paused=true"), QStringLiteral("fast.currentFrame=1"),
                       QStringLiteral("tiled.paused=true"), QStringLiteral("tiled.currentFrame=2")};
    // Three frames are 50 ms, still within the first 100 ms, so all three images stay at index 0.
    QTest::newRow("AnimatedImage before its first frame change")
        << QStringLiteral("animatedimage.qml") << 3
        << QStringList{QStringLiteral("playing.paused=true"), QStringLiteral("playing.currentFrame=0"),
                       QStringLiteral("fast.paused=true"), QStringLiteral("fast.currentFrame=0"),
                       QStringLiteral("tiled.paused=true"), QStringLiteral("tiled.currentFrame=0")};
    QTest::newRow("AnimatedSprite rows, loops, stopped")
        << QStringLiteral("animatedsprite.qml") << 15
        << QStringList{QStringLiteral("playing.paused=true"), QStringLiteral("playing.currentFrame=2"),
                       QStringLiteral("once.running=false"), QStringLiteral("once.currentFrame=1")};
    // These entries take the method branch of applyState, with the sprite's name as the argument.
    QTest::newRow("SpriteSequence transitions and goal")
        << QStringLiteral("spritesequence.qml") << 15
        << QStringList{QStringLiteral("cycle.jumpTo(blue)"), QStringLiteral("seeking.jumpTo(yellow)")};
}

void TestRenderCompare::animationsMatchQtQuickInGameTime()
{
    QFETCH(QString, document);
    QFETCH(int, frames);
    QFETCH(QStringList, referenceState);
    QImage reference, kelvo;
    QVERIFY(renderBoth(fixtures + document, &reference, &kelvo, frames, referenceState));
    // The reference stands still in its given state while kelvo has played all the frames; both
    // must show the same flat areas.
    compareAreas(reference, kelvo, 0);
}

// A small game in the tutorial's style: background, board, message box, a rounded gradient button, a
// nine-part picture button, a score. Kelvo games run with the runner's application font (14 px), so
// the reference lays its text out with the same.
void TestRenderCompare::samegameLooksLikeQtQuick()
{
    const QFont defaultFont = QGuiApplication::font();
    QFont runnerFont = defaultFont;
    runnerFont.setPixelSize(14);
    // Changes this process only; the runner is a process of its own and sets its font itself.
    QGuiApplication::setFont(runnerFont);
    QImage reference, kelvo;
    // Kept in a variable because a QVERIFY here would return on failure before the default font is
    // restored.
    const bool rendered = renderBoth(fixtures + QStringLiteral("samegame.qml"), &reference, &kelvo);
    QGuiApplication::setFont(defaultFont);
    QVERIFY(rendered);

    compareAreas(reference, kelvo, 0);
    // The bottom 36 rows of the window. The adjustments cut out columns 0 to 99, 100 to 169 and
    // 200 to 319, one label each, so that each colour is searched for only where its label lies.
    const QRect toolBar(0, 204, 320, 36);
    const std::pair<QRect, QColor> labels[] = {
        {toolBar.adjusted(0, 0, -220, 0), QColor(0x00, 0x00, 0x80)},  // the gradient button
        {toolBar.adjusted(100, 0, -150, 0), QColor(0x80, 0x00, 0x00)}, // the picture button
        {toolBar.adjusted(200, 0, 0, 0), QColor(Qt::black)},           // the score
    };
    for (const auto &[region, colour] : labels) {
        // Stops after a failure in compareAreas above or in the previous label, since neither
        // helper can end this function itself.
        if (QTest::currentTestFailed())
            return;
        // Labels at the default size are about as tall as a capital letter.
        compareText(reference, kelvo, region, colour, 8);
    }
}

QTEST_MAIN(TestRenderCompare)
#include "tst_render_compare.moc"
