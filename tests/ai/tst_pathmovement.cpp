/*
 * Runs the PathMovement component inside an item named entity and checks where the entity is, how
 * it is turned and in which order the component reports its progress. Handlers in the test
 * document append reached waypoints, stops and completions to one list, the log, so the order of
 * the signals can be compared as text. Tests step frames, often until the log has grown to a given
 * length, and then look at the entity. In these coordinates y grows downwards and a heading of 90
 * degrees points down.
 */
#include "GameTimeFixture.h"

#include <QTest>
#include <cmath>

namespace {

qreal normalisedAngle(qreal degrees)
{
    // std::fmod keeps the sign of its first argument, so the inner call may give -135; adding 360
    // makes 225, and the outer call brings a sum of 360 or more back into [0, 360).
    return std::fmod(std::fmod(degrees, 360) + 360, 360);
}

} // namespace

// The path component on game time: frames of 1/60 s, Qt's animations driven by them.
class TestPathMovement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture = std::make_unique<GameTimeFixture>(); }
    void cleanup() { m_root.reset(); m_fixture.reset(); }

    void onePassTimingAndHeadings();
    void endlessLoopIncludesTheClosingSegment();
    void passesCountAfreshForEachRun();
    void stopKeepsTheIndexAndPausedStandsStill();
    void newWaypointsRestartAtTheFirst();
    void rotationCanBeLeftAlone();
    void pathsWithNowhereToGoRest_data();
    void pathsWithNowhereToGoRest();

private:
    bool load(const QByteArray &settings);
    QQuickItem *entity() const { return m_root->findChild<QQuickItem *>(QStringLiteral("entity")); }
    QObject *path() const { return m_root->findChild<QObject *>(QStringLiteral("path")); }
    QStringList log() const { return m_root->property("log").toStringList(); }
    // Runs frames until the log grows to `entries` or `limit` frames passed; the time in ms when it did.
    double runUntilLogged(int entries, int limit);

    std::unique_ptr<GameTimeFixture> m_fixture;
    std::unique_ptr<QQuickItem> m_root;
};

bool TestPathMovement::load(const QByteArray &settings)
{
    // Only the change of running to false is logged, so a start leaves no entry. At the end of a
    // path 'stopped' is expected before 'completed'.
    m_root = m_fixture->load(
        "property var log: []\n"
        "Item { id: entity; objectName: 'entity'\n"
        "  PathMovement { objectName: 'path'\n"
        "    onWaypointReached: (index) => log.push('reached ' + index)\n"
        "    onRunningChanged: if (!running) log.push('stopped')\n"
        "    onPathCompleted: log.push('completed')\n"
        "    " + settings + " } }");
    return m_root && path();
}

double TestPathMovement::runUntilLogged(int entries, int limit)
{
    // `entries` counts the whole log and not just new lines, so a caller includes what is already
    // there. Stepping one frame at a time makes the returned time exact to one frame, 16.7 ms. At
    // the limit the loop ends without failing the test.
    for (int i = 0; i < limit && log().size() < entries; ++i)
        m_fixture->frames(1);
    return m_fixture->seconds() * 1000;
}

void TestPathMovement::onePassTimingAndHeadings()
{
    QVERIFY(load("waypoints: [Qt.point(0, 0), Qt.point(50, 0), Qt.point(50, 50)]"));
    // 100 pixels in 1000 ms: the default speed is 100 pixels a second, and each leg of 50 pixels
    // takes 500 ms.
    QCOMPARE(path()->property("completePathAnimationDuration").toInt(), 1000);
    QCOMPARE(entity()->position(), QPointF(0, 0));

    // Animations start two pumped frames after they are started: a few frames of slack.
    const double first = runUntilLogged(1, 120);
    QCOMPARE(log(), QStringList{"reached 1"});
    QVERIFY2(first >= 500 && first <= 560, qPrintable(QString::number(first)));
    QCOMPARE(entity()->position(), QPointF(50, 0));
    QCOMPARE(entity()->rotation(), 0.0);
    m_fixture->frames(15); // 250 ms: the turn of 200 ms is done, the move goes on
    QCOMPARE(entity()->rotation(), 90.0);
    QVERIFY(entity()->y() > 10 && entity()->y() < 50);

    const double last = runUntilLogged(4, 120);
    QCOMPARE(log(), QStringList({"reached 1", "reached 2", "stopped", "completed"}));
    QVERIFY2(last - first >= 500 && last - first <= 560, qPrintable(QString::number(last - first)));
    QCOMPARE(entity()->position(), QPointF(50, 50));
    QCOMPARE(path()->property("running").toBool(), false);
    QCOMPARE(path()->property("currentWaypointIndex").toInt(), 2);
}

void TestPathMovement::endlessLoopIncludesTheClosingSegment()
{
    QVERIFY(load("loops: Animation.Infinite; waypoints: [Qt.point(0, 0), Qt.point(50, 0), Qt.point(50, 50)]"));
    // The way back from (50, 50) to (0, 0) counts too: 50 + 50 + 70.71 pixels at 100 pixels a
    // second.
    QCOMPARE(path()->property("completePathAnimationDuration").toInt(), 1707);
    const double atLast = runUntilLogged(2, 150);
    QCOMPARE(log(), QStringList({"reached 1", "reached 2"}));
    m_fixture->frames(15);
    // The way back heads to -135 degrees, which is the same as 225; both sides are normalised so
    // that either form passes.
    QCOMPARE(normalisedAngle(entity()->rotation()), normalisedAngle(-135));
    const double atFirst = runUntilLogged(3, 150);
    QCOMPARE(log().last(), QStringLiteral("reached 0"));
    QVERIFY2(atFirst - atLast >= 707 && atFirst - atLast <= 767, qPrintable(QString::number(atFirst - atLast)));
    QVERIFY(std::abs(entity()->x()) < 1e-6 && std::abs(entity()->y()) < 1e-6);
    // Each round adds three entries, so nine of them are three full rounds.
    runUntilLogged(9, 400); // round and round
    QVERIFY(!log().contains(QStringLiteral("completed")));
    QCOMPARE(path()->property("running").toBool(), true);
}

void TestPathMovement::passesCountAfreshForEachRun()
{
    QVERIFY(load("loops: 2; velocity: 500; waypoints: [Qt.point(0, 0), Qt.point(50, 0), Qt.point(50, 50)]"));
    // The closing leg is walked between the passes and not after the last one: 'reached 0' appears
    // once for two passes, and the run ends at the last waypoint.
    runUntilLogged(7, 300);
    QCOMPARE(log(), QStringList({"reached 1", "reached 2", "reached 0", "reached 1", "reached 2", "stopped",
                                 "completed"}));
    m_root->setProperty("log", QVariantList());
    QMetaObject::invokeMethod(path(), "start");
    // A completed path starts over at the first waypoint, and the entity is there before any frame
    // runs. A path that was stopped on its way goes on from where it was, as
    // stopKeepsTheIndexAndPausedStandsStill() shows.
    QCOMPARE(entity()->position(), QPointF(0, 0));
    runUntilLogged(7, 300);
    QCOMPARE(log(), QStringList({"reached 1", "reached 2", "reached 0", "reached 1", "reached 2", "stopped",
                                 "completed"}));
}

void TestPathMovement::stopKeepsTheIndexAndPausedStandsStill()
{
    QVERIFY(load("waypoints: [Qt.point(0, 0), Qt.point(100, 0), Qt.point(100, 100)]"));
    m_fixture->frames(20);
    path()->setProperty("paused", true);
    m_fixture->frames(1);
    const QPointF held = entity()->position();
    QVERIFY(held.x() > 0);
    m_fixture->frames(30);
    QCOMPARE(entity()->position(), held);
    path()->setProperty("paused", false);
    m_fixture->frames(5);
    QVERIFY(entity()->x() > held.x());

    QMetaObject::invokeMethod(path(), "stop");
    const QPointF stopped = entity()->position();
    m_fixture->frames(60);
    QCOMPARE(entity()->position(), stopped);
    // The index names the waypoint the entity comes from, so it is still 0 on the way to waypoint
    // 1.
    QCOMPARE(path()->property("currentWaypointIndex").toInt(), 0);
    // Pausing left no entry, so running stayed true through it.
    QCOMPARE(log(), QStringList{"stopped"});
    QMetaObject::invokeMethod(path(), "start"); // on towards the same waypoint
    runUntilLogged(2, 120);
    QCOMPARE(log().last(), QStringLiteral("reached 1"));
    QCOMPARE(entity()->position(), QPointF(100, 0));
}

void TestPathMovement::newWaypointsRestartAtTheFirst()
{
    QVERIFY(load("waypoints: [Qt.point(0, 0), Qt.point(100, 0), Qt.point(100, 100)]"));
    runUntilLogged(1, 120);
    // Set in the middle of a run: the entity must jump to the new first waypoint without a frame
    // in between.
    path()->setProperty("waypoints", QVariantList{QPointF(200, 200), QPointF(200, 300)});
    QCOMPARE(entity()->position(), QPointF(200, 200));
    QCOMPARE(path()->property("currentWaypointIndex").toInt(), 0);
    runUntilLogged(4, 120);
    // The first entry belongs to the old path. The change of waypoints adds no 'stopped' of its
    // own.
    QCOMPARE(log().mid(1), QStringList({"reached 1", "stopped", "completed"}));
    QCOMPARE(entity()->position(), QPointF(200, 300));
}

void TestPathMovement::rotationCanBeLeftAlone()
{
    QVERIFY(load("rotationAnimationEnabled: false; waypoints: [Qt.point(0, 0), Qt.point(0, 50)]"));
    // The leg leads straight down and would turn the entity to 90 degrees if rotation were on.
    entity()->setRotation(12);
    runUntilLogged(3, 120);
    QCOMPARE(entity()->rotation(), 12.0);
    QCOMPARE(entity()->position(), QPointF(0, 50));
}

void TestPathMovement::pathsWithNowhereToGoRest_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("one waypoint, endless") << QByteArray("loops: Animation.Infinite; waypoints: [Qt.point(30, 40)]");
    QTest::newRow("one waypoint, three passes") << QByteArray("loops: 3; waypoints: [Qt.point(30, 40)]");
    QTest::newRow("all at one place, endless")
        << QByteArray("loops: Animation.Infinite; waypoints: [Qt.point(30, 40), Qt.point(30, 40)]");
    // There are 60 pixels to go, but at speed 0 the distance divided by the velocity is no finite
    // duration.
    QTest::newRow("no speed") << QByteArray("velocity: 0; waypoints: [Qt.point(30, 40), Qt.point(90, 40)]");
}

// The entity is placed on the first waypoint and rests there: no animation restarting itself without end.
void TestPathMovement::pathsWithNowhereToGoRest()
{
    QFETCH(QByteArray, settings);
    QVERIFY(load(settings));
    m_fixture->frames(30);
    QCOMPARE(entity()->position(), QPointF(30, 40));
    // No waypoint may be reported as reached; whether 'stopped' or 'completed' was logged is left
    // open here.
    QCOMPARE(log().filter(QStringLiteral("reached")), QStringList());
}

QTEST_MAIN(TestPathMovement)
#include "tst_pathmovement.moc"
