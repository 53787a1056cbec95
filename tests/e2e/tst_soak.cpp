#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString gameDirectory = QStringLiteral(KELVO_DEMO_DIR);

// Resident memory of this process, from the kernel's page count.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

} // namespace

// The balls demo played for a long time in a small headless window, throwing by itself, while balls are created
// and removed over and over (from the pool, and anew once the pool is emptied): what a game's memory does over
// such a session is reported; it must stay flat within a small margin.
class TestSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void longSessionKeepsMemoryFlat();

private:
    QVariant call(const char *method, const QVariant &first = {}, const QVariant &second = {}) const;
    QObject *m_entityManager = nullptr;
    QTemporaryDir m_storage;
    QString m_startDirectory;
};

void TestSoak::initTestCase()
{
    QVERIFY(m_storage.isValid());
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(m_storage.path()));
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(gameDirectory);
}

void TestSoak::cleanupTestCase()
{
    engine::AudioEngine::end();
    QDir::setCurrent(m_startDirectory);
}

QVariant TestSoak::call(const char *method, const QVariant &first, const QVariant &second) const
{
    QVariant result;
    if (second.isValid())
        QMetaObject::invokeMethod(m_entityManager, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, first), Q_ARG(QVariant, second));
    else if (first.isValid())
        QMetaObject::invokeMethod(m_entityManager, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, first));
    else
        QMetaObject::invokeMethod(m_entityManager, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

void TestSoak::longSessionKeepsMemoryFlat()
{
    constexpr int frames = 100000;
    constexpr int cycles = 10000;
    constexpr int framesPerCycle = 9;
    constexpr int cyclesPerPoolEmptying = 100;
    constexpr int warmUpCycles = 200;
    // Room for the script engine's heap, which grows in steps, and the allocator's own slack.
    constexpr qint64 margin = 16 * 1024 * 1024;

    qint64 before = 0;
    qint64 after = 0;
    int created = 0;
    int framesDone = 0;
    // The game routes the message log as its settings say; the report belongs to the test's log.
    const QtMessageHandler testLog = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testLog);
    {
        engine::Director::resetInstance();
        KelvoLauncher launcher(QDir(gameDirectory).filePath(QStringLiteral("qml/main.qml")));
        HeadlessHost host(launcher, QSize(120, 80));
        QVERIFY(host.start());
        QQuickItem *root = launcher.application()->declarativeView()->rootObject();
        QVERIFY(root);
        m_entityManager = root->findChild<QObject *>(QStringLiteral("entityManager"));
        QVERIFY(m_entityManager);
        const QUrl ball = QUrl::fromLocalFile(QDir(gameDirectory).filePath(QStringLiteral("qml/Ball.qml")));

        const auto cycle = [&](int i) {
            QVariantMap properties{{QStringLiteral("x"), 60 + i % 200}, {QStringLiteral("y"), 40 + i % 60},
                                   {QStringLiteral("colour"), QStringLiteral("green")}};
            const QVariant id = call("createEntityFromUrlWithProperties", ball, properties);
            host.step(framesPerCycle);
            framesDone += framesPerCycle;
            if (call("getEntityById", id).value<QObject *>())
                call("removeEntityById", id);
            if (i % cyclesPerPoolEmptying == cyclesPerPoolEmptying - 1)
                call("removeAllPooledEntities");
            return id.isValid();
        };

        for (int i = 0; i < warmUpCycles; ++i)
            created += cycle(i);
        before = residentBytes();
        for (int i = warmUpCycles; i < cycles; ++i)
            created += cycle(i);
        host.step(frames - framesDone);
        framesDone = host.framesDrawn();
        after = residentBytes();
    }
    engine::Director::resetInstance();
    m_entityManager = nullptr;
    qInstallMessageHandler(testLog);

    qInfo("%d frames and %d entity creations and removals: resident memory %lld KB before, %lld KB after (%+lld KB)",
          framesDone, cycles, before / 1024, after / 1024, (after - before) / 1024);
    QVERIFY(before > 0);
    QCOMPARE(created, cycles);
    QVERIFY(framesDone >= frames);
    QVERIFY2(after - before < margin, qPrintable(QStringLiteral("%1 KB more").arg((after - before) / 1024)));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
