/*
 * Records a run of the demo inside this process, then launches the runner as a child process to
 * replay the saved file and compares the pictures both produce. Recordings, screenshots and
 * storage directories all live in one temporary directory, and that is how data passes between the
 * host here and the runner. The remaining tests use the runner alone: a window run whose recording
 * is read back, a small generated game with random positions, and malformed recordings that must
 * end in an error.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "engine/TouchSet.h"
#include "host/HeadlessHost.h"
#include "host/InputRecording.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString gameDirectory = QStringLiteral(KELVO_DEMO_DIR);
// runReplay passes no --size, yet the replay's screenshot must come out at this size.
constexpr QSize windowSize(960, 640);
// Has to be at least the 80 frames recordTheDemo steps through for its taps, because the remainder
// is handed to step().
constexpr int recordedFrames = 150;

} // namespace

// The balls demo recorded with three taps on its throw button, then replayed by the runner: the
// replays draw exactly the recorded run's last frame, every time.
class TestReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void replayIsPixelIdenticalToTheRecordedRun();
    void windowRunRecordsItsFramesAndSize();
    void replaysDrawTheRecordedRandomNumbers();
    void brokenRecordingsAreRefused_data();
    void brokenRecordingsAreRefused();

private:
    void setStorage(const QString &name);
    QImage recordTheDemo();
    int runReplay(const QString &recording, const QString &screenshot, QByteArray *errors = nullptr);
    void tap(HeadlessHost &host, QQuickItem *item);

    QTemporaryDir m_work;
    // recordTheDemo changes the process-wide current directory, so the original is kept to go back
    // to.
    QString m_startDirectory;
};

void TestReplay::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_startDirectory = QDir::currentPath();
}

void TestReplay::cleanupTestCase()
{
    // Matters when recordTheDemo returns early, before it has restored the directory itself.
    QDir::setCurrent(m_startDirectory);
}

// Each run starts from empty storage and settings, as a fresh installation would.
void TestReplay::setStorage(const QString &name)
{
    const QString directory = m_work.filePath(name);
    QDir().mkpath(directory);
    // Set on this process, so the demo hosted here sees them, and children started later without
    // an environment of their own inherit them.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(directory));
}

// Needs a started host, as it reads the window height from the Director. A tap takes three frames:
// two with the finger down, one after the release.
void TestReplay::tap(HeadlessHost &host, QQuickItem *item)
{
    const QPointF inView = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const qreal height = engine::Director::instance().windowSize().height();
    // Item coordinates grow downwards while the touch is given upwards: with a height of 640, a
    // view y of 600 becomes 40.
    auto touch = std::make_shared<engine::Touch>(0, QPointF(inView.x(), height - inView.y()), height);
    host.input().touchesBegan(engine::TouchSet{touch});
    host.step(2);
    host.input().touchesEnded(engine::TouchSet{touch});
    host.step(1);
}

// Returns the last frame drawn and leaves the input in taps.json. A null image means the host did
// not start or the button was not found.
QImage TestReplay::recordTheDemo()
{
    setStorage(QStringLiteral("recorded"));
    QDir::setCurrent(gameDirectory);
    engine::Director::resetInstance();
    // Declared outside the block so that it outlives the host, which holds a pointer to it.
    InputRecording recording;
    recording.setWindowSize(windowSize);
    QImage lastFrame;
    {
        KelvoLauncher launcher(QDir(gameDirectory).filePath(QStringLiteral("qml/main.qml")));
        HeadlessHost host(launcher, windowSize);
        // Attached before start(), so input is recorded from the very beginning.
        host.input().setRecording(&recording);
        if (!host.start())
            return QImage();
        QQuickItem *root = launcher.application()->declarativeView()->rootObject();
        auto *button = root->findChild<QQuickItem *>(QStringLiteral("throwButton"));
        if (!button)
            return QImage();
        host.step(20);
        for (int i = 0; i < 3; ++i) {
            tap(host, button);
            host.step(17);
        }
        // 20 frames, then three rounds of 3 + 17, make 80; this steps whatever is left up to 150,
        // counting any frames drawn by start().
        host.step(recordedFrames - host.framesDrawn());
        recording.setFrames(host.framesDrawn());
        lastFrame = host.grabFrame();
    }
    // Only after the block has destroyed the host and launcher, which were running on this
    // Director.
    engine::Director::resetInstance();
    QDir::setCurrent(m_startDirectory);
    QString error;
    if (!recording.save(m_work.filePath(QStringLiteral("taps.json")), &error))
        qWarning() << error;
    return lastFrame;
}

// Returns the runner's exit code, or -1 if it could not start, timed out or crashed, so a caller
// expecting 0 or 1 fails in those cases too.
int TestReplay::runReplay(const QString &recording, const QString &screenshot, QByteArray *errors)
{
    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Storage is named after the screenshot: first.png uses "first", second.png uses "second", so
    // neither replay sees what the other stored.
    const QString storage = m_work.filePath(QFileInfo(screenshot).baseName());
    QDir().mkpath(storage);
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(variable), storage);
    runner.setProcessEnvironment(environment);
    runner.start(QStringLiteral(KELVO_RUNNER_PATH), {"--quiet", "--headless", "--replay", recording, "--screenshot", screenshot, gameDirectory});
    if (!runner.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = runner.readAllStandardError();
    return runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1;
}

void TestReplay::replayIsPixelIdenticalToTheRecordedRun()
{
    // QImage equality also compares the pixel format, so the grabbed frame and the loaded PNGs are
    // all brought to RGB32 first.
    const QImage recorded = recordTheDemo().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!recorded.isNull());
    InputRecording recording;
    QString error;
    QVERIFY2(InputRecording::load(m_work.filePath(QStringLiteral("taps.json")), &recording, &error), qPrintable(error));
    QCOMPARE(recording.frames(), recordedFrames);
    // Three taps, each one touchesBegan and one touchesEnded.
    QCOMPARE(recording.events().size(), size_t(6));
    QCOMPARE(recording.events().front().data.value("type").toString(), QStringLiteral("touchesBegan"));

    const QString first = m_work.filePath(QStringLiteral("first.png"));
    const QString second = m_work.filePath(QStringLiteral("second.png"));
    QCOMPARE(runReplay(m_work.filePath(QStringLiteral("taps.json")), first), 0);
    QCOMPARE(runReplay(m_work.filePath(QStringLiteral("taps.json")), second), 0);
    const QImage firstImage = QImage(first).convertToFormat(QImage::Format_RGB32);
    const QImage secondImage = QImage(second).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(firstImage.size(), windowSize);
    // Checked before the comparison with the recorded run, to tell replays that vary among
    // themselves from replays that agree but stray from the recording.
    QVERIFY2(firstImage == secondImage, "two replays of one recording differ");
    QVERIFY2(firstImage == recorded, "the replay differs from the recorded run");

    // The taps are what made the picture: without them the same frame looks otherwise.
    InputRecording noTaps;
    noTaps.setWindowSize(windowSize);
    noTaps.setFrames(recordedFrames);
    QVERIFY(noTaps.save(m_work.filePath(QStringLiteral("none.json")), &error));
    const QString untouched = m_work.filePath(QStringLiteral("untouched.png"));
    // The exit code has to be checked: a missing screenshot would load as a null image and pass
    // the inequality below.
    QCOMPARE(runReplay(m_work.filePath(QStringLiteral("none.json")), untouched), 0);
    QVERIFY(QImage(untouched).convertToFormat(QImage::Format_RGB32) != firstImage);
}

// A window run with --record writes a recording of its own length and window, frames of 1/60 s.
void TestReplay::windowRunRecordsItsFramesAndSize()
{
    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString storage = m_work.filePath(QStringLiteral("window"));
    QDir().mkpath(storage);
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(variable), storage);
    runner.setProcessEnvironment(environment);
    const QString file = m_work.filePath(QStringLiteral("window.json"));
    runner.start(QStringLiteral(KELVO_RUNNER_PATH), {"--quiet", "--size", "480x320", "--frames", "30", "--record", file, gameDirectory});
    QVERIFY(runner.waitForFinished(120000));
    QCOMPARE(runner.exitCode(), 0);
    InputRecording recording;
    QString error;
    QVERIFY2(InputRecording::load(file, &recording, &error), qPrintable(error));
    QCOMPARE(recording.frames(), 30);
    QCOMPARE(recording.windowSize(), QSize(480, 320));
    // The float quotient widened to double, about 0.0166666675, differs from 1.0 / 60 by more than
    // QCOMPARE tolerates for doubles.
    QCOMPARE(recording.frameDt(), double(1.0f / 60));
}

// The module's random source is seeded from the recording: a square placed at random stands where it
// stood in the recorded run.
void TestReplay::replaysDrawTheRecordedRandomNumbers()
{
    const QString game = m_work.filePath(QStringLiteral("random"));
    QVERIFY(QDir().mkpath(game + QStringLiteral("/qml")));
    QFile document(game + QStringLiteral("/qml/main.qml"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    // For random values from 0 to 1 the 20-pixel square stays inside the picture: x reaches at
    // most 300 + 20 = 320, y at most 220 + 20 = 240.
    document.write("import QtQuick 2.15\n"
                   "Item {\n"
                   "    width: 320; height: 240\n"
                   "    Rectangle { anchors.fill: parent; color: \"black\" }\n"
                   "    Rectangle { color: \"white\"; width: 20; height: 20\n"
                   "                x: system.random() * 300; y: system.random() * 220 }\n"
                   "}\n");
    document.close();

    const auto run = [&](const QStringList &arguments) {
        QProcess runner;
        runner.start(QStringLiteral(KELVO_RUNNER_PATH), QStringList{"--quiet", "--headless", "--size", "320x240"} + arguments + QStringList{game});
        return runner.waitForFinished(60000) && runner.exitCode() == 0;
    };
    const QString file = m_work.filePath(QStringLiteral("random.json"));
    QVERIFY(run({"--frames", "3", "--record", file, "--screenshot", m_work.filePath("random-recorded.png")}));
    QVERIFY(run({"--replay", file, "--screenshot", m_work.filePath("random-first.png")}));
    QVERIFY(run({"--replay", file, "--screenshot", m_work.filePath("random-second.png")}));
    InputRecording recording;
    QString error;
    QVERIFY2(InputRecording::load(file, &recording, &error), qPrintable(error));
    QCOMPARE(recording.frames(), 3);
    const QImage recorded(m_work.filePath("random-recorded.png"));
    // Two null images compare equal, so without this check missing screenshots would pass as
    // identical.
    QVERIFY(!recorded.isNull());
    QCOMPARE(QImage(m_work.filePath("random-first.png")), recorded);
    QCOMPARE(QImage(m_work.filePath("random-second.png")), recorded);
}

void TestReplay::brokenRecordingsAreRefused_data()
{
    // Each message is a fragment to be found in the runner's error output, not the whole text.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{ frames: ") << "not JSON";
    QTest::newRow("another format") << QByteArray(R"({"format": "something-else", "version": 1, "frameDt": 0.01})")
                                    << "not an input recording";
    // The other fields match the rows that get past the version check, leaving the version as the
    // reason for refusal.
    QTest::newRow("newer version") << QByteArray(R"({"format": "kelvo-input-recording", "version": 99, "frameDt": 0.01})")
                                   << "version 99";
    QTest::newRow("no frame dt") << QByteArray(R"({"format": "kelvo-input-recording", "version": 1})") << "frameDt";
    QTest::newRow("frames going back")
        << QByteArray(R"({"format": "kelvo-input-recording", "version": 1, "frameDt": 0.01,
                         "events": [{"frame": 5, "type": "keypad", "key": "back"}, {"frame": 4, "type": "keypad", "key": "back"}]})")
        << "never go back";
    QTest::newRow("event without type")
        << QByteArray(R"({"format": "kelvo-input-recording", "version": 1, "frameDt": 0.01, "events": [{"frame": 1}]})")
        << "need a \"type\"";
}

void TestReplay::brokenRecordingsAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = m_work.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed before the runner starts, so the content is flushed to disk. Each row overwrites the
    // same file, as WriteOnly truncates it.
    file.close();
    QByteArray errors;
    // Exactly 1, an orderly refusal; a crash or timeout gives -1 and fails here.
    QCOMPARE(runReplay(path, m_work.filePath(QStringLiteral("never.png")), &errors), 1);
    QVERIFY2(errors.contains(message.toUtf8()), errors.constData());
    // No other test writes never.png, so its existence would mean that a refused recording was
    // still drawn.
    QVERIFY(!QFileInfo::exists(m_work.filePath(QStringLiteral("never.png"))));
}

QTEST_MAIN(TestReplay)
#include "tst_replay.moc"
