/*
 * Tests the scores, leaderboard pages and achievements of KelvoGameNetwork end to end, with a
 * service process and a fresh data directory for each run. A test creates the network object
 * through startNetwork, waits until userInitiallyInSync, evaluates script calls on it and waits
 * for idle before it reads what the service answered. The recorder handlers built into the object
 * collect its signals as strings, so their order and number can be compared. Other players, and
 * the service's own view of a player, come from ServiceClient, which talks to the service
 * directly.
 */
#include "GameNetworkFixture.h"
#include "ServiceProcess.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Scores, leaderboard pages and achievements of KelvoGameNetwork against a service started by each test.
class TestLeaderboards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row, so scores from one
    // row are not seen by the next.
    void init();
    void cleanup();

    void localHighscores_data();
    void localHighscores();
    void serverRanksInBothSortOrders();
    void pagesGrowByOnePage();
    void offlineHighscoreSurvivesAuthentication();
    void achievementsCountUnlockAndAreApproved();

private:
    static QString hostingUrl(quint16 port) { return QStringLiteral("http://127.0.0.1:%1/api/").arg(port); }
    // The extra text is appended to the recorder inside the network object, so it can set
    // properties such as defaultPerPageCount or declare child items.
    std::unique_ptr<QObject> startNetwork(GameNetworkFixture &fixture, const QByteArray &extra = {});
    static QVariant value(QObject *network, const QString &expression) { return GameNetworkFixture::evaluate(network, expression); }
    // Being logged in is part of the condition: before the login there can be moments without an
    // outstanding request, and a wait must not end there.
    static bool idle(QObject *network) { return value(network, QStringLiteral("authenticated && !waitingForResponse")).toBool(); }

    // The directory is declared before the service that was given its path, so it is also
    // destroyed after it.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<ServiceProcess> m_service;
};

namespace {

// An upper limit only: the waiting macros poll and go on as soon as their condition holds.
constexpr int answerTimeoutMs = 10000;

// Entries read "board=score" for a new local highscore and "board=score@position" once the service
// has approved it. The handlers push into the arrays in place, which sends no change signal, so
// tests evaluate the arrays when they need them and do not bind to them.
const QByteArray recorder = R"(
    property var highscores: []
    property var approvals: []
    property var unlocked: []
    property var approvedUnlocks: []
    onNewHighscore: function(board, score) { highscores.push(board + "=" + score) }
    onNewHighscoreAfterServerApproval: function(board, score, change, pos, posChange) { approvals.push(board + "=" + score + "@" + pos) }
    onAchievementUnlocked: function(key) { unlocked.push(key) }
    onAchievementUnlockedAfterServerApproval: function(key) { approvedUnlocks.push(key) }
)";

} // namespace

void TestLeaderboards::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<ServiceProcess>(m_data->path());
    // A failure here makes QtTest skip the test body, and the service's error output becomes the
    // failure message.
    QVERIFY2(m_service->start(), qPrintable(m_service->errorOutput()));
}

void TestLeaderboards::cleanup()
{
    // The service object goes first, while the directory it was given still exists.
    m_service.reset();
    m_data.reset();
}

// The address is built from the service's current port, so the service has to be running when this
// is called.
std::unique_ptr<QObject> TestLeaderboards::startNetwork(GameNetworkFixture &fixture, const QByteArray &extra)
{
    return fixture.create(GameNetworkFixture::networkDocument(hostingUrl(m_service->port()), recorder + extra));
}

// Each row gives a script, the highscore expected after it and the signals in order. Without a
// board name the scores go to defaultLeaderboard.
void TestLeaderboards::localHighscores_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("highscore");
    QTest::addColumn<QStringList>("signalled");
    QTest::newRow("first score") << "reportScore(14)" << 14 << QStringList{QStringLiteral("defaultLeaderboard=14")};
    // The signal list holds one entry, so the worse score must also stay silent and not merely
    // leave the highscore alone.
    QTest::newRow("worse score changes nothing") << "reportScore(14); reportScore(10)" << 14 << QStringList{QStringLiteral("defaultLeaderboard=14")};
    // With the lowest as best, 10 beats 14, so both reports are highscores and both are signalled.
    // The undefined arguments keep their defaults.
    QTest::newRow("lowest is best") << "reportScore(14, undefined, undefined, 'lowest_is_best'); reportScore(10, undefined, undefined, 'lowest_is_best')"
                                    << 10 << QStringList{QStringLiteral("defaultLeaderboard=14"), QStringLiteral("defaultLeaderboard=10")};
    // A stored 0 is a real score: a negative one does not beat it when the highest is best.
    QTest::newRow("zero is a score") << "reportScore(0); reportScore(-3)" << 0 << QStringList{QStringLiteral("defaultLeaderboard=0")};
    // The second report adds to the stored 5, and the signal carries the sum, 10, not the added
    // amount.
    QTest::newRow("relative scores add up") << "reportRelativeScore(5); reportRelativeScore(5)" << 10
                                            << QStringList{QStringLiteral("defaultLeaderboard=5"), QStringLiteral("defaultLeaderboard=10")};
    // The highscore also reads 0 when nothing is stored. The empty signal list is what tells this
    // case from a stored 0 as in the row for zero.
    QTest::newRow("unknown sort order stores nothing") << "reportScore(4, undefined, undefined, 'sideways')" << 0 << QStringList{};
}

void TestLeaderboards::localHighscores()
{
    QFETCH(QString, script);
    QFETCH(int, highscore);
    QFETCH(QStringList, signalled);
    GameNetworkFixture fixture(QStringLiteral("lb-local"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    // Scores are reported only after the first synchronisation, so its answer cannot arrive
    // between the script and the checks.
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync")).toBool(), answerTimeoutMs);
    value(network.get(), script);
    // Local at once, before any answer.
    QCOMPARE(value(network.get(), QStringLiteral("userHighscoreForLeaderboard()")).toInt(), highscore);
    QCOMPARE(value(network.get(), QStringLiteral("highscores")).toStringList(), signalled);
    // The same highscore is expected again once the service has answered, so its answer must not
    // change the local result.
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    QCOMPARE(value(network.get(), QStringLiteral("userHighscoreForLeaderboard()")).toInt(), highscore);
}

// With rivals at 50 and 10 and the player at 30, the order is 50, 30, 10 when the highest is best
// and 10, 30, 50 when the lowest is. The player is second either way, while the rivals trade
// places.
void TestLeaderboards::serverRanksInBothSortOrders()
{
    // Two other players first, straight to the service.
    for (const auto &[device, value] : {std::pair{QStringLiteral("lb-rival-a"), 50.0}, std::pair{QStringLiteral("lb-rival-b"), 10.0}}) {
        ServiceClient rival(m_service->endpoint(TestGame::id));
        QVERIFY(rival.login(device));
        // This score is sent without a sort order and so uses the service's default, highest
        // first; the one for the low board has to name its order.
        rival.call({{QStringLiteral("action"), QStringLiteral("submit_score")}, {QStringLiteral("key"), QStringLiteral("high")}, {QStringLiteral("value"), value}});
        rival.call({{QStringLiteral("action"), QStringLiteral("submit_score")}, {QStringLiteral("key"), QStringLiteral("low")},
                    {QStringLiteral("value"), value}, {QStringLiteral("sort_order"), QStringLiteral("lowest_is_best")}});
    }
    GameNetworkFixture fixture(QStringLiteral("lb-ranks"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync")).toBool(), answerTimeoutMs);
    value(network.get(), QStringLiteral("reportScore(30, 'high'); reportScore(30, 'low', undefined, 'lowest_is_best')"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    // Positions count from 0 on the service, from 1 for the game; both boards put the player second.
    QCOMPARE(value(network.get(), QStringLiteral("userScores.high.pos")).toInt(), 1);
    QCOMPARE(value(network.get(), QStringLiteral("userPositionForLeaderboard('high')")).toInt(), 2);
    QCOMPARE(value(network.get(), QStringLiteral("userPositionForLeaderboard('low')")).toInt(), 2);
    QCOMPARE(value(network.get(), QStringLiteral("approvals")).toStringList(),
             (QStringList{QStringLiteral("high=30@2"), QStringLiteral("low=30@2")}));
    // A board without a record gives -1 for both position and player count, which cannot be
    // mistaken for a real value.
    QCOMPARE(value(network.get(), QStringLiteral("userPositionForLeaderboard('none')")).toInt(), -1);
    QCOMPARE(value(network.get(), QStringLiteral("userTotalPlayersForLeaderboard('none')")).toInt(), -1);

    // After a restart the player's records come from the service with the players counted.
    network.reset();
    fixture.restartEngine();
    network = startNetwork(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync")).toBool(), answerTimeoutMs);
    QCOMPARE(value(network.get(), QStringLiteral("userTotalPlayersForLeaderboard('high')")).toInt(), 3);
    QCOMPARE(value(network.get(), QStringLiteral("userHighscoreForLeaderboard('low')")).toInt(), 30);
    // A day's list holds today's scores, of all three.
    value(network.get(), QStringLiteral("getLeaderboardScores('high', 24, false)"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    QCOMPARE(value(network.get(), QStringLiteral("getPagingRecord('high', false, 24).totalCount")).toInt(), 3);
    // The paging record holds the position as the service counts it, from 0, so second place reads
    // 1.
    QCOMPARE(value(network.get(), QStringLiteral("getPagingRecord('high', false, 24).pos")).toInt(), 1);
}

// Five players score 100 to 104 and the player under test scores 1. That makes six entries with
// the player last, enough for three pages of two.
void TestLeaderboards::pagesGrowByOnePage()
{
    for (int p = 0; p < 5; ++p) {
        ServiceClient player(m_service->endpoint(TestGame::id));
        QVERIFY(player.login(QStringLiteral("lb-page-%1").arg(p)));
        player.call({{QStringLiteral("action"), QStringLiteral("submit_score")}, {QStringLiteral("key"), QStringLiteral("paged")}, {QStringLiteral("value"), 100 + p}});
    }
    GameNetworkFixture fixture(QStringLiteral("lb-pager"));
    std::unique_ptr<QObject> network = startNetwork(fixture, "defaultPerPageCount: 2");
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync")).toBool(), answerTimeoutMs);
    value(network.get(), QStringLiteral("reportScore(1, 'paged')"));
    // The list is requested right after the score is reported. The total of 6 and the position 5
    // show that the score was counted before the list was read.
    value(network.get(), QStringLiteral("getLeaderboardScores('paged', 0, false)"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    QVariantMap page = value(network.get(), QStringLiteral("getPagingRecord('paged', false, 0)")).toMap();
    QCOMPARE(page.value(QStringLiteral("perPage")).toInt(), 2);
    QCOMPARE(page.value(QStringLiteral("totalCount")).toInt(), 6);
    QCOMPARE(page.value(QStringLiteral("showLoadMoreButton")).toBool(), true);
    QCOMPARE(page.value(QStringLiteral("pos")).toInt(), 5);

    // perPage is the length of the whole list and not an offset: each call adds one page of two,
    // so it goes from 2 to 4 to 6.
    value(network.get(), QStringLiteral("loadMore({action: 'get_scores', leaderboard: 'paged', friendsOnly: false, timeLimit: 0})"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    page = value(network.get(), QStringLiteral("getPagingRecord('paged', false, 0)")).toMap();
    QCOMPARE(page.value(QStringLiteral("perPage")).toInt(), 4);
    value(network.get(), QStringLiteral("loadMore({action: 'get_scores', leaderboard: 'paged', friendsOnly: false, timeLimit: 0})"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    page = value(network.get(), QStringLiteral("getPagingRecord('paged', false, 0)")).toMap();
    QCOMPARE(page.value(QStringLiteral("perPage")).toInt(), 6);
    // With six entries loaded out of six there is nothing left to fetch, so the button goes away.
    QCOMPARE(page.value(QStringLiteral("showLoadMoreButton")).toBool(), false);
}

// A score reported offline is the player's best until its own answer: the scores that come with the next login
// do not replace it.
void TestLeaderboards::offlineHighscoreSurvivesAuthentication()
{
    // Taken while the service is up, so that it can be started again on the same port later.
    const quint16 port = m_service->port();
    GameNetworkFixture fixture(QStringLiteral("lb-offline"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync")).toBool(), answerTimeoutMs);
    // The service learns a score of 10 first, so it has an older and lower value to offer at the
    // next login.
    value(network.get(), QStringLiteral("reportScore(10, 'throws')"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    m_service->stop();
    value(network.get(), QStringLiteral("reportScore(25, 'throws')"));
    // Waits until sending has failed, so the 25 is waiting offline when the object is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("connectionError && !waitingForResponse")).toBool(), answerTimeoutMs);
    network.reset();

    // The same ServiceProcess object is started again and so keeps its data directory.
    QVERIFY(m_service->start(port));
    fixture.restartEngine();
    network = startNetwork(fixture);
    // Read right after creation, without waiting for a login: the 25 has to come from what was
    // saved locally.
    QCOMPARE(value(network.get(), QStringLiteral("userHighscoreForLeaderboard('throws')")).toInt(), 25);
    // An empty offline queue means that the saved report has been sent; the next wait covers its
    // answer.
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync && offlineSendingQueue().length === 0")).toBool(), answerTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    QCOMPARE(value(network.get(), QStringLiteral("userHighscoreForLeaderboard('throws')")).toInt(), 25);
    // The recorder is new with the new object, so it holds only the approval of the late score, in
    // first place because nobody else has played this board.
    QCOMPARE(value(network.get(), QStringLiteral("approvals")).toStringList(), QStringList{QStringLiteral("throws=25@1")});
}

void TestLeaderboards::achievementsCountUnlockAndAreApproved()
{
    GameNetworkFixture fixture(QStringLiteral("lb-achiever"));
    // The key is declared twice on purpose, with targets 5 and 99, and the lookups have to use the
    // first. The AchievementView is a child of the network object and takes it as its
    // gameNetworkItem through parent.
    const QByteArray declared = "achievements: [ Achievement { key: \"opens\"; target: 5; name: \"Opener\" },"
                                " Achievement { key: \"opens\"; target: 99; name: \"Shadowed\" } ]\n"
                                "AchievementView { id: registrar; gameNetworkItem: parent }\n"
                                "achievementView: registrar";
    std::unique_ptr<QObject> network = startNetwork(fixture, declared);
    QVERIFY(network);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), QStringLiteral("userInitiallyInSync")).toBool(), answerTimeoutMs);
    // The view registered the first declaration of the key with the service.
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()) && value(network.get(), QStringLiteral("userAchievements.length === 1")).toBool(), answerTimeoutMs);
    QCOMPARE(value(network.get(), QStringLiteral("userAchievements[0].achievement.target")).toInt(), 5);

    // Four increments stay one short of the target of 5, so nothing may unlock yet. The fifth one
    // unlocks at once, before the service has answered.
    for (int i = 0; i < 4; ++i)
        value(network.get(), QStringLiteral("incrementAchievement('opens')"));
    QCOMPARE(value(network.get(), QStringLiteral("unlocked.length")).toInt(), 0);
    value(network.get(), QStringLiteral("incrementAchievement('opens')"));
    QCOMPARE(value(network.get(), QStringLiteral("unlocked")).toStringList(), QStringList{QStringLiteral("opens")});
    QCOMPARE(value(network.get(), QStringLiteral("getAchievementFromKey('opens').unlocked")).toBool(), true);
    // The expected message has to be announced before the call that prints it. QtTest also fails
    // the test if it never appears, so this checks that the sixth increment is recognised as
    // superfluous.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("already awarded achievement")));
    value(network.get(), QStringLiteral("incrementAchievement('opens')"));
    QTRY_VERIFY_WITH_TIMEOUT(idle(network.get()), answerTimeoutMs);
    QCOMPARE(value(network.get(), QStringLiteral("approvedUnlocks")).toStringList(), QStringList{QStringLiteral("opens")});
    // The sixth increment is not counted, so the counter stays at 5 and there is one approval.
    QCOMPARE(value(network.get(), QStringLiteral("userAchievements[0].counter")).toInt(), 5);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was not found in the achievements property")));
    value(network.get(), QStringLiteral("incrementAchievement('unknown')"));

    // The service counted five, once each.
    ServiceClient client(m_service->endpoint(TestGame::id));
    // The client logs in with the device name given to the fixture and therefore reaches the same
    // player.
    QVERIFY(client.login(QStringLiteral("lb-achiever")));
    const QJsonArray progress = client.call({{QStringLiteral("action"), QStringLiteral("get_achievement_progress")}})
                                    .answer.value(QStringLiteral("data")).toArray();
    // One record is expected although the key was declared twice, and its counter has to match the
    // local one.
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).toObject().value(QStringLiteral("counter")).toInt(), 5);
    QVERIFY(!progress.at(0).toObject().value(QStringLiteral("awarded_at")).isNull());
}

// The class with Q_OBJECT is declared in this source file, so its moc output is included below.
QTEST_MAIN(TestLeaderboards)
#include "tst_leaderboards.moc"
