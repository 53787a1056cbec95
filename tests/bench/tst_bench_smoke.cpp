/*
 * Starts the benchmark driver as a separate process and checks its exit code, its JSON and text
 * reports, and its console table. One run in initTestCase() fills the temporary directory, the
 * parsed results and the captured table, and the three report tests only read these. The tests of
 * bad arguments start the driver again for each row and need nothing from that first run. If the
 * first run fails, Qt Test skips the other tests.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Runs the benchmark driver the way `make bench` does, with one frame per scene and side, and reads
// what it wrote. Speed is never checked here: only that every scene ran on both sides and that the
// report holds together.
class TestBenchSmoke : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everySceneRunsOnBothSides();
    void reportHoldsTogether();
    void tableHasALinePerScene();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();

private:
    // Returns the driver's exit code, or -1 if it did not start, ran too long or crashed. After a
    // timeout or a failed start, output and errors are left as they were.
    static int runBench(const QStringList &arguments, QByteArray *output, QByteArray *errors);
    // Gives an empty array if the report has no scenes. Loops over it then check nothing, and it
    // is the comparison of names in everySceneRunsOnBothSides() that fails.
    QJsonArray scenes() const { return m_results.value(QStringLiteral("scenes")).toArray(); }

    // Receives the driver's results.json and results.txt.
    QTemporaryDir m_out;
    QJsonObject m_results;
    // What the driver printed to standard output, compared with results.txt scene by scene.
    QByteArray m_table;
};

int TestBenchSmoke::runBench(const QStringList &arguments, QByteArray *output, QByteArray *errors)
{
    QProcess bench;
    bench.start(QStringLiteral(KELVO_BENCH_BINARY), arguments);
    // Waits 280 seconds, a little less than the five minutes Qt Test allows a function by default,
    // so a hanging driver is reported as a failed run instead of ending the whole test program.
    if (!bench.waitForFinished(280000)) {
        bench.kill();
        // Lets the killed process end before the QProcess object is destroyed.
        bench.waitForFinished();
        return -1;
    }
    *output = bench.readAllStandardOutput();
    *errors = bench.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash becomes -1 and cannot
    // pass for the 0 or 2 that the tests expect.
    return bench.exitStatus() == QProcess::NormalExit ? bench.exitCode() : -1;
}

namespace {
// Under the sanitizers the two largest documents take minutes just to load and tear down; the other
// scenes run the same code of the driver.
#if defined(__SANITIZE_ADDRESS__)
const QStringList sceneNames{QStringLiteral("sprites-1000"), QStringLiteral("sprites-10000"),
                             QStringLiteral("rects-text"),   QStringLiteral("bridge-1000"),
                             QStringLiteral("physics-1000"), QStringLiteral("startup-2000"),
                             QStringLiteral("particles-10000")};
#else
// Serves both as the --scenes argument and as the set of names the report must contain. The list
// above leaves out sprites-50000 and bridge-10000, so a new scene has to be added to both lists.
const QStringList sceneNames{QStringLiteral("sprites-1000"), QStringLiteral("sprites-10000"),
                             QStringLiteral("sprites-50000"), QStringLiteral("rects-text"),
                             QStringLiteral("bridge-1000"),   QStringLiteral("bridge-10000"),
                             QStringLiteral("physics-1000"),  QStringLiteral("startup-2000"),
                             QStringLiteral("particles-10000")};
#endif
} // namespace

void TestBenchSmoke::initTestCase()
{
    QVERIFY(m_out.isValid());
    QByteArray errors;
    const int exitCode = runBench({QStringLiteral("--frames"), QStringLiteral("1"), QStringLiteral("--warmup"),
                                   QStringLiteral("0"), QStringLiteral("--rounds"), QStringLiteral("1"),
                                   QStringLiteral("--budget"), QStringLiteral("2"), QStringLiteral("--scenes"),
                                   sceneNames.join(QLatin1Char(',')), QStringLiteral("--out"), m_out.path()},
                                  &m_table, &errors);
    // On failure the test shows both output streams, as the reason may be in either.
    QVERIFY2(exitCode == 0, (m_table + errors).constData());
    QFile json(m_out.filePath(QStringLiteral("results.json")));
    QVERIFY(json.open(QIODevice::ReadOnly));
    QJsonParseError error;
    // Invalid JSON gives an empty object here; the parse error is checked next, so it is not
    // mistaken for an empty report.
    m_results = QJsonDocument::fromJson(json.readAll(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
}

void TestBenchSmoke::everySceneRunsOnBothSides()
{
    QSet<QString> names;
    const QJsonArray all = scenes();
    for (const QJsonValue &value : all) {
        const QJsonObject scene = value.toObject();
        const QString name = scene.value(QStringLiteral("name")).toString();
        names.insert(name);
        const QString status = scene.value(QStringLiteral("status")).toString();
        const bool drawnByKelvo = status == QLatin1String("measured");
        // A side whose frame would overrun the run's budget is reported, not timed.
        QVERIFY2(drawnByKelvo || status == QLatin1String("not drawn by Kelvo yet")
                     || status == QLatin1String("Kelvo too slow to measure"),
                 qPrintable(name + QLatin1String(": ") + status + QLatin1Char(' ')
                            + scene.value(QStringLiteral("message")).toString()));
        // The peer must have been timed in every scene, whatever the status. The other side has
        // figures to check only when the scene was measured.
        const QStringList sides = drawnByKelvo ? QStringList{QStringLiteral("kelvo"), QStringLiteral("peer_result")}
                                               : QStringList{QStringLiteral("peer_result")};
        for (const QString &side : sides) {
            const QJsonObject result = scene.value(side).toObject();
            // A missing side or key reads as 0, so this check and the next also catch a figure
            // that was never written.
            QVERIFY2(result.value(QStringLiteral("samples")).toInt() >= 1, qPrintable(name + QLatin1Char(' ') + side));
            QVERIFY2(result.value(QStringLiteral("median_ms")).toDouble() > 0, qPrintable(name + QLatin1Char(' ') + side));
        }
    }
    // Compared as sets: the order of the scenes is free, but a missing or an additional one fails.
    QCOMPARE(names, QSet<QString>(sceneNames.cbegin(), sceneNames.cend()));
}

void TestBenchSmoke::reportHoldsTogether()
{
    const QJsonArray all = scenes();
    for (const QJsonValue &value : all) {
        const QJsonObject scene = value.toObject();
        const QString name = scene.value(QStringLiteral("name")).toString();
        const QJsonValue ratio = scene.value(QStringLiteral("ratio"));
        if (scene.value(QStringLiteral("status")).toString() != QLatin1String("measured")) {
            // The ratio must be written as an explicit null. A key left out altogether reads as
            // undefined, for which isNull() is false.
            QVERIFY2(ratio.isNull(), qPrintable(name));
            continue;
        }
        // Anything that is not a number reads as 0 and fails as well.
        QVERIFY2(ratio.toDouble() > 0, qPrintable(name));
        const QJsonObject side = scene.value(QStringLiteral("kelvo")).toObject();
        if (name.startsWith(QLatin1String("sprites-")) || name == QLatin1String("rects-text"))
            QVERIFY2(side.value(QStringLiteral("draw_calls")).toInt() >= 1, qPrintable(name));
        // The number of bodies is compared exactly, so a change to what this scene creates has to
        // be followed here.
        if (name == QLatin1String("physics-1000"))
            QCOMPARE(scene.value(QStringLiteral("details")).toObject().value(QStringLiteral("bodies")).toInt(), 1003);
    }
    const QJsonObject environment = m_results.value(QStringLiteral("environment")).toObject();
    QVERIFY(!environment.value(QStringLiteral("gl_renderer")).toString().isEmpty());
}

void TestBenchSmoke::tableHasALinePerScene()
{
    QFile text(m_out.filePath(QStringLiteral("results.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray written = text.readAll();
    const QJsonArray all = scenes();
    for (const QJsonValue &value : all) {
        const QByteArray name = value.toObject().value(QStringLiteral("name")).toString().toUtf8();
        // The line break and the space make the name match as a whole at the start of a line.
        // Without the space, sprites-1000 would also be found in the line of sprites-10000. The
        // first scene needs a line above it, such as a heading, to match.
        QVERIFY2(written.contains('\n' + name + ' '), name.constData());
        QVERIFY2(m_table.contains('\n' + name + ' '), name.constData());
    }
}

void TestBenchSmoke::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no frames") << QStringList{QStringLiteral("--frames"), QStringLiteral("0")} << QByteArray("--frames");
    // The refusal has to list the scenes that exist: sprites-1000 is not part of the argument, so
    // it cannot come from an echo of it.
    QTest::newRow("unknown scene") << QStringList{QStringLiteral("--scenes"), QStringLiteral("sprites-7")}
                                   << QByteArray("sprites-1000");
    QTest::newRow("no budget") << QStringList{QStringLiteral("--budget"), QStringLiteral("-1")} << QByteArray("--budget");
    // The driver takes options only; a bare argument must be named in the error.
    QTest::newRow("stray argument") << QStringList{QStringLiteral("scene.qml")} << QByteArray("scene.qml");
}

void TestBenchSmoke::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    QByteArray output;
    QByteArray errors;
    // Exit code 2 stands for refused arguments, apart from 0 for a good run and -1 from runBench()
    // for one that did not end normally.
    QCOMPARE(runBench(arguments, &output, &errors), 2);
    QVERIFY2(errors.contains(message), errors.constData());
    // Complaints belong on standard error, so nothing may appear where the table would be.
    QVERIFY(output.isEmpty());
}

QTEST_GUILESS_MAIN(TestBenchSmoke)
#include "tst_bench_smoke.moc"
