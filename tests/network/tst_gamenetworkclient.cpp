/*
 * Drives the QML game network client against a real service process and checks both ends: the
 * client's properties and stored data through QML expressions, and the service's records through a
 * separate login. init() provides an empty data directory and a running service, and cleanup()
 * takes them down. Some tests stop that service and start it again on the same port with the same
 * data, because the client keeps the URL it was created with. Answers arrive through the event
 * loop, so tests wait with QTRY macros before they check a result.
 */
#include "GameNetworkFixture.h"
#include "ScriptedFacebook.h"
#include "ServiceProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The game network client (KelvoGameNetwork and its request layer) against a service started by each test.
class TestGameNetworkClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void logsInAndNumbersRequests();
    void storedTokenSkipsTheLogin();
    void writeWhileDownIsSentOnceWhenBack();
    void offlineQueueSurvivesARestartOfTheGame();
    void faults_data();
    void faults();
    void answersOfAnotherShapeFinishTheRequest_data();
    void answersOfAnotherShapeFinishTheRequest();
    void plainHttpOnlyForLoopback_data();
    void plainHttpOnlyForLoopback();
    void userNames_data();
    void userNames();
    void facebookConnect_data();
    void facebookConnect();
    void facebookLinkSurvivesAForgedBadRequest_data();
    void facebookLinkSurvivesAForgedBadRequest();

private:
    // The base ends at /api/ without a game id, unlike ServiceProcess::endpoint(): port 40123
    // gives an ending of :40123/api/, while endpoint(7) ends in :40123/api/7. The document passes
    // the id separately as gameId.
    static QString hostingUrl(quint16 port) { return QStringLiteral("http://127.0.0.1:%1/api/").arg(port); }
    // How many scores the player of a device has in a board, asked from the service through a login of its own.
    int scoresOnService(const QString &deviceId, const QString &board) const;
    std::unique_ptr<QObject> startNetwork(GameNetworkFixture &fixture, const QByteArray &extra = {});
    // Records, in `sent`, each answered request as "action:facebook_id".
    static QByteArray sentRequestsRecorder();
    // Runs in the scope of the network object, so names such as user, api and localStorage resolve
    // there. A failing expression prints a warning and gives an invalid value, which reads as 0 or
    // false; mind this when waiting for one of those.
    static QVariant value(QObject *network, const char *expression)
    {
        return GameNetworkFixture::evaluate(network, QLatin1String(expression));
    }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<ServiceProcess> m_service;
};

namespace {

constexpr int answerTimeoutMs = 10000;

} // namespace

void TestGameNetworkClient::init()
{
    // Runs before each test function and each data row, so players, scores and a fault setting do
    // not carry over to the next one.
    m_data = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<ServiceProcess>(m_data->path());
    QVERIFY2(m_service->start(), qPrintable(m_service->errorOutput()));
}

void TestGameNetworkClient::cleanup()
{
    // The service goes first, since it works in the directory that is deleted next.
    m_service.reset();
    m_data.reset();
}

int TestGameNetworkClient::scoresOnService(const QString &deviceId, const QString &board) const
{
    // Logging in with the same device id leads to the same player. total_count is the number of
    // recorded scores, not the best one: 14 and then 20 on one board give 2. A failed login gives
    // -1, so it cannot pass for an empty board.
    ServiceClient client(m_service->endpoint(TestGame::id));
    if (!client.login(deviceId))
        return -1;
    const ServiceReply reply = client.call({{QStringLiteral("action"), QStringLiteral("get_score_history")},
                                            {QStringLiteral("key"), board}});
    return reply.answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("total_count")).toInt();
}

QByteArray TestGameNetworkClient::sentRequestsRecorder()
{
    // These lines become members of the network document. Besides the requests, they collect the
    // ids of Facebook connection errors and count successful connections. A login with fb-42 is
    // recorded as login:fb-42, and a request without a Facebook id ends at the colon.
    return "property var sent: []\n"
           "property var connectionErrors: []\n"
           "property int connected: 0\n"
           "onFacebookSuccessfullyConnected: connected++\n"
           "onFacebookConnectionError: function(error) { connectionErrors.push(error.errorId) }\n"
           "Connections { target: api; function onResponseFinished(request, response) {"
           " sent.push(request.action + ':' + (request.facebook_id || '')) } }";
}

std::unique_ptr<QObject> TestGameNetworkClient::startNetwork(GameNetworkFixture &fixture, const QByteArray &extra)
{
    // The document takes the port the service has at this moment. A later restart of the service
    // must reuse that port, or this client cannot reach it.
    return fixture.create(GameNetworkFixture::networkDocument(hostingUrl(m_service->port()), extra));
}

void TestGameNetworkClient::logsInAndNumbersRequests()
{
    GameNetworkFixture fixture(QStringLiteral("device-login"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    QVERIFY(network);
    // Creating the document is enough to start the login; no call here asks for it.
    QTRY_VERIFY_WITH_TIMEOUT(network->property("authenticated").toBool(), answerTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    QVERIFY(value(network.get(), "user.userId").toInt() > 0);
    // The stored record must name the same player as the live object and hold a token, because a
    // later start of the game authenticates from it.
    const QVariantMap stored = value(network.get(), "localStorage.getValue('userData')").toMap();
    QCOMPARE(stored.value(QStringLiteral("userId")).toInt(), value(network.get(), "user.userId").toInt());
    QVERIFY(!stored.value(QStringLiteral("authenticationToken")).toString().isEmpty());

    // Two requests back to back: the second waits for the first answer. Each carries the next timestamp, and the
    // service accepts both (it refuses a timestamp it has seen).
    const int before = value(network.get(), "api.timestamp").toInt();
    // Both calls run in one script with no event loop turn between them, so no answer can arrive
    // in the middle: 14 is in flight and 20 is the one entry left in the send queue.
    value(network.get(), "reportScore(14); reportScore(20)");
    QCOMPARE(value(network.get(), "api.getSendRequestQueue().length").toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    // Two requests use two numbers. If the counter stood at 5 before, it must be 7 now, and the
    // copy kept with the user must agree.
    QCOMPARE(value(network.get(), "api.timestamp").toInt(), before + 2);
    QCOMPARE(value(network.get(), "user.timestamp").toInt(), before + 2);
    QCOMPARE(value(network.get(), "userHighscoreForCurrentActiveLeaderboard").toInt(), 20);
    // The data directory was empty at the start, so this player is alone on the board and holds
    // position 1.
    QCOMPARE(value(network.get(), "userPositionForCurrentActiveLeaderboard").toInt(), 1);
    QCOMPARE(scoresOnService(QStringLiteral("device-login"), QStringLiteral("defaultLeaderboard")), 2);

    // What debugging keeps never shows the token.
    const QString token = stored.value(QStringLiteral("authenticationToken")).toString();
    // Finding the marker shows that the request was recorded and a token in it was replaced. The
    // two checks after it would also pass on an empty record.
    QVERIFY(value(network.get(), "api.lastRequest").toString().contains(QLatin1String("<redacted>")));
    QVERIFY(!value(network.get(), "api.lastRequest").toString().contains(token));
    QVERIFY(!value(network.get(), "api.lastResponse").toString().contains(token));
}

void TestGameNetworkClient::storedTokenSkipsTheLogin()
{
    GameNetworkFixture fixture(QStringLiteral("device-token"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    value(network.get(), "reportScore(3)");
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    const QString token = value(network.get(), "user.authenticationToken").toString();
    // The object lives on the engine that restartEngine() destroys, so it has to go first.
    network.reset();

    fixture.restartEngine();
    // Storage directory and identifier survive the restart, so the new document finds the token
    // that the first one saved.
    network = startNetwork(fixture);
    // Authenticated at once from the stored token, before any answer could have arrived.
    QVERIFY(network->property("authenticated").toBool());
    value(network.get(), "reportScore(4)");
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    // An unchanged token shows that no login took place in between; a forced login gives a new
    // one, as a row of faults() checks.
    QCOMPARE(value(network.get(), "user.authenticationToken").toString(), token);
    // The restarted client went on with the stored timestamps: the service took both scores.
    QCOMPARE(scoresOnService(QStringLiteral("device-token"), QStringLiteral("defaultLeaderboard")), 2);
}

void TestGameNetworkClient::writeWhileDownIsSentOnceWhenBack()
{
    GameNetworkFixture fixture(QStringLiteral("device-offline"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    // Remembered because the service must come back under the address the document was built with.
    // start() without a port could bind another one.
    const quint16 port = m_service->port();
    m_service->stop();

    value(network.get(), "reportScore(42, 'throws')");
    QTRY_VERIFY_WITH_TIMEOUT(network->property("connectionError").toBool(), answerTimeoutMs);
    // The local highscore is there at once; the write waits, stored.
    QCOMPARE(value(network.get(), "userHighscoreForLeaderboard('throws')").toInt(), 42);
    QCOMPARE(value(network.get(), "offlineSendingQueue().length").toInt(), 1);
    const QVariantList stored = value(network.get(), "localStorage.getValue('offlineSendingQueue')").toList();
    // The copy on disk is what a restart would find, so it has to match the queue in memory: one
    // submit_score, kept without the token.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().toMap().value(QStringLiteral("action")).toString(), QStringLiteral("submit_score"));
    QVERIFY(!stored.first().toMap().contains(QStringLiteral("token")));
    // One box for the failure, not one per attempt. The recorded entry begins with the title.
    QCOMPARE(fixture.nativeUtils().messageBoxes.size(), 1);
    QVERIFY(fixture.nativeUtils().messageBoxes.first().startsWith(QLatin1String("Connection Error")));

    // A read sent while still down is dropped; the stored write is not sent twice by the retry.
    value(network.get(), "getLeaderboardScores('throws')");
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    QCOMPARE(value(network.get(), "offlineSendingQueue().length").toInt(), 1);

    // The data directory is the same too, so the service still knows the player from before the
    // stop.
    QVERIFY(m_service->start(port));
    value(network.get(), "sync()");
    QTRY_COMPARE_WITH_TIMEOUT(network->property("connectionError").toBool(), false, answerTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    QCOMPARE(value(network.get(), "offlineSendingQueue().length").toInt(), 0);
    // If the first sync had left the score in the queue, this one would send it again. The count
    // of 1 on the service rules that out.
    value(network.get(), "sync()");
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    QCOMPARE(scoresOnService(QStringLiteral("device-offline"), QStringLiteral("throws")), 1);
    QCOMPARE(value(network.get(), "userHighscoreForLeaderboard('throws')").toInt(), 42);
}

// The first start finds no service: the login and a score wait on disk. A second process, started when the
// service runs, logs in and sends the score once.
void TestGameNetworkClient::offlineQueueSurvivesARestartOfTheGame()
{
    // Read while the service still runs. After the stop nobody listens on this port, so the first
    // process gets no connection, and the second one later finds the service in the same place.
    const quint16 port = m_service->port();
    m_service->stop();
    QTemporaryDir storage;
    QProcess first;
    first.start(QStringLiteral(KELVO_GAMENETWORK_PROBE), {storage.path(), hostingUrl(port), QStringLiteral("offline-score")});
    QVERIFY(first.waitForFinished(30000));
    // The probe returns 0 when its final condition was met, here two queued requests and a
    // connection error. A wait that ran out gives 1 and fails this check.
    QCOMPARE(first.exitCode(), 0);
    const QJsonObject offline = QJsonDocument::fromJson(first.readAllStandardOutput()).object();
    QCOMPARE(offline.value(QStringLiteral("authenticated")).toBool(), false);
    QCOMPARE(offline.value(QStringLiteral("highscore")).toInt(), 9);
    const QJsonArray queue = offline.value(QStringLiteral("storedQueue")).toArray();
    QStringList actions;
    for (const QJsonValue &request : queue)
        actions.append(request.toObject().value(QStringLiteral("action")).toString());
    // The order counts: the login stands before the score, so the player is authenticated by the
    // time the score goes out.
    QCOMPARE(actions, (QStringList{QStringLiteral("login"), QStringLiteral("submit_score")}));

    QVERIFY(m_service->start(port));
    QProcess second;
    second.start(QStringLiteral(KELVO_GAMENETWORK_PROBE), {storage.path(), hostingUrl(port), QStringLiteral("sync")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    const QJsonObject synced = QJsonDocument::fromJson(second.readAllStandardOutput()).object();
    QCOMPARE(synced.value(QStringLiteral("authenticated")).toBool(), true);
    // toArray() gives an empty array for a missing or null value too, so it does not matter
    // whether the queue was stored empty or removed.
    QVERIFY(synced.value(QStringLiteral("storedQueue")).toArray().isEmpty());
    QCOMPARE(synced.value(QStringLiteral("highscore")).toInt(), 9);
    // The probe's device id is fixed, which lets the test look up its player. One score shows that
    // it arrived and was not sent twice.
    QCOMPARE(scoresOnService(QStringLiteral("probe-device"), QStringLiteral("defaultLeaderboard")), 1);
}

void TestGameNetworkClient::faults_data()
{
    // The fault is handed to the service as the value of --fault. Where it has a part after @,
    // that part names the action concerned, and a number after = is an error code. The next two
    // columns are the client's connectionError and the length of its offline queue afterwards. An
    // empty message demands no warning.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("connectionError");
    QTest::addColumn<int>("storedOffline");
    QTest::addColumn<QString>("player"); // "same", "new token", "new player"
    QTest::addColumn<QString>("message");

    // The one row that ends in a connection error, so the score stays queued. In the rows below
    // the client got an answer of some kind, and the queue must end up empty.
    QTest::newRow("refused") << "refused" << true << 1 << "same" << "";
    // Code 112 comes here in a plain bad-request body and in the last row as an error answer of
    // the service. The first must leave the player alone, the second gives the device a new
    // player.
    QTest::newRow("forged bad request") << "4xx=112@submit_score" << false << 0 << "same" << "bad request: <112>";
    QTest::newRow("server error") << "5xx@submit_score" << false << 0 << "same" << "";
    QTest::newRow("empty answer") << "empty@submit_score" << false << 0 << "same" << "";
    QTest::newRow("undecryptable answer") << "garbage@submit_score" << false << 0 << "same" << "could not be decrypted";
    QTest::newRow("unrecoverable error") << "error=33@submit_score" << false << 0 << "same" << "";
    QTest::newRow("parameter missing") << "error=101@submit_score" << false << 0 << "same" << "";
    QTest::newRow("token unknown: one forced login") << "error=12@submit_score" << false << 0 << "new token" << "";
    QTest::newRow("device of another player") << "error=112@submit_score" << false << 0 << "new player" << "";
}

void TestGameNetworkClient::faults()
{
    QFETCH(QString, fault);
    QFETCH(bool, connectionError);
    QFETCH(int, storedOffline);
    QFETCH(QString, player);
    QFETCH(QString, message);

    GameNetworkFixture fixture(QStringLiteral("device-fault"));
    // cleared counts how often the client wipes its local storages. Rows that expect the same
    // player require 0.
    std::unique_ptr<QObject> network = startNetwork(fixture, "property int cleared: 0\nonClearAllStoragesLocally: cleared++");
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    // A score goes through before the fault is set, so a later failure comes from the fault and
    // not from the setup. It is lower than the 50 reported below, which must become the local
    // highscore.
    value(network.get(), "reportScore(5)");
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    const QVariantMap userBefore = value(network.get(), "localStorage.getValue('userData')").toMap();

    const quint16 port = m_service->port();
    // Arguments are read when the process starts, hence the order stop, set, start. Port and data
    // directory stay, so the client's URL and token still apply.
    m_service->stop();
    m_service->setExtraArguments({QStringLiteral("--fault"), fault});
    QVERIFY(m_service->start(port));
    // An announced message that does not come fails the test, so this also checks that the warning
    // is printed. It must be set before the request is made. The text is escaped to be matched
    // literally, and a 4xx row expects the hint as a second warning.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
    if (fault.startsWith(QLatin1String("4xx")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("HINT: KelvoGN")));
    // Compared at the end, to limit how many requests one fault may trigger.
    const int answeredBefore = value(network.get(), "api.requestCounter").toInt();
    value(network.get(), "reportScore(50)");
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "!waitingForResponse").toBool(), answerTimeoutMs);
    // Let any follow-up (a forced login and the stored request) run to its end.
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "authenticated && !waitingForResponse").toBool() || connectionError, answerTimeoutMs);
    // A follow-up request can start on a later event loop turn, after waitingForResponse was false
    // for a moment. The pause lets it begin and the next wait lets it end; otherwise the checks
    // could run between two requests.
    QTest::qWait(50);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "!waitingForResponse").toBool(), answerTimeoutMs);

    QCOMPARE(network->property("connectionError").toBool(), connectionError);
    QCOMPARE(value(network.get(), "offlineSendingQueue().length").toInt(), storedOffline);
    const QVariantMap userAfter = value(network.get(), "localStorage.getValue('userData')").toMap();
    // The column tells what may differ in the stored record. For "same", neither token nor user id
    // may have changed.
    if (player == QLatin1String("same")) {
        QCOMPARE(userAfter.value(QStringLiteral("authenticationToken")), userBefore.value(QStringLiteral("authenticationToken")));
        QCOMPARE(userAfter.value(QStringLiteral("userId")), userBefore.value(QStringLiteral("userId")));
        QCOMPARE(value(network.get(), "cleared").toInt(), 0);
        // The local highscore is kept whatever the service did.
        QCOMPARE(value(network.get(), "userHighscoreForLeaderboard()").toInt(), 50);
    } else if (player == QLatin1String("new token")) {
        QCOMPARE(userAfter.value(QStringLiteral("userId")), userBefore.value(QStringLiteral("userId")));
        QVERIFY(userAfter.value(QStringLiteral("authenticationToken")) != userBefore.value(QStringLiteral("authenticationToken")));
        // Needed besides the comparison, because a token that was merely lost would differ from
        // the old one too.
        QVERIFY(!userAfter.value(QStringLiteral("authenticationToken")).toString().isEmpty());
    } else {
        // The device went to a new player, whose scores start empty.
        QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "user.userId").toInt() != userBefore.value(QStringLiteral("userId")).toInt()
                                     && value(network.get(), "user.userId").toInt() > 0,
                                 answerTimeoutMs);
    }
    // No request loops: once finished, nothing more goes out.
    const int answered = value(network.get(), "api.requestCounter").toInt();
    // Six is an upper limit and not an expected count. A forced login and the requests that follow
    // it have to fit in, while a client that met each error with a new request would run past it.
    QVERIFY(answered - answeredBefore <= 6);
    QTest::qWait(100);
    QCOMPARE(value(network.get(), "api.requestCounter").toInt(), answered);
}

void TestGameNetworkClient::answersOfAnotherShapeFinishTheRequest_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer"); // as decrypted
    QTest::addColumn<QString>("message");

    // null and a list are valid JSON but no objects, so they are refused like unreadable text. The
    // next two rows are objects whose data is missing or is a text. The last two have a wrong
    // value deeper inside data, and no warning is demanded for them.
    QTest::newRow("login answered with null") << "login" << "null" << "could not be decrypted or parsed";
    QTest::newRow("score answered with a list") << "submit_score" << "[1, 2]" << "could not be decrypted or parsed";
    QTest::newRow("login answered without data") << "login" << R"({"status": "success"})" << "the answer to login carries no data";
    QTest::newRow("user update with text for data") << "update_user" << R"({"status": "success", "data": "x"})"
                                                    << "the answer to update_user carries no data";
    QTest::newRow("challenges that are no list") << "get_user_challenges"
                                                 << R"({"status": "success", "data": {"challenges": "abc"}})" << "";
    QTest::newRow("a challenge that is null") << "get_user_challenges"
                                              << R"({"status": "success", "data": {"challenges": [null, {"challenger_score": 4}]}})" << "";
}

// Answers the service never gives, as a forged or broken one could be: each is refused or read as far as it goes,
// and the request finishes (a script error would leave it in flight and stall the queue) with the player unchanged.
void TestGameNetworkClient::answersOfAnotherShapeFinishTheRequest()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(QString, message);

    GameNetworkFixture fixture(QStringLiteral("device-shapes"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    // The client must be idle, because the script below sets currentlySendingRequest itself and
    // would overwrite a request that is really in flight.
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync && !waitingForResponse").toBool(), answerTimeoutMs);
    const int userId = value(network.get(), "user.userId").toInt();
    const int answered = value(network.get(), "api.requestCounter").toInt();

    // A QML script error is printed with a word such as TypeError, so one that does not reach the
    // script's own catch still fails the test. The warnings expected by the rows contain neither
    // word.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Error|threw")));
    if (!message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
    // The JSON array does the quoting. The answer [1, 2] becomes ["[1, 2]"], and the [0] in the
    // script takes the text out again; quotes inside an answer are escaped on the way.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact));
    // No request goes over the network. The script marks a request as in flight, encrypts the
    // made-up answer with the client's own encrypt() and calls the result handler directly. Both
    // placeholders are filled in one arg() call, so a percent sign in the answer would be left
    // alone.
    const QString script = QStringLiteral("(function() { var request = { action: \"%1\", filter: \"as_challenged\", state: \"pending\" };"
                                          " api.currentlySendingRequest = request;"
                                          " try { api.serverResultCallback(api.encrypt(%2[0]), request); }"
                                          " catch (error) { return \"threw \" + error; }"
                                          " return api.currentlySendingRequest === undefined ? \"finished\" : \"in flight\"; })()")
                               .arg(action, quoted);
    QCOMPARE(GameNetworkFixture::evaluate(network.get(), script).toString(), QStringLiteral("finished"));
    // A refused answer counts as answered too. The player id must stay the same even where the
    // answer poses as one to a login.
    QCOMPARE(value(network.get(), "api.requestCounter").toInt(), answered + 1);
    QCOMPARE(value(network.get(), "user.userId").toInt(), userId);
}

void TestGameNetworkClient::plainHttpOnlyForLoopback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("sent");
    // The data function runs before init(), so no service and no port exist yet. This row holds
    // :0/ and the next one %1 as a placeholder, which the test function replaces.
    QTest::newRow("loopback address") << hostingUrl(0) << true;
    QTest::newRow("localhost") << QStringLiteral("http://localhost:%1/api/") << true;
    QTest::newRow("plain http elsewhere") << QStringLiteral("http://games.example.org/api/") << false;
}

void TestGameNetworkClient::plainHttpOnlyForLoopback()
{
    QFETCH(QString, url);
    QFETCH(bool, sent);
    // With port 40123, both :%1/ and :0/ become :40123/. The address in the third row contains
    // neither and stays as it is.
    const QString resolved = url.contains(QLatin1String("%1")) ? url.arg(m_service->port())
                                                               : url.replace(QStringLiteral(":0/"), QStringLiteral(":%1/").arg(m_service->port()));
    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("must use https")));
    GameNetworkFixture fixture(QStringLiteral("device-url"));
    std::unique_ptr<QObject> network = fixture.create(GameNetworkFixture::networkDocument(resolved));
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "!waitingForResponse").toBool(), answerTimeoutMs);
    // The expected value is the same as for sending: a login that may go out succeeds, and one
    // held back leaves the player unauthenticated.
    QCOMPARE(network->property("authenticated").toBool(), sent);
    // A login that could not be sent is kept for later, not lost.
    QCOMPARE(value(network.get(), "offlineSendingQueue().length").toInt(), sent ? 0 : 1);
}

void TestGameNetworkClient::userNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // accepted is what updateUserName() must return. Spaces and punctuation pass. The refused
    // forms include some that the display code produces itself, "Player 12" and "Me (...)", so a
    // chosen name cannot be confused with them.
    QTest::newRow("letters") << "Alice" << true;
    QTest::newRow("with space and signs") << "Bob the 2nd!" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("starts with a digit") << "1337" << false;
    QTest::newRow("contains player in any case") << "BestPlAyEr" << false;
    QTest::newRow("looks like own marker") << "Me (Bob)" << false;
    QTest::newRow("not printable ascii") << QStringLiteral("J\u00fcrgen") << false;
    QTest::newRow("swearword inside") << "xShitx" << false;
}

void TestGameNetworkClient::userNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    GameNetworkFixture fixture(QStringLiteral("device-names"));
    std::unique_ptr<QObject> network = startNetwork(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    // The name has to become a JavaScript string literal. As a JSON array, Alice gives ["Alice"];
    // mid(1) and chopped(1) remove the brackets and leave the quoted name, with special characters
    // already escaped.
    QCOMPARE(GameNetworkFixture::evaluate(network.get(), QStringLiteral("updateUserName(%1)").arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))).toBool(), accepted);
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    if (accepted) {
        QCOMPARE(value(network.get(), "userName").toString(), name);
        // The client could show a name that never reached the service, so a separate login asks
        // for it. This update_user request carries no name, and its answer holds the current one.
        ServiceClient client(m_service->endpoint(TestGame::id));
        QVERIFY(client.login(QStringLiteral("device-names")));
        const ServiceReply renamed = client.call({{QStringLiteral("action"), QStringLiteral("update_user")}});
        QCOMPARE(renamed.answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("name")).toString(), name);
    } else {
        QCOMPARE(value(network.get(), "userName").toString(), QString());
    }
    // Display names: digits get a prefix, the player's own record is marked.
    QCOMPARE(value(network.get(), "getDisplayNameFromUserName('12')").toString(), QStringLiteral("Player 12"));
    // The second argument is the record the name belongs to. With the player's own id, the prefix
    // is added first and the marker is put around it; with userId + 1 it is somebody else, and Ann
    // stays Ann.
    QCOMPARE(value(network.get(), "getDisplayNameFromUserName('12', {id: user.userId})").toString(), QStringLiteral("Me (Player 12)"));
    QCOMPARE(value(network.get(), "getDisplayNameFromUserName('Ann', {id: user.userId + 1})").toString(), QStringLiteral("Ann"));
}


void TestGameNetworkClient::facebookConnect_data()
{
    // The columns up to postGrants set the platform and script the Facebook object. The last three
    // are the outcome: the calls made to that object in order, the error reported (empty for none)
    // and the login that follows.
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("openedState");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("meId");
    QTest::addColumn<bool>("postGrants");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("errorId");
    QTest::addColumn<QString>("loginWith"); // the Facebook id of the login that follows, "-" for none

    const QStringList readRights{QStringLiteral("email"), QStringLiteral("read_friendlists")};
    const QStringList allRights = readRights + QStringList{QStringLiteral("publish_actions")};
    // The two calls made when a session opens with a token: open it with the login window allowed,
    // then ask for the player's own id.
    const QStringList opened{QStringLiteral("openSession:true"), QStringLiteral("get:me")};
    // Session, token, rights and id are all set to succeed, so the platform flag alone explains
    // why no call is made.
    QTest::newRow("desktop: nothing happens") << true << "opened" << "fb-token" << allRights << "fb-42" << false
                                              << QStringList() << "" << "-";
    QTest::newRow("session, me, login with the credentials") << false << "opened" << "fb-token" << allRights << "fb-42"
                                                             << false << opened << "" << "fb-42";
    // The scripted object grants token and rights only when the state is "opened". In any other
    // state the client must stop after the first call.
    QTest::newRow("session failed") << false << "failed" << "fb-token" << allRights << "fb-42" << false
                                    << QStringList{QStringLiteral("openSession:true")} << "sessionFailed" << "-";
    QTest::newRow("session error") << false << "error" << "fb-token" << allRights << "fb-42" << false
                                   << QStringList{QStringLiteral("openSession:true")} << "sessionError" << "-";
    // The session opens, but its token is empty. The client reports this and does not go on to ask
    // for the id.
    QTest::newRow("opened without a token") << false << "opened" << "" << allRights << "fb-42" << false
                                            << QStringList{QStringLiteral("openSession:true")}
                                            << "noAccessTokenAfterOpenSession" << "-";
    QTest::newRow("me fails") << false << "opened" << "fb-token" << allRights << "" << false << opened
                              << "facebookIdFetchFailed" << "-";
    // readRights lacks publish_actions, so the client asks for it with a post to an empty path,
    // recorded as "post:". The right is not given and the error is reported, yet the login with
    // fb-42 still follows.
    QTest::newRow("publishing refused: logged in anyway") << false << "opened" << "fb-token" << readRights << "fb-42"
                                                          << false << opened + QStringList{QStringLiteral("post:")}
                                                          << "writePermissionsNotGranted" << "fb-42";
    // The same start, but the post adds publish_actions before it answers, so no error is
    // reported.
    QTest::newRow("publishing granted when asked") << false << "opened" << "fb-token" << readRights << "fb-42" << true
                                                   << opened + QStringList{QStringLiteral("post:")} << "" << "fb-42";
}

void TestGameNetworkClient::facebookConnect()
{
    QFETCH(bool, desktop);
    QFETCH(QString, openedState);
    QFETCH(QString, token);
    QFETCH(QStringList, permissions);
    QFETCH(QString, meId);
    QFETCH(bool, postGrants);
    QFETCH(QStringList, calls);
    QFETCH(QString, errorId);
    QFETCH(QString, loginWith);

    GameNetworkFixture fixture(QStringLiteral("device-facebook"));
    // Must be set before the document is created, because the property has no change signal.
    fixture.system().desktopPlatform = desktop;
    ScriptedFacebook facebook;
    facebook.openedState = openedState;
    facebook.grantedToken = token;
    facebook.grantedPermissions = permissions;
    facebook.meId = meId;
    facebook.postGrantsPublishing = postGrants;
    // The name has to be in the root context before the document is created, so that its bindings
    // find the object from the start.
    fixture.engine().rootContext()->setContextProperty(QStringLiteral("facebook"), &facebook);
    std::unique_ptr<QObject> network = startNetwork(fixture, sentRequestsRecorder());
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    const int userId = value(network.get(), "user.userId").toInt();
    // Drops the requests of the startup, above all the first login, which would otherwise look
    // like one caused by connectFacebookUser().
    value(network.get(), "sent = []");

    value(network.get(), "connectFacebookUser()");
    // Let the double's answers and any login they start run to their end.
    for (int turn = 0; turn < 5; ++turn) {
        // The scripted answers come on a later event loop turn, and one answer can lead to the
        // next call: open, me, post and then the login. Between these steps waitingForResponse is
        // false, so a single wait could end too early. Five rounds cover the chain.
        QTest::qWait(20);
        QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    }

    QCOMPARE(facebook.calls, calls);
    const QStringList errors = value(network.get(), "connectionErrors").toStringList();
    QCOMPARE(errors, errorId.isEmpty() ? QStringList() : QStringList{errorId});
    // A login is followed by the usual reads after it; only the logins matter here.
    const QStringList sent = value(network.get(), "sent").toStringList().filter(QRegularExpression(QStringLiteral("^login:")));
    // For fb-42 the list is the single entry login:fb-42. The dash expects an empty list, so an
    // unwanted login fails as well.
    const QStringList expectedSent = loginWith == QLatin1String("-") ? QStringList() : QStringList{QStringLiteral("login:") + loginWith};
    QVERIFY2(sent == expectedSent, qPrintable(sent.join(QLatin1Char(' '))));
    // The service links no Facebook account it cannot check: the player stays who they were.
    QCOMPARE(value(network.get(), "user.userId").toInt(), userId);
    QVERIFY(value(network.get(), "authenticated").toBool());
    // ... so the login's answer carries no Facebook id, and no connection is reported as made.
    QCOMPARE(value(network.get(), "facebookId").toString(), QString());
    QCOMPARE(value(network.get(), "connected").toInt(), 0);
}

void TestGameNetworkClient::facebookLinkSurvivesAForgedBadRequest_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("trusted");

    // Both rows bring code 112 for submit_score. They differ in how it arrives: in a plain 4xx
    // body, or in an encrypted answer, which takes knowledge of the shared secret. The second
    // column tells whether the client may act on it.
    QTest::newRow("forged bad request") << "4xx=112@submit_score" << false;
    QTest::newRow("service's own answer") << "error=112@submit_score" << true;
}

// Only an answer of the service itself may disconnect Facebook and wipe the local data; a bad-request body anybody
// on the path could have written changes nothing.
void TestGameNetworkClient::facebookLinkSurvivesAForgedBadRequest()
{
    QFETCH(QString, fault);
    QFETCH(bool, trusted);

    GameNetworkFixture fixture(QStringLiteral("device-facebook-forged"));
    fixture.system().desktopPlatform = false;
    ScriptedFacebook facebook;
    facebook.grantedToken = QStringLiteral("fb-token");
    facebook.grantedPermissions = {QStringLiteral("email"), QStringLiteral("read_friendlists"), QStringLiteral("publish_actions")};
    // The session is open before the document exists. startOpened() records no call, so calls
    // holds just what the client does afterwards.
    facebook.startOpened();
    fixture.engine().rootContext()->setContextProperty(QStringLiteral("facebook"), &facebook);
    // The recorder's text ends in a closing brace, so the line break keeps the next member apart
    // from it.
    std::unique_ptr<QObject> network = startNetwork(fixture, sentRequestsRecorder() + "\nproperty int cleared: 0\nonClearAllStoragesLocally: cleared++");
    QTRY_VERIFY_WITH_TIMEOUT(value(network.get(), "userInitiallyInSync").toBool(), answerTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    // The link is written straight into the user and stored, because the service makes none
    // itself, as facebookConnect() checks. Emptying sent drops the requests of the startup.
    value(network.get(), "user.facebookId = 'fb-42'; user.facebookToken = 'fb-token'; storeUserData(); sent = []");
    const QVariantMap userBefore = value(network.get(), "localStorage.getValue('userData')").toMap();

    const quint16 port = m_service->port();
    m_service->stop();
    m_service->setExtraArguments({QStringLiteral("--fault"), fault});
    QVERIFY(m_service->start(port));
    if (!trusted) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bad request: <112>")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("HINT: KelvoGN")));
    }
    value(network.get(), "reportScore(50)");
    // Several rounds again, since one answer can start further requests such as disconnect_device.
    for (int turn = 0; turn < 5; ++turn) {
        QTest::qWait(20);
        QTRY_COMPARE_WITH_TIMEOUT(value(network.get(), "waitingForResponse").toBool(), false, answerTimeoutMs);
    }

    const QVariantMap userAfter = value(network.get(), "localStorage.getValue('userData')").toMap();
    const QStringList sent = value(network.get(), "sent").toStringList();
    if (trusted) {
        // Acting on the answer takes several steps: the session is closed, the id forgotten, the
        // local data wiped once and the service told. The disconnect request has no Facebook id,
        // so its entry ends at the colon.
        QCOMPARE(facebook.calls, QStringList{QStringLiteral("closeSession")});
        QCOMPARE(value(network.get(), "facebookId").toString(), QString());
        QCOMPARE(value(network.get(), "cleared").toInt(), 1);
        QVERIFY2(sent.contains(QStringLiteral("disconnect_device:")), qPrintable(sent.join(QLatin1Char(' '))));
    } else {
        // An empty call list shows that the client did not touch the session. The link must also
        // still be there both in memory and on disk, since a restart would read the stored copy.
        QCOMPARE(facebook.calls, QStringList());
        QCOMPARE(facebook.sessionState(), QStringLiteral("opened"));
        QCOMPARE(value(network.get(), "facebookId").toString(), QStringLiteral("fb-42"));
        QCOMPARE(userAfter.value(QStringLiteral("facebookId")), QVariant(QStringLiteral("fb-42")));
        QCOMPARE(userAfter.value(QStringLiteral("authenticationToken")), userBefore.value(QStringLiteral("authenticationToken")));
        QCOMPARE(userAfter.value(QStringLiteral("userId")), userBefore.value(QStringLiteral("userId")));
        QCOMPARE(value(network.get(), "cleared").toInt(), 0);
        QVERIFY2(!sent.contains(QStringLiteral("disconnect_device:")), qPrintable(sent.join(QLatin1Char(' '))));
    }
}

// The Q_OBJECT class is defined in this source file and not in a header, so the generated moc code
// has to be included after it.
QTEST_MAIN(TestGameNetworkClient)
#include "tst_gamenetworkclient.moc"
