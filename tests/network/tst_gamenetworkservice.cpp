/*
 * Starts a real service process on a temporary data directory and checks its answers over HTTP. A
 * test builds a JSON object with request(), sends it through ServiceClient and reads the answer
 * with dataOf() or errorCode(). The process started in initTestCase() is shared and its stored
 * data lives on from test to test, so tests keep apart through different keys and through device
 * ids that loggedIn() makes unique. Package downloads and the parallel test need raw bytes or
 * overlapping requests, so they encrypt and send their own. The address can change when the
 * service restarts, so ask m_service for its endpoint at the time of use.
 */
#include "PostgresServer.h"
#include "ServiceProcess.h"

#include "network/PayloadCipher.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The service's protocol, answer shapes and guarantees, on SQLite by default and on a PostgreSQL server started
// here when KELVO_TEST_DATABASE=postgresql (two service processes then share it).
class TestGameNetworkService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest finds the private slots by reflection: this one runs before the tests,
    // cleanupTestCase() after them, and the tests run in the order they are declared.
    void initTestCase();
    void cleanupTestCase();

    void loginGivesTokenAndKeepsPlayerPerDevice();
    // The _data suffix ties this slot to refusedRequests(), which QtTest runs once for each row it
    // adds. Renaming one of the two means renaming the other.
    void refusedRequests_data();
    void refusedRequests();
    void badBodiesGetPlainJson_data();
    void badBodiesGetPlainJson();
    void scoresRankAndPageInBothSortOrders();
    void relativeScoresAddUp();
    void userScoresAndHistory();
    void achievementsCountAndAwardOnce();
    void storedValuesDetectConflicts();
    void perGameValuesNeedNoToken();
    void challengeRunsToCompletion();
    void levelsBelongToTheirAuthor();
    void packagesAreServedByKeyOnly();
    void parallelClientsLoseAndDuplicateNothing();
    void restartLosesNothing();

private:
    // Empty for SQLite, where the data directory alone tells the service where to work.
    QStringList databaseArguments() const;
    // Gives null when the process does not start, so callers must check the result before using
    // it.
    std::unique_ptr<ServiceProcess> startService(const QString &dataDirectory);
    // Appends a running number to deviceId, so the same name gives a new player on each call. A
    // test that needs the same player twice has to log in itself with a fixed id.
    ServiceClient loggedIn(const QString &deviceId);

    // Declared before the two servers because members are destroyed in reverse order: the service
    // goes first, then the database server, and the directory is deleted last.
    QTemporaryDir m_data;
    // Null means the run uses SQLite; databaseArguments() decides by this pointer.
    std::unique_ptr<PostgresServer> m_postgres;
    std::unique_ptr<ServiceProcess> m_service;
    // Number of loggedIn() calls so far, used as the suffix of the device id.
    int m_devices = 0;
};

namespace {

// A missing "data", or one that is not an object, comes back as an empty object. Actions that
// answer with an array or a plain bool, such as get_achievement_progress and delete_level, must
// therefore be read from reply.answer directly.
QJsonObject dataOf(const ServiceReply &reply)
{
    return reply.answer.value(QStringLiteral("data")).toObject();
}

// Gives 0 when the answer has no code, so comparing with a non-zero code also fails on a request
// that unexpectedly succeeded.
int errorCode(const ServiceReply &reply)
{
    return dataOf(reply).value(QStringLiteral("code")).toInt();
}

// Takes the fields by value, so the caller's object stays as it was. The action is inserted last
// and replaces an "action" already among the fields.
QJsonObject request(const QString &action, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("action"), action);
    return fields;
}

} // namespace

// Read at each process start, so m_postgres has to be running before startService() is called. The
// second process of the parallel test gets the same URL and thus the same database.
QStringList TestGameNetworkService::databaseArguments() const
{
    if (!m_postgres)
        return {};
    return {QStringLiteral("--database"), m_postgres->serviceUrl()};
}

// A failed check or a skip in here keeps QtTest from running the test functions, so they can rely
// on m_service being set.
void TestGameNetworkService::initTestCase()
{
    QVERIFY(m_data.isValid());
    if (qEnvironmentVariable("KELVO_TEST_DATABASE") == QLatin1String("postgresql")) {
        // Skips instead of failing, so a machine without PostgreSQL does not report the service as
        // broken.
        if (PostgresServer::binaryDirectory().isEmpty())
            QSKIP("PostgreSQL is not installed (Debian: apt-get install postgresql): the PostgreSQL run is skipped");
        m_postgres = std::make_unique<PostgresServer>();
        QString error;
        QVERIFY2(m_postgres->start(&error), qPrintable(error));
    }
    // Comes after the database start because the URL of that server goes into the service's
    // arguments.
    m_service = startService(m_data.path());
    QVERIFY(m_service);
}

// Also has to cope with a setup that ended early, when m_service is still null.
void TestGameNetworkService::cleanupTestCase()
{
    if (m_service) {
        // The process is stopped before its output is read, so messages written while shutting
        // down are included.
        m_service->stop();
        const QString errors = m_service->errorOutput();
        if (!errors.isEmpty())
            qInfo().noquote() << "service log:" << errors;
    }
    // The service is released before the database server it is connected to.
    m_service.reset();
    m_postgres.reset();
}

// Reads databaseArguments() afresh and hands ownership to the caller. m_service and the second
// process of the parallel test are both created here.
std::unique_ptr<ServiceProcess> TestGameNetworkService::startService(const QString &dataDirectory)
{
    auto service = std::make_unique<ServiceProcess>(dataDirectory, databaseArguments());
    // The process's own output is logged at this point because the object, and the output with it,
    // is gone once null is returned.
    if (!service->start()) {
        qWarning().noquote() << "the service did not start:" << service->errorOutput();
        return nullptr;
    }
    return service;
}

// A failed login is only logged and the client is returned anyway; the calling test then fails at
// its own checks, with this warning as the explanation.
ServiceClient TestGameNetworkService::loggedIn(const QString &deviceId)
{
    ServiceClient client(m_service->endpoint(TestGame::id));
    // The counter goes up before use. In a full run the eight rows of refusedRequests() take 1 to
    // 8, so "ann" in the next scores test is sent as "ann9".
    if (!client.login(deviceId + QString::number(++m_devices)))
        qWarning() << "login failed for" << deviceId;
    return client;
}

// Uses fixed device ids instead of loggedIn(), because the same id has to log in twice to show
// that the player is kept while the token is new.
void TestGameNetworkService::loginGivesTokenAndKeepsPlayerPerDevice()
{
    ServiceClient first(m_service->endpoint(TestGame::id));
    QVERIFY(first.login(QStringLiteral("device-a")));
    QCOMPARE(first.token().size(), 64);
    QVERIFY(first.userId() > 0);

    ServiceClient again(m_service->endpoint(TestGame::id));
    QVERIFY(again.login(QStringLiteral("device-a")));
    QCOMPARE(again.userId(), first.userId());
    QVERIFY(again.token() != first.token());

    // A different device id must lead to a different player; without this check a service that
    // gave everyone the same player would pass.
    ServiceClient other(m_service->endpoint(TestGame::id));
    QVERIFY(other.login(QStringLiteral("device-b")));
    QVERIFY(other.userId() != first.userId());

    // Both tokens of the device stay valid, each with its own timestamps.
    QCOMPARE(first.call(request(QStringLiteral("get_friend_count"))).answer.value(QStringLiteral("status")).toString(),
             QStringLiteral("success"));
    QCOMPARE(again.call(request(QStringLiteral("get_friend_count"))).answer.value(QStringLiteral("status")).toString(),
             QStringLiteral("success"));

    // The name is sent as "screen_name" but comes back as "name".
    const ServiceReply renamed = first.call(request(QStringLiteral("update_user"), {{QStringLiteral("screen_name"), QStringLiteral("Ann")}}));
    QCOMPARE(dataOf(renamed).value(QStringLiteral("name")).toString(), QStringLiteral("Ann"));
    QCOMPARE(qint64(dataOf(renamed).value(QStringLiteral("id")).toDouble()), first.userId());
}

// Each row names one change to an otherwise valid request as "field:value", together with the
// error code expected for it. The part after the colon is either a literal value or a word such as
// "repeat" that refusedRequests() turns into one.
void TestGameNetworkService::refusedRequests_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("code");
    // Nothing after the colon means the token is removed, which has a different code (100) from a
    // token the service does not know (12).
    QTest::newRow("no token") << "token:" << 100;
    QTest::newRow("unknown token") << "token:0000" << 12;
    QTest::newRow("timestamp repeated") << "timestamp:repeat" << 15;
    QTest::newRow("timestamp lower") << "timestamp:lower" << 15;
    QTest::newRow("timestamp missing") << "timestamp:none" << 101;
    QTest::newRow("request too old") << "requestTimeStamp:old" << 14;
    // Only the action is swapped, so submit_score arrives without its key and value. It shares
    // code 101 with the missing timestamp.
    QTest::newRow("parameter missing") << "action:submit_score" << 101;
    QTest::newRow("unknown action") << "action:fly" << 1;
}

// Builds a request that would be accepted, spoils one field as the row says, and sends it with
// post(), which leaves the fields as given. call() would put in the client's own token and
// timestamp and so undo the change.
void TestGameNetworkService::refusedRequests()
{
    QFETCH(QString, change);
    QFETCH(int, code);
    ServiceClient client = loggedIn(QStringLiteral("refused"));
    // Fixes the number used by the accepted call below, so the rows have known values to compare
    // with: 6 is fresh, 5 is a repeat and 2 is lower.
    client.setTimestamp(5);
    QCOMPARE(client.call(request(QStringLiteral("get_friend_count"))).answer.value(QStringLiteral("status")).toString(),
             QStringLiteral("success"));

    QJsonObject bad = request(QStringLiteral("get_friend_count"),
                              {{QStringLiteral("token"), client.token()}, {QStringLiteral("timestamp"), 6},
                               {QStringLiteral("requestTimeStamp"), double(QDateTime::currentMSecsSinceEpoch())}});
    // Splits at the first colon: "timestamp:repeat" gives "timestamp" and "repeat", while "token:"
    // gives "token" and an empty value.
    const QString field = change.section(QLatin1Char(':'), 0, 0);
    const QString value = change.section(QLatin1Char(':'), 1);
    // The token rows are tested first because their values are literal; further down, "0000" would
    // end in the last branch and be sent as an action. From there on the value alone selects the
    // change. "old" moves the request time back by 2 * 3600 * 1000 = 7,200,000 ms, two hours.
    if (field == QLatin1String("token") && value.isEmpty())
        bad.remove(QStringLiteral("token"));
    else if (field == QLatin1String("token"))
        bad.insert(QStringLiteral("token"), value);
    else if (value == QLatin1String("repeat"))
        bad.insert(QStringLiteral("timestamp"), 5);
    else if (value == QLatin1String("lower"))
        bad.insert(QStringLiteral("timestamp"), 2);
    else if (value == QLatin1String("none"))
        bad.remove(QStringLiteral("timestamp"));
    else if (value == QLatin1String("old"))
        bad.insert(QStringLiteral("requestTimeStamp"), double(QDateTime::currentMSecsSinceEpoch() - 2 * 3600 * 1000));
    else
        bad.insert(QStringLiteral("action"), value);

    const ServiceReply reply = client.post(bad);
    // A request that could be decrypted but is refused still has HTTP status 200; the refusal is
    // in the body. badBodiesGetPlainJson() covers the cases with an HTTP error status.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.answer.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
    QCOMPARE(errorCode(reply), code);
    QVERIFY(!dataOf(reply).value(QStringLiteral("message")).toString().isEmpty());
}

// Rows vary the game id in the URL and the secret separately, so each fails for one reason: id 7
// with a wrong secret, then id 8 with the right one.
void TestGameNetworkService::badBodiesGetPlainJson_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::newRow("wrong secret") << "7" << "not-the-secret" << 400 << 10;
    QTest::newRow("unknown game") << "8" << TestGame::secret() << 404 << 5;
}

void TestGameNetworkService::badBodiesGetPlainJson()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, secret);
    QFETCH(int, status);
    QFETCH(int, code);
    // The address is put together by hand because endpoint(TestGame::id) could not name a game
    // that does not exist.
    ServiceClient client(QStringLiteral("http://127.0.0.1:%1/api/%2").arg(m_service->port()).arg(endpoint), secret);
    const ServiceReply reply = client.post(request(QStringLiteral("login"), {{QStringLiteral("device_id"), QStringLiteral("x")}}));
    QCOMPARE(reply.status, status);
    // Parsed from the raw body and not from reply.answer, since the point is that this error
    // arrives as readable JSON without decryption.
    QCOMPARE(QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data")).toObject().value(QStringLiteral("code")).toInt(), code);
}

// Puts the same three values on two boards with opposite orders, then checks positions, paging,
// the friends filter and a player without a score. Positions count from 0.
void TestGameNetworkService::scoresRankAndPageInBothSortOrders()
{
    ServiceClient ann = loggedIn(QStringLiteral("ann"));
    ServiceClient bob = loggedIn(QStringLiteral("bob"));
    ServiceClient cid = loggedIn(QStringLiteral("cid"));
    const auto submit = [](ServiceClient &client, const QString &board, double value, const char *order) {
        return client.call(request(QStringLiteral("submit_score"), {{QStringLiteral("key"), board},
                                                                    {QStringLiteral("value"), value},
                                                                    {QStringLiteral("sort_order"), QLatin1String(order)}}));
    };

    // Highest is best: ann 30, bob 50, cid 10 -> bob 0, ann 1, cid 2.
    ServiceReply first = submit(ann, QStringLiteral("high"), 30, "highest_is_best");
    // Ann is alone on the board, so she is at 0. With no earlier position to compare with,
    // pos_change is -1, not 0.
    QCOMPARE(dataOf(first).value(QStringLiteral("pos")).toInt(), 0);
    QCOMPARE(dataOf(first).value(QStringLiteral("pos_change")).toInt(), -1);
    QCOMPARE(dataOf(first).value(QStringLiteral("changed")).toBool(), true);
    submit(bob, QStringLiteral("high"), 50, "highest_is_best");
    submit(cid, QStringLiteral("high"), 10, "highest_is_best");
    // 20 is below Ann's 30, so the answer repeats the kept 30 with changed false. Her position is
    // 1 because Bob's 50 came in between.
    const ServiceReply worse = submit(ann, QStringLiteral("high"), 20, "highest_is_best");
    QCOMPARE(dataOf(worse).value(QStringLiteral("value")).toDouble(), 30.0);
    QCOMPARE(dataOf(worse).value(QStringLiteral("changed")).toBool(), false);
    QCOMPARE(dataOf(worse).value(QStringLiteral("pos")).toInt(), 1);
    // 60 passes Bob's 50, so Ann moves from 1 to 0. A move up counts as positive, giving
    // pos_change 1, and value_change is 60 - 30 = 30.
    const ServiceReply better = submit(ann, QStringLiteral("high"), 60, "highest_is_best");
    QCOMPARE(dataOf(better).value(QStringLiteral("pos")).toInt(), 0);
    QCOMPARE(dataOf(better).value(QStringLiteral("pos_change")).toInt(), 1);
    QCOMPARE(dataOf(better).value(QStringLiteral("value_change")).toDouble(), 30.0);

    // Lowest is best: the same values rank the other way.
    submit(ann, QStringLiteral("low"), 30, "lowest_is_best");
    submit(bob, QStringLiteral("low"), 50, "lowest_is_best");
    submit(cid, QStringLiteral("low"), 10, "lowest_is_best");
    // The request does not name a sort order, so the rows must follow the one given when the
    // scores were submitted: 10, 30, 50. With two rows per page, page 1 holds 10 and 30.
    const ServiceReply page = cid.call(request(QStringLiteral("get_scores"), {{QStringLiteral("key"), QStringLiteral("low")},
                                                                             {QStringLiteral("page"), 1}, {QStringLiteral("per_page"), 2}}));
    const QJsonObject list = dataOf(page);
    // Counts the whole board, not the two rows on this page.
    QCOMPARE(list.value(QStringLiteral("total_count")).toInt(), 3);
    QCOMPARE(list.value(QStringLiteral("per_page")).toInt(), 2);
    const QJsonArray rows = list.value(QStringLiteral("scores")).toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("value")).toDouble(), 10.0);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("pos")).toInt(), 0);
    QCOMPARE(qint64(rows.at(0).toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toDouble()), cid.userId());
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("value")).toDouble(), 30.0);
    // The "pos" beside the list belongs to the asking player, here Cid with the best value, while
    // the "pos" inside a row belongs to that row.
    QCOMPARE(list.value(QStringLiteral("pos")).toInt(), 0);

    // Page 2 starts at position (2 - 1) * 2 = 2, so it holds the one remaining row, Bob's 50. Row
    // positions go on across pages and do not restart at 0.
    const ServiceReply second = bob.call(request(QStringLiteral("get_scores"), {{QStringLiteral("key"), QStringLiteral("low")},
                                                                               {QStringLiteral("page"), 2}, {QStringLiteral("per_page"), 2}}));
    const QJsonArray rest = dataOf(second).value(QStringLiteral("scores")).toArray();
    QCOMPARE(rest.size(), 1);
    QCOMPARE(rest.at(0).toObject().value(QStringLiteral("pos")).toInt(), 2);
    QCOMPARE(dataOf(second).value(QStringLiteral("pos")).toInt(), 2);

    // Friends only: without friends the player sees their own row; a day's list holds today's scores.
    const ServiceReply friends = bob.call(request(QStringLiteral("get_scores"), {{QStringLiteral("key"), QStringLiteral("high")},
                                                                                {QStringLiteral("friends_only"), true},
                                                                                {QStringLiteral("time_limit"), 24}}));
    QCOMPARE(dataOf(friends).value(QStringLiteral("total_count")).toInt(), 1);
    QCOMPARE(dataOf(friends).value(QStringLiteral("scores")).toArray().at(0).toObject().value(QStringLiteral("value")).toDouble(), 50.0);
    // This player never submitted a score, which the list reports as position -1.
    const ServiceReply stranger = loggedIn(QStringLiteral("dan")).call(request(QStringLiteral("get_scores"), {{QStringLiteral("key"), QStringLiteral("high")}}));
    QCOMPARE(dataOf(stranger).value(QStringLiteral("pos")).toInt(), -1);
}

// Unlike submit_score, add_score changes the stored value by the amount, even downwards: 5, 5 and
// -3 give 5, 10 and 7.
void TestGameNetworkService::relativeScoresAddUp()
{
    ServiceClient client = loggedIn(QStringLiteral("relative"));
    // The expected total, kept here in step with the service so that each answer is checked and
    // not just the last.
    double value = 0;
    for (int amount : {5, 5, -3}) {
        const ServiceReply reply = client.call(request(QStringLiteral("add_score"), {{QStringLiteral("key"), QStringLiteral("coins")},
                                                                                    {QStringLiteral("value"), amount}}));
        value += amount;
        QCOMPARE(dataOf(reply).value(QStringLiteral("value")).toDouble(), value);
        QCOMPARE(dataOf(reply).value(QStringLiteral("value_change")).toDouble(), double(amount));
    }
}

// Shows the difference between the current score, which keeps the best value, and the history,
// which keeps each submission.
void TestGameNetworkService::userScoresAndHistory()
{
    ServiceClient client = loggedIn(QStringLiteral("history"));
    // No sort order is sent, and the checks below expect 9 to be kept from 3, 9 and 4, so the
    // highest value counts as best by default.
    for (double value : {3.0, 9.0, 4.0})
        client.call(request(QStringLiteral("submit_score"), {{QStringLiteral("key"), QStringLiteral("own")}, {QStringLiteral("value"), value}}));
    client.call(request(QStringLiteral("submit_score"), {{QStringLiteral("key"), QStringLiteral("other")}, {QStringLiteral("value"), 1}}));

    const QJsonObject all = dataOf(client.call(request(QStringLiteral("get_user_scores"))));
    // QJsonObject lists its keys in sorted order, so "other" comes before "own" although it was
    // submitted later.
    QCOMPARE(all.keys(), (QStringList{QStringLiteral("other"), QStringLiteral("own")}));
    const QJsonObject own = all.value(QStringLiteral("own")).toObject();
    QCOMPARE(own.value(QStringLiteral("value")).toDouble(), 9.0);
    QCOMPARE(own.value(QStringLiteral("pos")).toInt(), 0);
    // Three submissions by one player still make one score on the board.
    QCOMPARE(own.value(QStringLiteral("total_scores")).toInt(), 1);
    QVERIFY(!own.value(QStringLiteral("updated_at")).toString().isEmpty());
    const QJsonObject some = dataOf(client.call(request(QStringLiteral("get_user_scores"), {{QStringLiteral("keys"), QJsonArray{QStringLiteral("other")}}})));
    QCOMPARE(some.keys(), QStringList{QStringLiteral("other")});

    const QJsonObject history = dataOf(client.call(request(QStringLiteral("get_score_history"), {{QStringLiteral("key"), QStringLiteral("own")},
                                                                                                 {QStringLiteral("per_page"), 2}})));
    // All three submissions count, including the 4 that did not beat the 9.
    QCOMPARE(history.value(QStringLiteral("total_count")).toInt(), 3);
    const QJsonArray newest = history.value(QStringLiteral("scores")).toArray();
    QCOMPARE(newest.size(), 2);
    // The newest entry comes first, so the last submitted 4 leads the page and not the best value.
    QCOMPARE(newest.at(0).toObject().value(QStringLiteral("value")).toDouble(), 4.0);
}

// Follows one achievement with target 5 through progress, award and further progress, then lists
// it beside one that was not started.
void TestGameNetworkService::achievementsCountAndAwardOnce()
{
    ServiceClient client = loggedIn(QStringLiteral("achiever"));
    const ServiceReply saved = client.call(request(QStringLiteral("save_achievement"), {{QStringLiteral("key"), QStringLiteral("opens")},
                                                                                       {QStringLiteral("target"), 5},
                                                                                       {QStringLiteral("points"), 10},
                                                                                       {QStringLiteral("name"), QStringLiteral("Opener")}}));
    QCOMPARE(dataOf(saved).value(QStringLiteral("target")).toInt(), 5);
    // Only the key is sent here. The "untouched" achievement below is saved with just a key and a
    // target, so the target is what is missing.
    QCOMPARE(errorCode(client.call(request(QStringLiteral("save_achievement"), {{QStringLiteral("key"), QStringLiteral("x")}}))), 101);

    const auto add = [&client](int amount) {
        return dataOf(client.call(request(QStringLiteral("add_achievement_progress"), {{QStringLiteral("key"), QStringLiteral("opens")},
                                                                                      {QStringLiteral("amount"), amount}})));
    };
    // 0 + 3 stays under the target of 5, so there is no award yet. awarded_at must be present as
    // an explicit null: isNull() is false for a missing field.
    QJsonObject step = add(3);
    QCOMPARE(step.value(QStringLiteral("counter")).toInt(), 3);
    QVERIFY(step.value(QStringLiteral("awarded_at")).isNull());
    QCOMPARE(step.value(QStringLiteral("just_awarded")).toBool(), false);
    QCOMPARE(step.value(QStringLiteral("achievement")).toObject().value(QStringLiteral("key")).toString(), QStringLiteral("opens"));
    // 3 + 10 would be 13, but the counter stops at the target, 5. This is the one step that
    // reports just_awarded.
    step = add(10);
    QCOMPARE(step.value(QStringLiteral("counter")).toInt(), 5);
    QCOMPARE(step.value(QStringLiteral("just_awarded")).toBool(), true);
    QVERIFY(step.value(QStringLiteral("awarded_at")).toString().endsWith(QLatin1Char('Z')));
    // Progress after the award changes nothing, and just_awarded must be false again so that a
    // client does not announce the award twice.
    step = add(1);
    QCOMPARE(step.value(QStringLiteral("counter")).toInt(), 5);
    QCOMPARE(step.value(QStringLiteral("just_awarded")).toBool(), false);

    QCOMPARE(errorCode(client.call(request(QStringLiteral("add_achievement_progress"), {{QStringLiteral("key"), QStringLiteral("nope")}}))), 140);

    // Every achievement of the game appears, with the player's progress or none.
    client.call(request(QStringLiteral("save_achievement"), {{QStringLiteral("key"), QStringLiteral("untouched")}, {QStringLiteral("target"), 2}}));
    // The data of this action is an array, for which dataOf() would give an empty object.
    const QJsonArray progress = client.call(request(QStringLiteral("get_achievement_progress"))).answer.value(QStringLiteral("data")).toArray();
    // Looked up by key because the order of the records is not part of what is checked, and other
    // achievements of the game may be listed too.
    QHash<QString, QJsonObject> byKey;
    for (const QJsonValue &record : progress)
        byKey.insert(record.toObject().value(QStringLiteral("achievement")).toObject().value(QStringLiteral("key")).toString(), record.toObject());
    QCOMPARE(byKey.value(QStringLiteral("opens")).value(QStringLiteral("counter")).toInt(), 5);
    QCOMPARE(byKey.value(QStringLiteral("untouched")).value(QStringLiteral("counter")).toInt(), 0);
    // Also proves that the record exists: for a key not in the hash, value() gives an empty object
    // whose counter reads 0 as well, but whose awarded_at is undefined and not null.
    QVERIFY(byKey.value(QStringLiteral("untouched")).value(QStringLiteral("awarded_at")).isNull());
}

// A write carries the updated_at the client last saw. The service accepts it if that still matches
// the stored time and otherwise answers with a conflict, leaving the value alone.
void TestGameNetworkService::storedValuesDetectConflicts()
{
    ServiceClient phone = loggedIn(QStringLiteral("phone"));
    // Not logged in until the last check, where it becomes a different player under its own device
    // id.
    ServiceClient tablet(m_service->endpoint(TestGame::id));
    // The same player on a second device: log in with the phone's device again.
    const auto set = [](ServiceClient &client, const QString &value, const QJsonValue &basedOn) {
        // An undefined basedOn leaves client_updated_at out of the request altogether, which
        // stands for a client that has never seen a stored value.
        QJsonObject fields{{QStringLiteral("key"), QStringLiteral("db_coins")}, {QStringLiteral("value"), value}};
        if (!basedOn.isUndefined())
            fields.insert(QStringLiteral("client_updated_at"), basedOn);
        return dataOf(client.call(request(QStringLiteral("set_user_data"), fields)));
    };
    // Nothing is stored under this key yet, so a write without a base time is accepted.
    const QJsonObject created = set(phone, QStringLiteral("10"), QJsonValue::Undefined);
    QCOMPARE(created.value(QStringLiteral("conflict")).toBool(), false);
    QCOMPARE(created.value(QStringLiteral("value")).toString(), QStringLiteral("10"));
    // The text is sent back exactly as received in the next write; it is parsed only to check that
    // it is an ISO time with milliseconds.
    const QString firstTime = created.value(QStringLiteral("updated_at")).toString();
    QVERIFY(QDateTime::fromString(firstTime, Qt::ISODateWithMs).isValid());

    const QJsonObject updated = set(phone, QStringLiteral("11"), firstTime);
    QCOMPARE(updated.value(QStringLiteral("conflict")).toBool(), false);
    // An accepted write has to change the time, even right after the previous one. With an equal
    // time the stale write below would look up to date and overwrite 11.
    QVERIFY(updated.value(QStringLiteral("updated_at")).toString() != firstTime);

    // A write based on the old time (another device that has not seen 11) is refused and told what is stored.
    const QJsonObject stale = set(phone, QStringLiteral("20"), firstTime);
    // The answer holds both sides, the stored 11 and the refused 20 with its base time, so the
    // client can settle the conflict without another request.
    QCOMPARE(stale.value(QStringLiteral("conflict")).toBool(), true);
    QCOMPARE(stale.value(QStringLiteral("value")).toString(), QStringLiteral("11"));
    QCOMPARE(stale.value(QStringLiteral("client_value")).toString(), QStringLiteral("20"));
    QCOMPARE(stale.value(QStringLiteral("client_updated_at")).toString(), firstTime);
    // Leaving out the base time was fine for the first write, but with a value stored it is a
    // conflict too, so a new device cannot overwrite data it has not read.
    const QJsonObject unknown = set(phone, QStringLiteral("30"), QJsonValue::Undefined);
    QCOMPARE(unknown.value(QStringLiteral("conflict")).toBool(), true);

    const QJsonObject read = dataOf(phone.call(request(QStringLiteral("get_user_data"), {{QStringLiteral("keys"), QJsonArray{QStringLiteral("db_coins"), QStringLiteral("db_none")}}})));
    // A key without a stored value is left out of the answer and does not appear as null or empty.
    QCOMPARE(read.keys(), QStringList{QStringLiteral("db_coins")});
    // Still 11 with the time of the accepted write, so neither refused write (20 and 30) left a
    // trace.
    QCOMPARE(read.value(QStringLiteral("db_coins")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("11"));
    QCOMPARE(read.value(QStringLiteral("db_coins")).toObject().value(QStringLiteral("updated_at")).toString(),
             updated.value(QStringLiteral("updated_at")).toString());

    // Values are per player.
    QVERIFY(tablet.login(QStringLiteral("other-player-device")));
    QVERIFY(dataOf(tablet.call(request(QStringLiteral("get_user_data"), {{QStringLiteral("keys"), QJsonArray{QStringLiteral("db_coins")}}}))).isEmpty());
}

// set_data and get_data work on values shared by the whole game: one is written here without a
// login and then read by a logged-in player.
void TestGameNetworkService::perGameValuesNeedNoToken()
{
    ServiceClient anonymous(m_service->endpoint(TestGame::id));
    const QJsonObject written = dataOf(anonymous.call(request(QStringLiteral("set_data"), {{QStringLiteral("key"), QStringLiteral("balance_speed")},
                                                                                          {QStringLiteral("value"), QJsonObject{{QStringLiteral("v"), 2}}}})));
    QCOMPARE(written.value(QStringLiteral("conflict")).toBool(), false);
    // The value was sent as a JSON object but is stored and returned as its compact JSON text, so
    // a reader has to parse it again.
    QCOMPARE(written.value(QStringLiteral("value")).toString(), QStringLiteral("{\"v\":2}"));
    ServiceClient player = loggedIn(QStringLiteral("reader"));
    const QJsonObject read = dataOf(player.call(request(QStringLiteral("get_data"), {{QStringLiteral("keys"), QJsonArray{QStringLiteral("balance_speed")}}})));
    QCOMPARE(read.value(QStringLiteral("balance_speed")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("{\"v\":2}"));
}

// Walks one challenge through its states: created, pending once the challenger has a score,
// accepted by the other player, and completed with that player's score.
void TestGameNetworkService::challengeRunsToCompletion()
{
    ServiceClient challenger = loggedIn(QStringLiteral("challenger"));
    ServiceClient challenged = loggedIn(QStringLiteral("challenged"));
    const QJsonObject created = dataOf(challenger.call(request(QStringLiteral("create_challenge"), {{QStringLiteral("challenged_id"), double(challenged.userId())}})));
    const double id = created.value(QStringLiteral("id")).toDouble();
    QCOMPARE(created.value(QStringLiteral("state")).toString(), QStringLiteral("created"));
    // Accepting is refused with 130 while the challenge is still "created", because there is no
    // score to beat yet.
    QCOMPARE(errorCode(challenged.call(request(QStringLiteral("accept_challenge"), {{QStringLiteral("challenge_id"), id}}))), 130);

    // A score reaches a challenge only through challenge_ids; the same submission answers with the
    // updated challenges.
    const QJsonObject scored = dataOf(challenger.call(request(QStringLiteral("submit_score"), {{QStringLiteral("key"), QStringLiteral("duel")},
                                                                                             {QStringLiteral("value"), 12},
                                                                                             {QStringLiteral("challenge_ids"), QJsonArray{id}}})));
    QCOMPARE(scored.value(QStringLiteral("challenges")).toArray().at(0).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("pending"));
    // Seen from the other player's side: the pending challenge must show up with the 12 that was
    // just submitted.
    const QJsonArray open = dataOf(challenged.call(request(QStringLiteral("get_user_challenges"), {{QStringLiteral("filter"), QStringLiteral("as_challenged")},
                                                                                                 {QStringLiteral("state"), QStringLiteral("pending")}})))
                                .value(QStringLiteral("challenges")).toArray();
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.at(0).toObject().value(QStringLiteral("challenger_score")).toDouble(), 12.0);
    QCOMPARE(dataOf(challenged.call(request(QStringLiteral("accept_challenge"), {{QStringLiteral("challenge_id"), id}}))).value(QStringLiteral("state")).toString(),
             QStringLiteral("accepted"));
    const QJsonObject answered = dataOf(challenged.call(request(QStringLiteral("submit_score"), {{QStringLiteral("key"), QStringLiteral("duel")},
                                                                                               {QStringLiteral("value"), 15},
                                                                                               {QStringLiteral("challenge_ids"), QJsonArray{id}}})));
    // The second score finishes the challenge without a separate call to close it.
    const QJsonObject done = answered.value(QStringLiteral("challenges")).toArray().at(0).toObject();
    QCOMPARE(done.value(QStringLiteral("state")).toString(), QStringLiteral("completed"));
    QCOMPARE(done.value(QStringLiteral("challenged_score")).toDouble(), 15.0);
}

// Other players may play, download and rate a level but not change or delete it, and they do not
// see it among their own.
void TestGameNetworkService::levelsBelongToTheirAuthor()
{
    ServiceClient author = loggedIn(QStringLiteral("author"));
    ServiceClient player = loggedIn(QStringLiteral("player"));
    const QJsonObject saved = dataOf(author.call(request(QStringLiteral("save_level"), {{QStringLiteral("name"), QStringLiteral("Hill")},
                                                                                       {QStringLiteral("data"), QStringLiteral("{\"x\":1}")},
                                                                                       {QStringLiteral("fields"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("hard")}}}})));
    const double id = saved.value(QStringLiteral("id")).toDouble();
    QVERIFY(id > 0);
    QCOMPARE(saved.value(QStringLiteral("fields")).toObject().value(QStringLiteral("mode")).toString(), QStringLiteral("hard"));
    // Passing a level_id makes save_level an update of that level, which is refused with 130 for
    // anyone but the author.
    QCOMPARE(errorCode(player.call(request(QStringLiteral("save_level"), {{QStringLiteral("level_id"), id}, {QStringLiteral("name"), QStringLiteral("Mine")}}))), 130);
    QCOMPARE(errorCode(player.call(request(QStringLiteral("delete_level"), {{QStringLiteral("level_id"), id}}))), 130);

    // Each is called once so that the counters in the rating's answer have known values; the
    // single rating of 4 makes the average 4.0.
    player.call(request(QStringLiteral("play_level"), {{QStringLiteral("level_id"), id}}));
    player.call(request(QStringLiteral("download_level"), {{QStringLiteral("level_id"), id}}));
    const QJsonObject rated = dataOf(player.call(request(QStringLiteral("rate_level"), {{QStringLiteral("level_id"), id},
                                                                                       {QStringLiteral("quality"), 4},
                                                                                       {QStringLiteral("favored"), true}})));
    QCOMPARE(rated.value(QStringLiteral("times_played")).toInt(), 1);
    QCOMPARE(rated.value(QStringLiteral("times_downloaded")).toInt(), 1);
    QCOMPARE(rated.value(QStringLiteral("average_quality")).toDouble(), 4.0);
    QCOMPARE(rated.value(QStringLiteral("times_favored")).toInt(), 1);

    const QJsonObject own = dataOf(author.call(request(QStringLiteral("get_user_levels"))));
    QCOMPARE(own.value(QStringLiteral("total_count")).toInt(), 1);
    QVERIFY(dataOf(player.call(request(QStringLiteral("get_user_levels")))).value(QStringLiteral("levels")).toArray().isEmpty());
    const QJsonObject best = dataOf(author.call(request(QStringLiteral("get_user_best_levels"))));
    QCOMPARE(best.value(QStringLiteral("most_played")).toObject().value(QStringLiteral("id")).toDouble(), id);
    // The data is a plain true here, so it is read directly and not through dataOf().
    QCOMPARE(author.call(request(QStringLiteral("delete_level"), {{QStringLiteral("level_id"), id}})).answer.value(QStringLiteral("data")).toBool(), true);
    // After the deletion the level cannot be fetched; the code is the same 130 that a refused
    // change gives.
    QCOMPARE(errorCode(player.call(request(QStringLiteral("get_level"), {{QStringLiteral("level_id"), id}}))), 130);
}

void TestGameNetworkService::packagesAreServedByKeyOnly()
{
    // Packages are read from packages/<game id>/<key>.zip below the data directory the service was
    // started with. The file is added while the service is running.
    QDir(m_data.path()).mkpath(QStringLiteral("packages/7"));
    QFile package(m_data.filePath(QStringLiteral("packages/7/pack1.zip")));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write("PK-bytes");
    package.close();
    // Lies at the top of the data directory, just where packages/7/../../secret.zip points.
    // Because the file exists, the 400 expected for that key shows that the key itself is refused.
    QFile secret(m_data.filePath(QStringLiteral("secret.zip")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("not for players");
    secret.close();

    // Does its own GET because a package comes back as raw bytes and not as an encrypted JSON
    // answer. No token is sent. The request is encrypted, then percent-encoded so that it survives
    // as a query value.
    const auto fetch = [this](const QString &key) {
        const QJsonObject wire{{QStringLiteral("action"), QStringLiteral("get_package")}, {QStringLiteral("key"), key},
                               {QStringLiteral("requestTimeStamp"), double(QDateTime::currentMSecsSinceEpoch())}};
        const QString encrypted = PayloadCipher::encrypt(QJsonDocument(wire).toJson(QJsonDocument::Compact), TestGame::secret().toUtf8());
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(m_service->endpoint(TestGame::id) + QStringLiteral("?data=")
                                                                + QString::fromLatin1(QUrl::toPercentEncoding(encrypted)))));
        QEventLoop loop;
        // Ends the wait after 10 seconds. The reply then has no status attribute, which reads as
        // 0, so the comparison fails and the test does not hang.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QPair<int, QByteArray> result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return result;
    };
    QCOMPARE(fetch(QStringLiteral("pack1")), (QPair<int, QByteArray>{200, QByteArrayLiteral("PK-bytes")}));
    // 400 for a key that leads out of the package directory, against 404 below for a well-formed
    // key without a file.
    QCOMPARE(fetch(QStringLiteral("../../secret")).first, 400);
    QCOMPARE(fetch(QStringLiteral("missing")).first, 404);
}

// Many clients at once, spread over two service processes on one database: every score, increment and login
// lands exactly once, and of many writes based on the same stored time exactly one wins.
void TestGameNetworkService::parallelClientsLoseAndDuplicateNothing()
{
    constexpr int clients = 50;
    constexpr int scoresPerClient = 3;
    // Works on the same data directory and database as m_service, so both processes compete for
    // the same rows.
    std::unique_ptr<ServiceProcess> second = startService(m_data.path());
    QVERIFY(second);
    const QStringList endpoints{m_service->endpoint(TestGame::id), second->endpoint(TestGame::id)};

    // Prepares the achievement and the shared key before the crowd starts. The time of this first
    // write is the base that all clients use later.
    ServiceClient setup(endpoints.first());
    QVERIFY(setup.login(QStringLiteral("parallel-setup")));
    setup.call(request(QStringLiteral("save_achievement"), {{QStringLiteral("key"), QStringLiteral("crowd")}, {QStringLiteral("target"), 1000}}));
    const QString basedOn = dataOf(setup.call(request(QStringLiteral("set_data"), {{QStringLiteral("key"), QStringLiteral("shared")},
                                                                                       {QStringLiteral("value"), QStringLiteral("0")}})))
                                .value(QStringLiteral("updated_at")).toString();
    QVERIFY(!basedOn.isEmpty());

    QNetworkAccessManager manager;
    // Requests sent but not fully handled yet. All replies are handled on this thread's event
    // loop, so this and the counters below need no locking.
    int pending = 0;
    QEventLoop loop;
    // Upper limit of 60 seconds for the whole crowd. If it strikes, pending is not 0 and the check
    // after loop.exec() fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Sends one request without waiting and passes the decrypted answer to done. Even client
    // numbers go to the first process and odd ones to the second, 25 each.
    const auto postAsync = [&](int client, const QJsonObject &wire, std::function<void(const QJsonObject &)> done) {
        QNetworkRequest httpRequest{QUrl(endpoints.at(client % 2))};
        httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        const QString encrypted = PayloadCipher::encrypt(QJsonDocument(wire).toJson(QJsonDocument::Compact), TestGame::secret().toUtf8());
        QNetworkReply *reply = manager.post(httpRequest, "data=" + QUrl::toPercentEncoding(encrypted));
        ++pending;
        // reply and done are copied because they must outlive this call. With loop as the context
        // object the connection ends when loop is destroyed, which is before pending and manager,
        // as both are declared earlier.
        connect(reply, &QNetworkReply::finished, &loop, [&, reply, done] {
            const std::optional<QByteArray> plain = PayloadCipher::decrypt(QString::fromLatin1(reply->readAll()), TestGame::secret().toUtf8());
            // done runs before pending goes down, and this order matters: it may send the chain's
            // next request. With one request open, pending goes 1, 2, 1; counting down first would
            // reach 0 and end the loop early. An answer that cannot be decrypted becomes an empty
            // object and counts as no success.
            done(plain ? QJsonDocument::fromJson(*plain).object() : QJsonObject());
            reply->deleteLater();
            if (--pending == 0)
                loop.quit();
        });
    };
    // Called when a request is sent, not when it is planned, so that a step waiting in its chain
    // does not go out with an old time.
    const auto now = [] { return double(QDateTime::currentMSecsSinceEpoch()); };

    int successes = 0;
    int sharedWins = 0;
    int sharedConflicts = 0;
    // Each client sends one request at a time, as the game's client does, while all clients run at once: its
    // login, its scores, an increment and one write of the shared key.
    struct Chain
    {
        QString token;
        // Counts per token, from 1 for each client. As a chain sends its next step only after the
        // last answer, its five steps arrive in order as 1 to 5.
        qint64 timestamp = 1;
        QList<QJsonObject> steps;
    };
    // Sized once and never resized, so references to an element stay valid while requests are
    // under way.
    QVector<Chain> chains(clients);
    // Sends the first waiting step of client c and calls itself from the answer, until the steps
    // run out. It is a std::function because an auto lambda could not name itself.
    std::function<void(int)> next = [&](int c) {
        Chain &chain = chains[c];
        if (chain.steps.isEmpty())
            return;
        QJsonObject step = chain.steps.takeFirst();
        step.insert(QStringLiteral("token"), chain.token);
        step.insert(QStringLiteral("timestamp"), double(chain.timestamp++));
        step.insert(QStringLiteral("requestTimeStamp"), now());
        // Noted now for the callback, which sees only the answer and has to count shared writes
        // apart from the other steps.
        const bool shared = step.value(QStringLiteral("action")).toString() == QLatin1String("set_data");
        postAsync(c, step, [&, c, shared](const QJsonObject &reply) {
            const bool success = reply.value(QStringLiteral("status")).toString() == QLatin1String("success");
            // The conflict is checked first, so a refused write cannot be counted as a win
            // whatever its status says.
            if (shared && reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("conflict")).toBool())
                ++sharedConflicts;
            else if (shared && success)
                ++sharedWins;
            else if (success)
                ++successes;
            next(c);
        });
    };
    // Answers are handled only once loop.exec() runs, so every chain has its steps in place before
    // its login can be answered.
    for (int c = 0; c < clients; ++c) {
        for (int s = 0; s < scoresPerClient; ++s)
            chains[c].steps.append(request(QStringLiteral("add_score"), {{QStringLiteral("key"), QStringLiteral("crowd")}, {QStringLiteral("value"), 1}}));
        chains[c].steps.append(request(QStringLiteral("add_achievement_progress"), {{QStringLiteral("key"), QStringLiteral("crowd")}}));
        // Each client writes its own number on the same base time, so whichever write comes first
        // makes the other 49 stale.
        chains[c].steps.append(request(QStringLiteral("set_data"), {{QStringLiteral("key"), QStringLiteral("shared")},
                                                                   {QStringLiteral("value"), QString::number(c)},
                                                                   {QStringLiteral("client_updated_at"), basedOn}}));
        postAsync(c, request(QStringLiteral("login"), {{QStringLiteral("device_id"), QStringLiteral("crowd-%1").arg(c)}, {QStringLiteral("requestTimeStamp"), now()}}),
                  [&, c](const QJsonObject &answer) {
                      // The steps need this token, so the chain starts only from here.
                      chains[c].token = answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
                      next(c);
                  });
    }
    loop.exec();
    QCOMPARE(pending, 0);
    // 50 * (3 + 1) = 200: three scores and one increment per client. Logins and shared writes are
    // not counted here.
    QCOMPARE(successes, clients * (scoresPerClient + 1));
    // All writes of the per-game key were based on the same time: one lands, the others are told of it.
    QCOMPARE(sharedWins + sharedConflicts, clients);

    // 100 rows per page are enough for all 50 players, so one request shows the whole board.
    const QJsonObject board = dataOf(setup.call(request(QStringLiteral("get_scores"), {{QStringLiteral("key"), QStringLiteral("crowd")},
                                                                                      {QStringLiteral("per_page"), 100}})));
    QCOMPARE(board.value(QStringLiteral("total_count")).toInt(), clients);
    // Together with the row count this finds duplicates: 50 rows with 50 different ids mean that
    // no player has two.
    QSet<qint64> players;
    for (const QJsonValue &row : board.value(QStringLiteral("scores")).toArray()) {
        // Three increments of 1 must add up to 3; a smaller value means one was lost, a larger one
        // that it was applied twice.
        QCOMPARE(row.toObject().value(QStringLiteral("value")).toDouble(), double(scoresPerClient));
        players.insert(qint64(row.toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toDouble()));
    }
    QCOMPARE(players.size(), clients);
    QCOMPARE(sharedWins, 1);
}

// Stops and starts the shared process, then checks that a score, a player value, the token and its
// last timestamp are all still known.
void TestGameNetworkService::restartLosesNothing()
{
    ServiceClient client = loggedIn(QStringLiteral("restart"));
    client.call(request(QStringLiteral("submit_score"), {{QStringLiteral("key"), QStringLiteral("kept")}, {QStringLiteral("value"), 77}}));
    client.call(request(QStringLiteral("set_user_data"), {{QStringLiteral("key"), QStringLiteral("db_kept")}, {QStringLiteral("value"), QStringLiteral("yes")}}));
    // The same object is started again and so keeps its data directory and database arguments.
    m_service->stop();
    QVERIFY(m_service->start());

    // The same token and its timestamps go on, at the new address.
    const auto afterRestart = [&](const QString &action, QJsonObject fields, qint64 timestamp) {
        fields.insert(QStringLiteral("token"), client.token());
        fields.insert(QStringLiteral("timestamp"), double(timestamp));
        fields.insert(QStringLiteral("requestTimeStamp"), double(QDateTime::currentMSecsSinceEpoch()));
        return ServiceClient(m_service->endpoint(TestGame::id)).post(request(action, fields));
    };
    // 1000 is well above the few numbers client has used so far, so it counts as fresh.
    const ServiceReply scores = afterRestart(QStringLiteral("get_user_scores"), {}, 1000);
    QCOMPARE(dataOf(scores).value(QStringLiteral("kept")).toObject().value(QStringLiteral("value")).toDouble(), 77.0);
    const ServiceReply values = afterRestart(QStringLiteral("get_user_data"), {{QStringLiteral("keys"), QJsonArray{QStringLiteral("db_kept")}}}, 1001);
    QCOMPARE(dataOf(values).value(QStringLiteral("db_kept")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("yes"));
    // Repeats the 1001 of the request before and must get 15, the code for a reused timestamp.
    QCOMPARE(errorCode(afterRestart(QStringLiteral("get_friend_count"), {}, 1001)), 15);
}

// Runs without a GUI but with a core application, which the network classes and event loops used
// here need.
QTEST_GUILESS_MAIN(TestGameNetworkService)
#include "tst_gamenetworkservice.moc"
