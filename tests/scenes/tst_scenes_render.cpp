/*
 * Compares rendered frames with expected colours at chosen pixels, along two paths. One runs a
 * launcher inside this process under a headless host, steps it and grabs the frame; the other
 * starts the runner as a separate process and loads the screenshot it writes. Both check the
 * frame's size first and then hand it to the same point check. The in-process path also asks the
 * engine's node tree for the scale its text is rendered at. That path changes the current
 * directory and uses the Director instance, so both are reset around each data row.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString fixtures = QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/");

using ColourPoints = QList<QPair<QPoint, QColor>>;

// Compares channel by channel and ignores alpha. With a tolerance of 8, a red of 247 still passes
// for 255, while 246 does not.
bool closeTo(const QColor &actual, const QColor &expected)
{
    constexpr int tolerance = 8;
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// Every point of the image, top row first, has its colour; the first one that has not is named.
QString firstMismatch(const QImage &image, const ColourPoints &points)
{
    // The result is a null string when all points match, so callers test it with isEmpty(). A
    // point outside the image gives an invalid colour that reads as black and would pass for a
    // border, which is why callers compare the frame size first.
    for (const auto &[point, colour] : points) {
        const QColor actual = image.pixelColor(point);
        if (!closeTo(actual, colour))
            return QStringLiteral("(%1, %2) is %3, not %4")
                .arg(point.x())
                .arg(point.y())
                .arg(actual.name(), colour.name());
    }
    return QString();
}

// Borders are expected in plain black, so a scene that used black itself could not be told from
// them.
const QColor border(Qt::black);
const QColor red(Qt::red);
const QColor blue(Qt::blue);
const QColor green(Qt::green);
const QColor white(Qt::white);
} // namespace

// Scenes drawn by the engine: a letterboxed scene leaves the borders as cleared and draws its content scaled, and
// the runner shows the scene that is switched in by opacity.
class ScenesRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Remembered once, before any test changes the current directory.
    void initTestCase() { m_startDirectory = QDir::currentPath(); }
    // Runs before each data row, so no row starts with the Director a previous one left behind.
    void init() { engine::Director::resetInstance(); }
    // Also runs after a row that failed or was skipped, where the test function has returned
    // early.
    void cleanup() { QDir::setCurrent(m_startDirectory); }

    void letterboxedSceneInTheEngine_data();
    void letterboxedSceneInTheEngine();
    void runnerShowsTheSceneSwitchedIn_data();
    void runnerShowsTheSceneSwitchedIn();

private:
    QString m_startDirectory;
};

void ScenesRenderTest::letterboxedSceneInTheEngine_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<ColourPoints>("points");

    // Scale 2 either way: the scene is 960x640 on screen, its blue square at 20..60.
    QTest::newRow("wider: borders left and right")
        << QSize(1136, 640)
        << ColourPoints{{{40, 320}, border},  {{86, 320}, border},  {{1050, 320}, border}, {{1100, 600}, border},
                        {{90, 320}, red},     {{1045, 320}, red},   {{500, 5}, red},       {{500, 634}, red},
                        {{128, 40}, blue},    {{110, 22}, blue},    {{146, 58}, blue},     {{104, 40}, red},
                        {{152, 40}, red},     {{128, 64}, red}};
    // The spare height is 800 - 640 = 160, so 80 pixels go above and below and the scene covers y
    // 80 to 719. The points at 78 and 82, and at 717 and 722, sit just either side of those edges.
    // The blue square moves down to y 100 to 140, which makes (40, 120) blue and (40, 144) red.
    QTest::newRow("taller: borders top and bottom")
        << QSize(960, 800)
        << ColourPoints{{{480, 40}, border}, {{480, 78}, border}, {{480, 722}, border}, {{480, 780}, border},
                        {{480, 82}, red},    {{480, 717}, red},   {{5, 400}, red},      {{954, 400}, red},
                        {{40, 120}, blue},   {{16, 120}, red},    {{40, 144}, red}};
}

void ScenesRenderTest::letterboxedSceneInTheEngine()
{
    QFETCH(QSize, windowSize);
    QFETCH(ColourPoints, points);
    // The launcher is given no path, so the fixture folder has to be the current directory before
    // it is created.
    QDir::setCurrent(fixtures + QStringLiteral("letterbox"));
    KelvoLauncher launcher;
    HeadlessHost host(launcher, windowSize);
    // A machine that cannot start the host skips the row instead of failing it.
    if (!host.start())
        QSKIP("no OpenGL context");
    host.step(3);
    const QImage frame = host.grabFrame();
    // Has to come before the colour check, which relies on every point lying inside the frame.
    QCOMPARE(frame.size(), windowSize);
    const QString mismatch = firstMismatch(frame, points);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // The text is rendered at the scene's device resolution, which the mirror takes from the scene's scale.
    KelvoApplication *application = launcher.application();
    auto *label = application->declarativeView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("label"));
    QVERIFY(label);
    // The engine node that mirrors the QML item. The text itself is a child of this node, so the
    // children are searched for a Label; if there were several, the last would be taken.
    const engine::NodePtr base = application->engineWrapper()->getNodeFromObject(label);
    QVERIFY(base);
    engine::LabelPtr drawn;
    for (const engine::NodePtr &child : base->children()) {
        if (auto childLabel = std::dynamic_pointer_cast<engine::Label>(child))
            drawn = childLabel;
    }
    QVERIFY(drawn);
    // The same value holds for both rows: a 960x640 picture at scale 2 means a scene of 480x320,
    // and the shorter fit decides, as in min(1136 / 480, 640 / 320) = 2.
    QCOMPARE(drawn->renderScale(), 2.0);
}

void ScenesRenderTest::runnerShowsTheSceneSwitchedIn_data()
{
    // Size and frame count are strings because they go to the runner as command line arguments
    // unchanged.
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<ColourPoints>("points");

    // After 3 frames the first scene still shows. Its white area starts between x 436, which is
    // red, and x 441, which is white.
    QTest::newRow("960x640, menu") << "960x640" << "3"
                                   << ColourPoints{{{10, 10}, red},   {{950, 630}, red},   {{400, 200}, red},
                                                   {{480, 320}, white}, {{441, 281}, white}, {{436, 320}, red}};
    // After 30 frames the switch is over: the centre, white before, is now green like the corners,
    // so nothing of the first scene shows through.
    QTest::newRow("960x640, game") << "960x640" << "30"
                                   << ColourPoints{{{10, 10}, green}, {{480, 320}, green}, {{950, 630}, green}};
    // The borders are (1136 - 960) / 2 = 88 wide, so x 92 is the scene's own x 4. The red point at
    // 524 is the 436 of the narrower window plus 88.
    QTest::newRow("1136x640, menu") << "1136x640" << "3"
                                    << ColourPoints{{{40, 320}, border}, {{1100, 320}, border}, {{92, 10}, red},
                                                    {{568, 320}, white}, {{524, 320}, red}};
    QTest::newRow("1136x640, game") << "1136x640" << "30"
                                    << ColourPoints{{{40, 320}, border}, {{1100, 320}, border}, {{92, 10}, green},
                                                    {{568, 320}, green}, {{1040, 630}, green}};
}

void ScenesRenderTest::runnerShowsTheSceneSwitchedIn()
{
    QFETCH(QString, size);
    QFETCH(QString, frames);
    QFETCH(ColourPoints, points);
    // Removed with its contents when the function ends, so the screenshot is loaded before that.
    QTemporaryDir output;
    const QString screenshot = output.filePath(QStringLiteral("frame.png"));

    QProcess runner;
    runner.start(QStringLiteral(KELVO_RUNNER_PATH),
                 {QStringLiteral("--headless"), QStringLiteral("--size"), size, QStringLiteral("--frames"), frames,
                  QStringLiteral("--screenshot"), screenshot, fixtures + QStringLiteral("twoscenes")});
    // Also false when the runner could not be started at all, not just after two minutes.
    QVERIFY(runner.waitForFinished(120000));
    // The exit code means nothing after a crash, so the exit status is checked with it. On failure
    // the runner's own error output becomes the message.
    QVERIFY2(runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == 0,
             runner.readAllStandardError().constData());
    const QImage frame(screenshot);
    // Splits "1136x640" at the x into 1136 and 640. A screenshot that is missing or unreadable
    // loads as a null image of size 0x0 and fails here.
    QCOMPARE(frame.size(), QSize(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1, 1).toInt()));
    const QString mismatch = firstMismatch(frame, points);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QTEST_MAIN(ScenesRenderTest)
#include "tst_scenes_render.moc"
