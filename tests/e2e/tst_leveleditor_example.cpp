/*
 * Plays one long scenario through the level editor game inside the test process. startGame loads
 * the document into a headless host, tap and drag hand touches to the Director's dispatcher, and
 * run reads the outcome back by evaluating script expressions on the document. Time in the game
 * passes through m_host->step, so each input is followed by a few frames before its effect is
 * checked. The game is started twice over the same home directory, which is how the second run can
 * find what the first one saved. The service process outlives both runs.
 */
#include "../network/ServiceProcess.h"
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "engine/TouchSet.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString gameDirectory = QStringLiteral(KELVO_LEVELEDITOR_EXAMPLE_DIR);
constexpr int windowWidth = 480, windowHeight = 320; // the game's logical size: no scaling
// stepUntil waits 5 ms per frame, so 600 frames give the service at least 3 seconds to answer.
constexpr int answerFrames = 600;                     // with a few milliseconds each: a bounded wait for the service

} // namespace

// The level editor example played headless: a level built from the buttons with the finger, a block's strength
// and the blocks' colour changed, the level saved, found again after the game is started anew, and published to a
// service the test starts.
class TestLevelEditorExample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void builtLevelComesBackAfterARestartAndIsPublished();

private:
    void startGame();
    void stopGame();
    // Looks up by objectName and gives null when nothing matches; it needs the document, so call
    // it between startGame and stopGame.
    QQuickItem *item(const char *name) const { return m_document->findChild<QQuickItem *>(QLatin1String(name)); }
    QVariant run(const QString &expression) const;
    void tap(const char *name);
    void drag(QPointF from, QPointF to);
    bool stepUntil(const QString &condition);

    QString m_startDirectory;
    QTemporaryDir m_home;
    QTemporaryDir m_serviceData;
    std::unique_ptr<ServiceProcess> m_service;
    // The host is built on the launcher and is declared after it, so that member destruction also
    // takes the host down first.
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<HeadlessHost> m_host;
    // Borrowed from the launcher's view, not owned: null unless a game is running.
    QQuickItem *m_document = nullptr;
};

void TestLevelEditorExample::initTestCase()
{
    // The game's databases and documents go to a home of the test's own.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "KLV_DOCUMENTS_HOME"})
        qputenv(variable, m_home.filePath(QString::fromLatin1(variable)).toUtf8());
    // The game id and key given here must match those the observer uses at the end of the test.
    m_service = std::make_unique<ServiceProcess>(m_serviceData.path(),
                                                 QStringList{QStringLiteral("--game"), QStringLiteral("1:kelvo-example-secret")});
    QVERIFY2(m_service->start(), qPrintable(m_service->errorOutput()));
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(gameDirectory);
}

void TestLevelEditorExample::cleanupTestCase()
{
    // The test leaves its second game running, and a failed check can leave the first. Stopping
    // twice does no harm, since resetting an empty pointer does nothing.
    stopGame();
    m_service.reset();
    QDir::setCurrent(m_startDirectory);
}

void TestLevelEditorExample::startGame()
{
    // The Director is shared by the whole process, so it is reset before the new launcher is built
    // on it.
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>(QDir(gameDirectory).filePath(QStringLiteral("qml/main.qml")));
    m_host = std::make_unique<HeadlessHost>(*m_launcher, QSize(windowWidth, windowHeight));
    QVERIFY(m_host->start());
    m_document = m_launcher->application()->declarativeView()->rootObject();
    QVERIFY(m_document);
    m_host->step(5);
}

void TestLevelEditorExample::stopGame()
{
    // The pointer goes first because the launcher's end invalidates it, then the host, which
    // refers to the launcher.
    m_document = nullptr;
    m_host.reset();
    m_launcher.reset();
}

// Evaluates in the root object's context and scope, so ids of the main document such as scene and
// levelEditor resolve. An expression that throws leaves a warning and an invalid QVariant, which
// reads as 0, false or an empty string and so fails the caller's comparison.
QVariant TestLevelEditorExample::run(const QString &expression) const
{
    QQmlExpression script(qmlContext(m_document), m_document, expression);
    const QVariant result = script.evaluate();
    if (script.hasError())
        qWarning().noquote() << expression << script.error().toString();
    return result;
}

void TestLevelEditorExample::tap(const char *name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, name);
    // The item's centre in scene coordinates, where y grows downwards. Touches count y from the
    // bottom: with a height of 320, a scene y of 40 is sent as 280.
    const QPointF point = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    auto touch = std::make_shared<engine::Touch>(1, QPointF(point.x(), windowHeight - point.y()), windowHeight);
    engine::Director::instance().touchDispatcher().touchesBegan(engine::TouchSet{touch});
    // The press gets a frame of its own, so the game sees it before the release. Both events carry
    // the same Touch object.
    m_host->step(1);
    engine::Director::instance().touchDispatcher().touchesEnded(engine::TouchSet{touch});
    m_host->step(2);
}

// Takes both points in scene coordinates and flips y itself. The finger travels in ten equal moves
// with a frame after each, as a single jump would not look like a drag.
void TestLevelEditorExample::drag(QPointF from, QPointF to)
{
    auto touch = std::make_shared<engine::Touch>(1, QPointF(from.x(), windowHeight - from.y()), windowHeight);
    engine::Director::instance().touchDispatcher().touchesBegan(engine::TouchSet{touch});
    m_host->step(1);
    constexpr int steps = 10;
    for (int step = 1; step <= steps; ++step) {
        // The arithmetic is on floating-point coordinates, so the division loses nothing: 200
        // pixels make steps of 20, and step 10 arrives at the end point.
        const QPointF point = from + (to - from) * step / steps;
        touch->moveTo(QPointF(point.x(), windowHeight - point.y()));
        engine::Director::instance().touchDispatcher().touchesMoved(engine::TouchSet{touch});
        m_host->step(1);
    }
    engine::Director::instance().touchDispatcher().touchesEnded(engine::TouchSet{touch});
    m_host->step(2);
}

bool TestLevelEditorExample::stepUntil(const QString &condition)
{
    for (int frame = 0; frame < answerFrames; ++frame) {
        if (run(condition).toBool())
            return true;
        m_host->step(1);
        // Runs the event loop, which network replies need in order to arrive.
        QTest::qWait(5);
    }
    // Asked once more, so a condition met by the very last step still counts.
    return run(condition).toBool();
}

void TestLevelEditorExample::builtLevelComesBackAfterARestartAndIsPublished()
{
    startGame();
    QQuickItem *button = item("blockButton");
    QVERIFY(button);
    drag(button->mapToScene(QPointF(20, 20)), QPointF(250, 150));
    const QString blocks = QStringLiteral("scene.placed('block')");
    QCOMPARE(run(blocks + QStringLiteral(".length")).toInt(), 1);
    // Read in the level's own coordinates: a drop at window x 250 is 250 - 100 = 150 there, and
    // the 40 pixels allowed are two grid cells.
    const QPointF built(run(blocks + QStringLiteral("[0].x")).toReal(), run(blocks + QStringLiteral("[0].y")).toReal());
    // On the grid, near where the finger let go (the level starts 100 pixels right of the window's edge; the drag
    // begins only after the finger moved a little).
    QVERIFY2(std::fmod(built.x(), 20) == 0 && std::fmod(built.y(), 20) == 0 && std::abs(built.x() - 150) <= 40
                 && std::abs(built.y() - 150) <= 40,
             qPrintable(QStringLiteral("%1, %2").arg(built.x()).arg(built.y())));

    // Tap the block to select it, then make it stronger twice.
    QQuickItem *level = item("level");
    // The block is known by its position and not by an object name, so tap cannot be used; the
    // level maps the position back to the scene.
    const QPointF blockPoint = level->mapToScene(built);
    auto touch = std::make_shared<engine::Touch>(1, QPointF(blockPoint.x(), windowHeight - blockPoint.y()), windowHeight);
    engine::Director::instance().touchDispatcher().touchesBegan(engine::TouchSet{touch});
    m_host->step(1);
    engine::Director::instance().touchDispatcher().touchesEnded(engine::TouchSet{touch});
    m_host->step(2);
    QCOMPARE(run(blocks + QStringLiteral("[0].entityState")).toString(), QStringLiteral("entitySelected"));
    tap("strengthUp");
    tap("strengthUp");
    // The same 3 is expected again after the restart and in the published data.
    QCOMPARE(run(blocks + QStringLiteral("[0].strength")).toInt(), 3);
    // The colour of all blocks, tuned in the item editor (as its colour picker would set it).
    tap("tuneButton");
    QVERIFY(item("itemEditor")->isVisible());
    run(QStringLiteral("itemEditor.loadAllComponentsFromJSON({block: {tint: '#c04040'}})"));
    m_host->step(5);
    QCOMPARE(run(blocks + QStringLiteral("[0].tint.toString()")).toString(), QStringLiteral("#c04040"));
    tap("tuneButton");
    tap("saveButton");
    QCOMPARE(run(QStringLiteral("levelEditor.authorGeneratedLevels.length")).toInt(), 1);
    m_host->step(10);
    stopGame();

    startGame();
    // Nothing is tapped after the restart: the block has to appear by itself, within the bounded
    // wait.
    QVERIFY(stepUntil(blocks + QStringLiteral(".length === 1")));
    QCOMPARE(QPointF(run(blocks + QStringLiteral("[0].x")).toReal(), run(blocks + QStringLiteral("[0].y")).toReal()), built);
    QCOMPARE(run(blocks + QStringLiteral("[0].strength")).toInt(), 3);
    QCOMPARE(run(blocks + QStringLiteral("[0].tint.toString()")).toString(), QStringLiteral("#c04040"));
    QCOMPARE(item("status")->property("text").toString(), QStringLiteral("Loaded \"My level\""));

    // The port is known only once the service runs, so the address is set here, before publishing.
    // setProperty returns false if the object declares no such property.
    QVERIFY(m_document->findChild<QObject *>(QStringLiteral("gameNetwork"))
                ->setProperty("hostingUrl", QStringLiteral("http://127.0.0.1:%1/api/").arg(m_service->port())));
    tap("publishButton");
    // The id comes with the service's answer; if it never does, the status text becomes the
    // failure message.
    QVERIFY2(stepUntil(QStringLiteral("levelEditor.currentLevelData.levelMetaData.publishedLevelId > 0")),
             qPrintable(item("status")->property("text").toString()));
    const int serverId = run(QStringLiteral("levelEditor.currentLevelData.levelMetaData.publishedLevelId")).toInt();
    QCOMPARE(item("status")->property("text").toString(), QStringLiteral("Published as level %1").arg(serverId));

    // A second client asks the service directly, so the check does not rest on what the game
    // believes it published.
    ServiceClient observer(m_service->endpoint(1), QStringLiteral("kelvo-example-secret"));
    QVERIFY(observer.login(QStringLiteral("observer")));
    // A missing key anywhere in this chain yields an empty array, which the size check then
    // reports.
    const QJsonArray levels = observer.call({{QStringLiteral("action"), QStringLiteral("get_levels")}})
                                  .answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("levels")).toArray();
    QCOMPARE(levels.size(), 1);
    QCOMPARE(levels.at(0).toObject().value(QStringLiteral("id")).toInt(), serverId);
    // The level's data is a string that itself holds JSON, hence the second parse.
    const QJsonObject data = QJsonDocument::fromJson(levels.at(0).toObject().value(QStringLiteral("data")).toString().toUtf8()).object();
    const QJsonObject entities = data.value(QStringLiteral("entityData")).toObject();
    // Must pass before begin() is dereferenced below.
    QCOMPARE(entities.size(), 1);
    QCOMPARE(entities.begin()->toObject().value(QStringLiteral("strength")).toInt(), 3);
}

QTEST_MAIN(TestLevelEditorExample)
#include "tst_leveleditor_example.moc"
