/*
 * Launches the kelvo runner as a child process and checks what it leaves behind: exit code,
 * terminal output and the screenshot file. Launches go through runKelvo, which blocks and hands
 * back a Run by value, so test rows share nothing but the fixture path. Most tests are
 * table-driven: QtTest calls the slot ending in _data first, then runs the matching test once per
 * row, where QFETCH reads the columns by name. Tests in which relative file names matter start the
 * child in a fresh temporary directory.
 */
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The trailing slash lets tests append a bare file name.
const QString fixtures = QStringLiteral(KELVO_TEST_DATA_DIR "/runner_fixtures/");

struct Run
{
    // Stays -1 when the child times out, crashes or does not start, a value that no table row
    // expects.
    int exitCode = -1;
    QString out;
    QString err;
};

// With an empty workingDirectory the child inherits the test's own. QProcess collects both output
// channels while waiting, so a talkative child does not stall on a full pipe before the output is
// read at the end.
Run runKelvo(const QStringList &arguments, const QString &workingDirectory = QString(),
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(KELVO_RUNNER_PATH), arguments);
    Run run;
    // Also returns false when the program could not be started, not only after 60 seconds. Either
    // way the caller gets -1 and empty texts.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the kill to take effect, so that the QProcess is not destroyed while its child
        // still runs.
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode() carries no meaning, so a crash is mapped to -1 and cannot pass for
    // a status the runner chose.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Compares each channel separately and ignores alpha. With the default tolerance and Qt::red (255,
// 0, 0), a red channel of 247 passes and 246 fails.
bool closeTo(QRgb actual, QColor expected, int tolerance = 8)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance
        && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Gives the #rrggbb form, the same as QColor::name() gives for the expected colour in the failure
// message.
QString describe(QRgb pixel)
{
    return QColor(pixel).name();
}
} // namespace

// QtTest finds the private slots through the meta-object. A test and its _data slot are paired by
// name alone, so rename both together.
class TestRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failuresExplainThemselves_data();
    void failuresExplainThemselves();
    void helpDescribesTheOptions();
    void argumentsNeedNoDisplay_data();
    void argumentsNeedNoDisplay();
    void gameLogReachesTheTerminal_data();
    void gameLogReachesTheTerminal();
    void windowRunQuitsAfterItsFramesWithTheLogWindowOpen();
    void gameEndsItselfWithItsStatus_data();
    void gameEndsItselfWithItsStatus();
    void screenshotHasTheRequestedSizeAndPixels_data();
    void screenshotHasTheRequestedSizeAndPixels();
};

// Status 1 is expected where the command line is accepted but loading the game or writing the
// screenshot fails, and status 2 where the command line itself is refused.
void TestRunner::failuresExplainThemselves_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errorParts");

    QTest::newRow("missing file") << QStringList{QStringLiteral("--headless"), QStringLiteral("no-such-game.qml")} << 1
                                  << QStringList{QStringLiteral("no-such-game.qml: no such file or directory")};
    // "@empty" stands in for a temporary directory that does not exist yet while the table is
    // built; the test puts in the real path.
    QTest::newRow("directory without a main document")
        << QStringList{QStringLiteral("--headless"), QStringLiteral("@empty")} << 1
        << QStringList{QStringLiteral("not a game directory")};
    // The expected text includes a line number, so adding or removing lines above it in the
    // fixture breaks the row. The same holds for the next two rows.
    QTest::newRow("syntax error")
        << QStringList{QStringLiteral("--headless"), fixtures + QStringLiteral("broken.qml")} << 1
        << QStringList{QStringLiteral("broken.qml failed to load"), QStringLiteral("broken.qml:6")};
    QTest::newRow("unknown type")
        << QStringList{QStringLiteral("--headless"), fixtures + QStringLiteral("unknowntype.qml")} << 1
        << QStringList{QStringLiteral("unknowntype.qml:6"), QStringLiteral("NoSuchElement is not a type")};
    QTest::newRow("singleton type created by the document")
        << QStringList{QStringLiteral("--headless"), fixtures + QStringLiteral("createsfileutils.qml")} << 1
        << QStringList{QStringLiteral("createsfileutils.qml:5"),
                       QStringLiteral("Creation of FileUtils is not allowed, this is set by the system and only exists "
                                      "once in the application.")};
    // boxes.qml loads and draws in the screenshot tests, so what fails here is the writing: the
    // relative path has no parent directory in the empty working directory.
    QTest::newRow("screenshot that cannot be written")
        << QStringList{QStringLiteral("--headless"), QStringLiteral("--screenshot"), QStringLiteral("no/such/dir/out.png"),
                       fixtures + QStringLiteral("boxes.qml")}
        << 1 << QStringList{QStringLiteral("the screenshot could not be written to")};
    QTest::newRow("no game") << QStringList{QStringLiteral("--headless")} << 2
                             << QStringList{QStringLiteral("no game given")};
    // x.qml does not exist in the working directory either, yet the complaint must be about the
    // option and the status 2. Arguments therefore have to be checked before the game is looked
    // for.
    QTest::newRow("bad size") << QStringList{QStringLiteral("--size"), QStringLiteral("320"), QStringLiteral("x.qml")}
                              << 2 << QStringList{QStringLiteral("invalid --size '320'")};
    QTest::newRow("zero size") << QStringList{QStringLiteral("--size"), QStringLiteral("0x240"), QStringLiteral("x.qml")}
                               << 2 << QStringList{QStringLiteral("invalid --size '0x240'")};
    QTest::newRow("bad frames") << QStringList{QStringLiteral("--frames"), QStringLiteral("-3"), QStringLiteral("x.qml")}
                                << 2 << QStringList{QStringLiteral("invalid --frames '-3'")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral("x.qml")} << 2
                                    << QStringList{QStringLiteral("fast")};
    QTest::newRow("two games") << QStringList{QStringLiteral("a.qml"), QStringLiteral("b.qml")} << 2
                               << QStringList{QStringLiteral("only one game")};
}

void TestRunner::failuresExplainThemselves()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, errorParts);
    QTemporaryDir empty;
    // Changes the local copy made by QFETCH, not the table. Rows without the placeholder pass
    // through as they are.
    arguments.replaceInStrings(QStringLiteral("@empty"), empty.path());

    // Starting in the empty directory ensures that relative names such as no-such-game.qml or
    // x.qml cannot match a stray file.
    const Run run = runKelvo(arguments, empty.path());
    QCOMPARE(run.exitCode, exitCode);
    // The parts may appear in any order and amid other output; a missing one shows the whole error
    // text.
    for (const QString &part : errorParts)
        QVERIFY2(run.err.contains(part), qPrintable(run.err));
}

void TestRunner::helpDescribesTheOptions()
{
    // Help is asked for, so it must arrive on standard output with status 0, not on standard
    // error.
    const Run run = runKelvo({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    for (const char *option : {"--headless", "--size WxH", "--frames N", "--screenshot FILE.png", "--log-window",
                               "--quiet", "--verbose"})
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
}

void TestRunner::argumentsNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Usage: kelvo");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("game.qml")} << 2
                                    << QStringLiteral("Unknown option 'bogus'");
    // Each of the two options is accepted alone in the log tests; only the combination is refused.
    QTest::newRow("quiet and verbose") << QStringList{QStringLiteral("--quiet"), QStringLiteral("--verbose"),
                                                      QStringLiteral("game.qml")}
                                       << 2 << QStringLiteral("contradict");
}

void TestRunner::argumentsNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    // Works on a copy, so the test process and later launches keep their display settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform chosen here, such as offscreen, would let the child start without a display and
    // hide a needless dependency on one.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Run run = runKelvo(arguments, QString(), environment);
    QCOMPARE(run.exitCode, exitCode);
    // Joining both streams lets one column serve the help text and the error messages alike.
    QVERIFY2((run.out + run.err).contains(output), qPrintable(run.out + run.err));
}

void TestRunner::gameLogReachesTheTerminal_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    // Text that must occur exactly once in the error output; an empty string skips the count.
    QTest::addColumn<QString>("namedOnce");

    const QStringList gameLines{QStringLiteral("logging.qml:7: hello from the game"),
                                QStringLiteral("logging.qml:8: ReferenceError: missingFunction is not defined"),
                                QStringLiteral("no-such-picture.png")};
    // The picture's name is both a required line and the text to count, so a load failure reported
    // through two channels would count 2 and fail.
    QTest::newRow("console, script error and picture by default")
        << QStringLiteral("logging.qml") << QStringList() << gameLines << QStringList()
        << QStringLiteral("no-such-picture.png");
    // The same lines now have to be absent, which ties this row to the one above: what is printed
    // by default is what quiet must suppress.
    QTest::newRow("quiet prints none") << QStringLiteral("logging.qml") << QStringList{QStringLiteral("--quiet")}
                                       << QStringList() << gameLines << QString();
    const QStringList informational{QStringLiteral("EntityManager: onCompleted()"),
                                    QStringLiteral("Settings: onCompleted()")};
    QTest::newRow("the module's informational lines stay out by default")
        << QStringLiteral("entities.qml") << QStringList() << QStringList() << informational << QString();
    QTest::newRow("verbose adds them") << QStringLiteral("entities.qml") << QStringList{QStringLiteral("--verbose")}
                                       << informational << QStringList() << QString();
    QTest::newRow("engine image that cannot load")
        << QStringLiteral("missingpicture.qml") << QStringList()
        << QStringList{QStringLiteral("missingpicture.qml:9: the engine image reports Error")} << QStringList()
        << QStringLiteral("no-such-sprite.png");
}

void TestRunner::gameLogReachesTheTerminal()
{
    QFETCH(QString, game);
    QFETCH(QStringList, options);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    QFETCH(QString, namedOnce);
    const Run run = runKelvo(options + QStringList{QStringLiteral("--headless"), QStringLiteral("--frames"),
                                                   QStringLiteral("3"), fixtures + game});
    // Script errors and missing pictures are logged but do not change the status, even in the
    // quiet row.
    QCOMPARE(run.exitCode, 0);
    for (const QString &line : printed)
        QVERIFY2(run.err.contains(line), qPrintable(line + QStringLiteral(" missing in:\n") + run.err));
    for (const QString &line : notPrinted)
        QVERIFY2(!run.err.contains(line), qPrintable(line + QStringLiteral(" printed in:\n") + run.err));
    // Counts occurrences in the whole text, not lines, so a single line naming the file twice
    // fails too.
    if (!namedOnce.isEmpty())
        QCOMPARE(run.err.count(namedOnce), 1);
}

void TestRunner::windowRunQuitsAfterItsFramesWithTheLogWindowOpen()
{
    QTemporaryDir output;
    // The log window asks before it closes; ending the run must not wait for an answer.
    const Run run = runKelvo({QStringLiteral("--log-window"), QStringLiteral("--frames"), QStringLiteral("5"),
                              QStringLiteral("--screenshot"), QStringLiteral("out.png"),
                              fixtures + QStringLiteral("boxes.qml")},
                             output.path());
    // A run that hangs on the log window's question reaches the time-out in runKelvo and shows up
    // here as -1.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QImage image(QDir(output.path()).filePath(QStringLiteral("out.png")));
    // No --size is given, so this pins the default window size. It also stops the test before
    // pixel() if the file is missing, as a null image has size 0x0.
    QCOMPARE(image.size(), QSize(960, 640));
    // Both points have the same colours here as in the 320x240 headless run, so the content must
    // not scale with the window.
    QVERIFY(closeTo(image.pixel(70, 55), Qt::red));
    QVERIFY(closeTo(image.pixel(230, 170), Qt::green));
}

void TestRunner::gameEndsItselfWithItsStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // The frame limit is a fallback: if the game failed to end itself, the run could stop after
    // 600 frames, but not with the game's own status 3.
    QTest::newRow("Qt.exit headless") << QStringList{"--headless", "--frames", "600", "exits.qml"} << 3;
    // Nothing on this command line asks for an end, so the game has to provide it.
    QTest::newRow("Qt.exit in a window") << QStringList{"exits.qml"} << 3;
    QTest::newRow("quit while loading, headless") << QStringList{"--headless", "--frames", "600", "quitsloading.qml"} << 0;
    QTest::newRow("quit while loading, in a window") << QStringList{"quitsloading.qml"} << 0;
}

void TestRunner::gameEndsItselfWithItsStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // The rows must keep the game as their last argument, since only that one gets the fixture
    // path.
    arguments.last() = fixtures + arguments.last();
    const Run run = runKelvo(arguments);
    QVERIFY2(run.exitCode == exitCode, qPrintable(QString::number(run.exitCode) + QLatin1Char(' ') + run.err));
}

// points and colours are parallel lists: entry i of one belongs to entry i of the other. frames is
// text because it goes straight onto the command line.
void TestRunner::screenshotHasTheRequestedSizeAndPixels_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colours");

    // Points lie on both sides of the edges. For example (118, 78) is red and (125, 55) blue, so
    // the red box must end between x = 118 and x = 125.
    QTest::newRow("rectangles, top row first")
        << fixtures + QStringLiteral("boxes.qml") << QStringLiteral("10")
        << QList<QPoint>{{5, 5}, {21, 31}, {118, 78}, {70, 55}, {125, 55}, {230, 170}, {259, 189}, {230, 195}, {315, 235}}
        << QList<QColor>{Qt::blue, Qt::red, Qt::red, Qt::red, Qt::blue, Qt::green, Qt::green, Qt::blue, Qt::blue};
    // The points at x = 155 and 165 bracket 160, half the requested width of 320.
    QTest::newRow("a root without a size fills the window")
        << fixtures + QStringLiteral("unsized.qml") << QStringLiteral("1")
        << QList<QPoint>{{10, 10}, {155, 40}, {165, 40}, {300, 200}}
        << QList<QColor>{Qt::green, Qt::green, Qt::red, Qt::red};
    QTest::newRow("a root anchored to its parent fills the window")
        << fixtures + QStringLiteral("anchored.qml") << QStringLiteral("1")
        << QList<QPoint>{{10, 10}, {260, 180}, {300, 220}, {315, 235}}
        << QList<QColor>{Qt::red, Qt::red, Qt::green, Qt::green};
    QTest::newRow("import Kelvo and the application's singletons")
        << fixtures + QStringLiteral("kelvoimport.qml") << QStringLiteral("1") << QList<QPoint>{{160, 120}}
        << QList<QColor>{Qt::green};
    QTest::newRow("a document reads its own file")
        << fixtures + QStringLiteral("xhr.qml") << QStringLiteral("5") << QList<QPoint>{{160, 120}}
        << QList<QColor>{Qt::green};
    // The white shape's left edge must fall between 145 and 152 and its right edge between 168 and
    // 175, so after 30 frames its position has less than about seven pixels of play.
    QTest::newRow("animation on game time")
        << fixtures + QStringLiteral("moving.qml") << QStringLiteral("30")
        << QList<QPoint>{{152, 110}, {168, 110}, {145, 110}, {175, 110}}
        << QList<QColor>{Qt::white, Qt::white, Qt::black, Qt::black};
    QTest::newRow("game directory with its configuration")
        << fixtures + QStringLiteral("game") << QStringLiteral("1") << QList<QPoint>{{160, 120}}
        << QList<QColor>{Qt::green};
}

void TestRunner::screenshotHasTheRequestedSizeAndPixels()
{
    QFETCH(QString, game);
    QFETCH(QString, frames);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);
    QTemporaryDir output;
    // A relative screenshot name is taken from where kelvo was started, also for a game directory.
    const Run run = runKelvo({QStringLiteral("--headless"), QStringLiteral("--size"), QStringLiteral("320x240"),
                              QStringLiteral("--frames"), frames, QStringLiteral("--screenshot"),
                              QStringLiteral("out.png"), game},
                             output.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    const QImage image(QDir(output.path()).filePath(QStringLiteral("out.png")));
    // Catches a missing or undecodable file before its size and pixels are looked at.
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(320, 240));
    // The bound comes from points alone, so a row needs at least as many colours; at() does not
    // tolerate an index past the end.
    for (int i = 0; i < points.size(); ++i) {
        const QRgb pixel = image.pixel(points.at(i));
        QVERIFY2(closeTo(pixel, colours.at(i)),
                 qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                .arg(points.at(i).x())
                                .arg(points.at(i).y())
                                .arg(describe(pixel), colours.at(i).name())));
    }
}

// The .moc include is needed because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_MAIN(TestRunner)
#include "tst_runner.moc"
