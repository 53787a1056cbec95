/*
 * Checks the frame profiler from inside and from outside. One test steps the demo in this process
 * and reads the samples the Director's profiler collected; the others start the runner as a child
 * process through runKelvo and judge its exit code, error output, trace file or screenshots. All
 * of them share one temporary directory, which holds the output files and stands in for the user's
 * data directories. The environment is set in initTestCase, before the first child starts, because
 * children inherit it.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "engine/Director.h"
#include "engine/FrameProfiler.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString gameDirectory = QStringLiteral(KELVO_DEMO_DIR);

// The -1 stands for a run that did not end normally, so comparing with 0 or 1 fails for it.
struct Run
{
    int exitCode = -1;
    QByteArray errors;
};

Run runKelvo(const QStringList &arguments)
{
    QProcess runner;
    runner.start(QStringLiteral(KELVO_RUNNER_PATH), QStringList{"--quiet", "--headless"} + arguments);
    Run run;
    // Covers a runner that did not start as well as one still busy after two minutes; the QProcess
    // destructor kills the latter.
    if (!runner.waitForFinished(120000))
        return run;
    run.errors = runner.readAllStandardError();
    // Qt's exitCode means something only after a normal exit, so a crash is mapped to -1.
    run.exitCode = runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1;
    return run;
}

} // namespace

// The frame profiler on the balls demo: the parts it splits each frame into add up to the frame, and
// the trace it writes is a trace-event file that trace viewers open.
class TestProfiler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void partsAddUpToTheFrame();
    void traceIsTraceEventJson();
    void overlayIsDrawnOverTheGame();
    void unwritableTraceFails();

private:
    QTemporaryDir m_work;
    QString m_startDirectory;
};

void TestProfiler::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_startDirectory = QDir::currentPath();
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(m_work.path()));
}

void TestProfiler::cleanupTestCase()
{
    // Also needed when partsAddUpToTheFrame fails early and returns while still in the game's
    // directory.
    QDir::setCurrent(m_startDirectory);
}

void TestProfiler::partsAddUpToTheFrame()
{
    QDir::setCurrent(gameDirectory);
    engine::Director::resetInstance();
    // Declared outside the block because it is a copy that must outlive the launcher, the host and
    // the Director they ran on.
    std::deque<engine::FrameSample> history;
    {
        KelvoLauncher launcher(QDir(gameDirectory).filePath(QStringLiteral("qml/main.qml")));
        HeadlessHost host(launcher, QSize(960, 640));
        QVERIFY(host.start());
        // Switched on only after the start, so the history holds the 120 stepped frames and
        // nothing from loading.
        engine::Director::instance().profiler().setEnabled(true);
        host.step(120);
        history = engine::Director::instance().profiler().history();
    }
    engine::Director::resetInstance();
    QDir::setCurrent(m_startDirectory);

    QCOMPARE(int(history.size()), 120);
    double physics = 0;
    double partsMs = 0;
    double totalMs = 0;
    for (const engine::FrameSample &sample : history) {
        const double parts = sample.partsMs();
        // Parts that overlapped would count the same time twice and exceed the frame; 0.01 ms is
        // left for rounding.
        QVERIFY2(parts <= sample.totalMs + 0.01,
                 qPrintable(QStringLiteral("parts %1 ms of a %2 ms frame").arg(parts).arg(sample.totalMs)));
        partsMs += parts;
        totalMs += sample.totalMs;
        for (double ms : sample.partMs)
            QVERIFY(ms >= 0);
        QVERIFY(sample.drawCalls > 0);
        QVERIFY(sample.quads > 0);
        QVERIFY(sample.nodes > 10);
        QVERIFY(sample.textures > 0);
        QVERIFY(sample.residentBytes > 0);
        physics += sample.partMs[size_t(engine::FramePart::Physics)];
    }
    // What lies outside every part is the host's few calls around them. Summed over the run, so that the
    // scheduler taking the thread away between two parts of one frame on a busy machine does not count.
    const double margin = 0.05 * totalMs + 0.2 * history.size();
    // The margin is 5% of the total plus 0.2 ms per frame. For 120 frames of 2 ms, that is 12 + 24
    // = 36 ms, so the parts must cover at least 204 of 240 ms.
    QVERIFY2(partsMs >= totalMs - margin,
             qPrintable(QStringLiteral("parts %1 ms of %2 ms of frames").arg(partsMs).arg(totalMs)));
    // The demo's balls fall from the start: the world steps every frame.
    QVERIFY(physics > 0);
}

void TestProfiler::traceIsTraceEventJson()
{
    const QString trace = m_work.filePath(QStringLiteral("trace.json"));
    const Run run = runKelvo({"--frames", "30", "--profile-out", trace, gameDirectory});
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(document.isObject(), qPrintable(error.errorString()));
    const QJsonArray events = document.object().value(QStringLiteral("traceEvents")).toArray();
    QVERIFY(!events.isEmpty());

    // Complete events are sorted by name: "frame" is a whole frame, every other name a part of
    // one.
    QList<QJsonObject> frames;
    QList<QJsonObject> parts;
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        const QString phase = event.value(QStringLiteral("ph")).toString();
        // In the trace-event format X is a complete event with a duration, C a counter and M
        // metadata.
        QVERIFY(QStringList({"X", "C", "M"}).contains(phase));
        QVERIFY(event.value(QStringLiteral("name")).isString());
        QVERIFY(event.value(QStringLiteral("pid")).isDouble());
        QVERIFY(event.value(QStringLiteral("tid")).isDouble());
        // Metadata describes processes and threads, so no timestamp is asked of it.
        if (phase == QLatin1String("M"))
            continue;
        QVERIFY(event.value(QStringLiteral("ts")).isDouble());
        if (phase == QLatin1String("C")) {
            QVERIFY(event.value(QStringLiteral("args")).isObject());
            continue;
        }
        QVERIFY(event.value(QStringLiteral("dur")).toDouble(-1) >= 0);
        (event.value(QStringLiteral("name")).toString() == QLatin1String("frame") ? frames : parts).append(event);
    }
    QCOMPARE(frames.size(), 30);
    // Every part lies inside one frame, and frames follow one another.
    for (int i = 1; i < frames.size(); ++i)
        QVERIFY(frames[i].value("ts").toDouble() >= frames[i - 1].value("ts").toDouble() + frames[i - 1].value("dur").toDouble());
    // No link from part to frame is read: a part is placed by its times alone. A frame from 1000
    // to 1500 accepts a part ending at 1500.0005, as 0.001 is allowed for rounding at either end.
    for (const QJsonObject &part : std::as_const(parts)) {
        const double start = part.value("ts").toDouble();
        const double end = start + part.value("dur").toDouble();
        const bool inside = std::any_of(frames.cbegin(), frames.cend(), [&](const QJsonObject &frame) {
            const double frameStart = frame.value("ts").toDouble();
            return start >= frameStart - 0.001 && end <= frameStart + frame.value("dur").toDouble() + 0.001;
        });
        QVERIFY2(inside, qPrintable(part.value("name").toString()));
    }
}

// Runs the same 20 frames with and without the overlay, which relies on both runs reaching the
// same picture.
void TestProfiler::overlayIsDrawnOverTheGame()
{
    const QString plain = m_work.filePath(QStringLiteral("plain.png"));
    const QString profiled = m_work.filePath(QStringLiteral("profiled.png"));
    QCOMPARE(runKelvo({"--frames", "20", "--screenshot", plain, gameDirectory}).exitCode, 0);
    QCOMPARE(runKelvo({"--frames", "20", "--profile", "--screenshot", profiled, gameDirectory}).exitCode, 0);
    const QImage without(plain);
    const QImage with(profiled);
    // The overlay's dark panel in the top-left corner; the rest of the game unchanged.
    const QColor panel = with.pixelColor(12, 150);
    // Relative to the plain run: where that has a lightness of 200, the panel must stay below 100.
    // The sampled point therefore has to be a bright one in the demo.
    QVERIFY2(panel.lightness() < without.pixelColor(12, 150).lightness() / 2, qPrintable(panel.name()));
    QCOMPARE(with.pixelColor(700, 600), without.pixelColor(700, 600));
}

void TestProfiler::unwritableTraceFails()
{
    const Run run = runKelvo({"--frames", "2", "--profile-out", m_work.filePath(QStringLiteral("missing/dir/trace.json")),
                              gameDirectory});
    // Exactly 1, which tells a reported error from a crash or a timeout, both of which give -1.
    // The directories in the path do not exist, and the runner is not expected to create them.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains("the profile could not be written"), run.errors.constData());
}

QTEST_MAIN(TestProfiler)
#include "tst_profiler.moc"
