/*
 * Runs WebStorage items in QML documents against a real service process and checks both ends: the
 * store through evaluated expressions, the service through a separate client login. Each test gets
 * a fresh data folder and service, startGame builds a document around the port of that service,
 * and most checks of stored data first wait for the sync to finish. Two fixtures created with the
 * same device id act as two devices of one player. Stopping the service and starting it again on
 * the same folder plays an outage.
 */
#include "GameNetworkFixture.h"
#include "ServiceProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// WebStorage against a service started by each test: local first, writes synchronised one at a time, conflicts
// between two devices of one player resolved by each strategy, offline writes kept across a restart.
class TestWebStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writesAreLocalAtOnceThenSent();
    void valuesKeepTheirTypeOnTheService_data();
    void valuesKeepTheirTypeOnTheService();
    void clearedKeysDisappearOnceConfirmed();
    void conflictsResolveByStrategy_data();
    void conflictsResolveByStrategy();
    void keysOfSecondDeviceAreFetched();
    void offlineWritesAreSentAfterARestart();
    void failedWritesDoNotStallAndAreSentAgain();
    void databasesNeverShareKeys();
    void perGameStoreIsReadOnlyInPublishBuilds();

private:
    static QString hostingUrl(quint16 port) { return QStringLiteral("http://127.0.0.1:%1/api/").arg(port); }
    // `storage` is pasted into the body of the WebStorage item, so it may hold several properties
    // separated by semicolons. With the default database "save", the key 'coins' is stored as
    // "save_coins".
    std::unique_ptr<QObject> startGame(GameNetworkFixture &fixture, const QByteArray &storage = "databaseName: \"save\"");
    // The stored text of a key of the player of a device, asked from the service directly.
    QJsonObject serverValues(const QString &deviceId, const QStringList &keys) const;
    static QVariant value(QObject *game, const QString &expression) { return GameNetworkFixture::evaluate(game, expression); }
    // An empty queue alone does not prove success: failedWritesDoNotStallAndAreSentAgain shows the
    // queue running empty while a key is still out of sync. Hence the store's own flag is asked
    // too, along with whether an answer is outstanding.
    static bool synced(QObject *game)
    {
        return value(game, QStringLiteral("store.pendingRequests().length === 0 && !gameNetwork.waitingForResponse && store.inServerSync")).toBool();
    }

    // Declared before the service, so that it is destroyed after it and the folder outlives the
    // process working in it.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<ServiceProcess> m_service;
};

namespace {

// An upper limit, not a delay: the QTRY macros poll while events are handled and go on as soon as
// their condition holds.
constexpr int answerTimeoutMs = 10000;

// The brackets let `text` be a bare value as well as a map, because the top level of a JSON
// document is an array or an object. Malformed text gives an invalid variant instead of an error.
QVariant json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0).toVariant();
}

} // namespace

// Qt Test calls this before each test function and again before each data row, so no row meets
// keys written by another. If the service does not start, the test function itself is not run.
void TestWebStorage::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<ServiceProcess>(m_data->path());
    QVERIFY2(m_service->start(), qPrintable(m_service->errorOutput()));
}

void TestWebStorage::cleanup()
{
    // The service goes first, because the next line deletes the folder it works in.
    m_service.reset();
    m_data.reset();
}

// The aliases on the root item let expressions reach both inner items by name, and the handlers
// gather signals in root properties for tests to read later. `push` changes an array in place
// without a change signal, so `conflicts` and `reads` have to be polled by evaluation, not bound
// to.
std::unique_ptr<QObject> TestWebStorage::startGame(GameNetworkFixture &fixture, const QByteArray &storage)
{
    const QByteArray document = "Item {\n"
                                "    property alias gameNetwork: gameNetwork\n"
                                "    property alias store: store\n"
                                "    property var conflicts: []\n"
                                "    property var reads: []\n"
                                "    property int cleared: 0\n"
        + GameNetworkFixture::networkDocument(hostingUrl(m_service->port()), "id: gameNetwork")
        + "\n    WebStorage {\n        id: store\n        " + storage + "\n"
          "        onWriteConflict: function(data) { conflicts.push(data) }\n"
          "        onReadValueFinished: function(data) { reads.push(data) }\n"
          "        onClearValueFinished: cleared++\n    }\n}\n";
    return fixture.create(document);
}

// Logs in with a client of its own, so the answer shows what the service holds and not what the
// store believes. `keys` are full names such as "save_coins", and each comes back as an object
// with "value" and "updated_at". A failed login gives an empty object, on which the callers'
// comparisons read empty strings and fail.
QJsonObject TestWebStorage::serverValues(const QString &deviceId, const QStringList &keys) const
{
    ServiceClient client(m_service->endpoint(TestGame::id));
    if (!client.login(deviceId))
        return {};
    return client.call({{QStringLiteral("action"), QStringLiteral("get_user_data")}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}})
        .answer.value(QStringLiteral("data")).toObject();
}

void TestWebStorage::writesAreLocalAtOnceThenSent()
{
    GameNetworkFixture fixture(QStringLiteral("ws-device"));
    std::unique_ptr<QObject> game = startGame(fixture);
    QVERIFY(game);
    value(game.get(), QStringLiteral("store.setValue('coins', 10)"));
    // Readable at once, before any answer, and marked as not yet on the service.
    QCOMPARE(value(game.get(), QStringLiteral("store.getValue('coins')")).toInt(), 10);
    // The raw entry lies under the prefixed name and wraps the value in "data", next to the sync
    // flags in "metaData".
    const QVariantMap entry = value(game.get(), QStringLiteral("store.webStorageInternal.getValue('save_coins')")).toMap();
    QCOMPARE(entry.value(QStringLiteral("data")).toInt(), 10);
    QCOMPARE(entry.value(QStringLiteral("metaData")).toMap().value(QStringLiteral("inServerSync")).toBool(), false);
    QCOMPARE(entry.value(QStringLiteral("metaData")).toMap().value(QStringLiteral("deletedLocally")).toBool(), false);

    QTRY_VERIFY_WITH_TIMEOUT(synced(game.get()), answerTimeoutMs);
    const QVariantMap meta = value(game.get(), QStringLiteral("store.getMetaValue('coins')")).toMap();
    QCOMPARE(meta.value(QStringLiteral("inServerSync")).toBool(), true);
    const QJsonObject onService = serverValues(QStringLiteral("ws-device"), {QStringLiteral("save_coins"), QStringLiteral("save____allKeys")});
    QCOMPARE(onService.value(QStringLiteral("save_coins")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("10"));
    // The local time must be the one the service answered with, compared as exact text. A time
    // taken from the device's own clock would not match.
    QCOMPARE(meta.value(QStringLiteral("updatedAt")).toString(),
             onService.value(QStringLiteral("save_coins")).toObject().value(QStringLiteral("updated_at")).toString());
    // The key index on the service knows the key with its time.
    const QJsonObject index = QJsonDocument::fromJson(onService.value(QStringLiteral("save____allKeys")).toObject()
                                                          .value(QStringLiteral("value")).toString().toUtf8()).object();
    QCOMPARE(index.value(QStringLiteral("save_coins")).toObject().value(QStringLiteral("updatedAt")).toString(), meta.value(QStringLiteral("updatedAt")).toString());

    // The same value again after the sync sends nothing; a second write carries the time of the first answer.
    value(game.get(), QStringLiteral("store.setValue('coins', 10)"));
    // Asked without waiting, as a write that had been queued would show here at once.
    QCOMPARE(value(game.get(), QStringLiteral("store.pendingRequests().length")).toInt(), 0);
    value(game.get(), QStringLiteral("store.setValue('coins', 11)"));
    QTRY_VERIFY_WITH_TIMEOUT(synced(game.get()), answerTimeoutMs);
    // The second write follows a confirmed first one from the same device, so it must not be taken
    // for a conflict.
    QCOMPARE(value(game.get(), QStringLiteral("conflicts.length")).toInt(), 0);
    QCOMPARE(serverValues(QStringLiteral("ws-device"), {QStringLiteral("save_coins")}).value(QStringLiteral("save_coins")).toObject()
                 .value(QStringLiteral("value")).toString(), QStringLiteral("11"));
}

// `script` is JavaScript source, so texts carry their own quotes; `wire` is the exact text the
// service keeps, and `readBack` is what another device gets from it.
void TestWebStorage::valuesKeepTheirTypeOnTheService_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QVariant>("readBack");
    QTest::newRow("text without quotes") << "'abc'" << "abc" << QVariant(QStringLiteral("abc"));
    QTest::newRow("map as json") << "({a: [1, 2]})" << "{\"a\":[1,2]}" << json("{\"a\":[1,2]}");
    // A bare _deleted_ on the service marks a cleared key, as clearedKeysDisappearOnceConfirmed
    // shows. The same word written as a value therefore travels in JSON quotes, and the quotes are
    // gone again on reading.
    QTest::newRow("text that reads like the deleted marker") << "'_deleted_'" << "\"_deleted_\"" << QVariant(QStringLiteral("_deleted_"));
}

// A second device of the same player reads what the first wrote.
void TestWebStorage::valuesKeepTheirTypeOnTheService()
{
    QFETCH(QString, script);
    QFETCH(QString, wire);
    QFETCH(QVariant, readBack);
    GameNetworkFixture first(QStringLiteral("ws-types"));
    std::unique_ptr<QObject> writer = startGame(first);
    value(writer.get(), QStringLiteral("store.setValue('thing', %1)").arg(script));
    // The reader must not start before the value has arrived; it could otherwise look at a service
    // that does not have the key yet.
    QTRY_VERIFY_WITH_TIMEOUT(synced(writer.get()), answerTimeoutMs);
    QCOMPARE(serverValues(QStringLiteral("ws-types"), {QStringLiteral("save_thing")}).value(QStringLiteral("save_thing")).toObject()
                 .value(QStringLiteral("value")).toString(), wire);

    GameNetworkFixture second(QStringLiteral("ws-types"));
    std::unique_ptr<QObject> reader = startGame(second);
    // The reader begins without the key and receives it in the background, so undefined is
    // expected for a while.
    QTRY_VERIFY_WITH_TIMEOUT(value(reader.get(), QStringLiteral("store.getValue('thing') !== undefined")).toBool(), answerTimeoutMs);
    QCOMPARE(value(reader.get(), QStringLiteral("store.getValue('thing')")), readBack);
}

void TestWebStorage::clearedKeysDisappearOnceConfirmed()
{
    GameNetworkFixture fixture(QStringLiteral("ws-clear"));
    std::unique_ptr<QObject> game = startGame(fixture);
    value(game.get(), QStringLiteral("store.setValue('coins', 5)"));
    // The key has to be known to the service first, so that clearing it has something to replace
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(synced(game.get()), answerTimeoutMs);
    value(game.get(), QStringLiteral("store.clearValue('coins')"));
    // For the reader of the store the value is gone at once; the entry behind it is checked only
    // after the service has confirmed.
    QVERIFY(!value(game.get(), QStringLiteral("store.getValue('coins')")).isValid());
    QTRY_COMPARE_WITH_TIMEOUT(value(game.get(), QStringLiteral("cleared")).toInt(), 1, answerTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(synced(game.get()), answerTimeoutMs);
    QVERIFY(!value(game.get(), QStringLiteral("store.webStorageInternal.getValue('save_coins')")).isValid());
    QVERIFY(!value(game.get(), QStringLiteral("store.getAllKeysLocal()['save_coins']")).isValid());
    // The service does not lose the key: it keeps the marker as its value.
    QCOMPARE(serverValues(QStringLiteral("ws-clear"), {QStringLiteral("save_coins")}).value(QStringLiteral("save_coins")).toObject()
                 .value(QStringLiteral("value")).toString(), QStringLiteral("_deleted_"));
}

// The first device writes `serverValue`, the second `clientValue`; `local` is what the second
// device ends up with and `onService` what the service holds afterwards. In the merge rows the
// shared member c tells who wins: 1 comes from the service, 2 from the client. The order of
// members plays no part, since variant maps are sorted by key.
void TestWebStorage::conflictsResolveByStrategy_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QString>("serverValue");
    QTest::addColumn<QString>("clientValue");
    QTest::addColumn<QVariant>("local");
    QTest::addColumn<QVariant>("onService");

    QTest::newRow("server merges client") << "serverDataMergesClientData" << "{a: 1, c: 1}" << "{b: 2, c: 2}"
                                          << json("{\"b\":2,\"c\":1,\"a\":1}") << json("{\"b\":2,\"c\":1,\"a\":1}");
    QTest::newRow("client merges server") << "clientDataMergesServerData" << "{a: 1, c: 1}" << "{b: 2, c: 2}"
                                          << json("{\"a\":1,\"c\":2,\"b\":2}") << json("{\"a\":1,\"c\":2,\"b\":2}");
    QTest::newRow("server overwrites client") << "serverDataOverwritesClientData" << "{a: 1}" << "{b: 2}"
                                              << json("{\"a\":1}") << json("{\"a\":1}");
    QTest::newRow("client overwrites server") << "clientDataOverwritesServerData" << "{a: 1}" << "{b: 2}"
                                              << json("{\"b\":2}") << json("{\"b\":2}");
    // Nothing is merged or overwritten here: the device keeps its own {b: 2} and the service keeps
    // {a: 1}, so this is the one row whose two results differ.
    QTest::newRow("user resolves") << "userResolve" << "{a: 1}" << "{b: 2}" << json("{\"b\":2}") << json("{\"a\":1}");
    // A text from the service taken whole, not spread into members "0", "1", ...
    QTest::newRow("server text over client map") << "serverDataMergesClientData" << "'abc'" << "{b: 2}"
                                                 << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abc"));
}

// Two devices of one player write the same key; the second did not know the first write.
void TestWebStorage::conflictsResolveByStrategy()
{
    QFETCH(QString, strategy);
    QFETCH(QString, serverValue);
    QFETCH(QString, clientValue);
    QFETCH(QVariant, local);
    QFETCH(QVariant, onService);
    // An announced message that never comes fails the test, so each strategy is required to log
    // the conflict, the overwriting ones included.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("WebStorage conflict")));

    GameNetworkFixture phone(QStringLiteral("ws-conflict"));
    std::unique_ptr<QObject> first = startGame(phone);
    // This device has written nothing yet, so either sign of a finished first exchange will do.
    QTRY_VERIFY_WITH_TIMEOUT(synced(first.get()) || value(first.get(), QStringLiteral("store.initiallyInServerSync")).toBool(), answerTimeoutMs);
    value(first.get(), QStringLiteral("store.setValue('k', %1)").arg(serverValue));
    QTRY_VERIFY_WITH_TIMEOUT(synced(first.get()), answerTimeoutMs);

    GameNetworkFixture tablet(QStringLiteral("ws-conflict"));
    // No wait may be put between this start and the write that follows. Given time, the tablet
    // would fetch the phone's value first, and its write would be an ordinary update without a
    // conflict.
    std::unique_ptr<QObject> second = startGame(tablet, "databaseName: \"save\"; dataConflictStrategy: \"" + strategy.toUtf8()
                                                            + "\"; ignoredKeysForServerSyncMap: ({})");
    // Written before the second device has read anything from the service.
    value(second.get(), QStringLiteral("store.setValue('k', %1)").arg(clientValue));
    QTRY_COMPARE_WITH_TIMEOUT(value(second.get(), QStringLiteral("conflicts.length")).toInt() > 0, true, answerTimeoutMs);
    // Most strategies leave the service with something other than the first device's value, so the
    // sync has to settle before either side is read.
    QTRY_VERIFY_WITH_TIMEOUT(synced(second.get()), answerTimeoutMs);

    const QVariantMap conflict = value(second.get(), QStringLiteral("conflicts[0]")).toMap();
    // The conflict names the key as the document wrote it, without the database prefix.
    QCOMPARE(conflict.value(QStringLiteral("key")).toString(), QStringLiteral("k"));
    QCOMPARE(conflict.value(QStringLiteral("usedDataConflictStrategy")).toString(), strategy);
    QCOMPARE(value(second.get(), QStringLiteral("store.getValue('k')")), local);
    const QString stored = serverValues(QStringLiteral("ws-conflict"), {QStringLiteral("save_k")}).value(QStringLiteral("save_k")).toObject()
                               .value(QStringLiteral("value")).toString();
    // A stored map parses as JSON, while a bare text such as abc does not and leaves a null
    // document; the text itself is compared then.
    const QJsonDocument parsed = QJsonDocument::fromJson(stored.toUtf8());
    QCOMPARE(parsed.isNull() ? QVariant(stored) : parsed.toVariant(), onService);
}

void TestWebStorage::keysOfSecondDeviceAreFetched()
{
    GameNetworkFixture phone(QStringLiteral("ws-fetch"));
    std::unique_ptr<QObject> first = startGame(phone);
    value(first.get(), QStringLiteral("store.setValue('level', 3); store.setValue('name', 'Ann')"));
    QTRY_VERIFY_WITH_TIMEOUT(synced(first.get()), answerTimeoutMs);

    GameNetworkFixture tablet(QStringLiteral("ws-fetch"));
    std::unique_ptr<QObject> second = startGame(tablet);
    // The strict comparison demands the number 3. The service keeps values as text, so a "3" that
    // was not converted back would never match.
    QTRY_VERIFY_WITH_TIMEOUT(value(second.get(), QStringLiteral("store.getValue('name') === 'Ann' && store.getValue('level') === 3")).toBool(), answerTimeoutMs);
    const QVariantList reads = value(second.get(), QStringLiteral("reads")).toList();
    QStringList keys;
    for (const QVariant &read : reads)
        keys.append(read.toMap().value(QStringLiteral("key")).toString());
    // Unlike the conflict data, the read signal reports the full stored names, prefix included.
    QVERIFY(keys.contains(QStringLiteral("save_level")));
    QVERIFY(keys.contains(QStringLiteral("save_name")));
}

void TestWebStorage::offlineWritesAreSentAfterARestart()
{
    const quint16 port = m_service->port();
    m_service->stop();
    GameNetworkFixture fixture(QStringLiteral("ws-offline"));
    std::unique_ptr<QObject> game = startGame(fixture);
    // Three writes to two keys make three queue entries, as the two for a are not folded into one.
    // The order matters: sent out of turn, a could end as 1 instead of 3.
    value(game.get(), QStringLiteral("store.setValue('a', 1); store.setValue('b', 2); store.setValue('a', 3)"));
    // The queue is measured only after a connection attempt has failed, which shows that such a
    // failure leaves the entries in place.
    QTRY_VERIFY_WITH_TIMEOUT(value(game.get(), QStringLiteral("gameNetwork.connectionError && !gameNetwork.waitingForResponse")).toBool(), answerTimeoutMs);
    QCOMPARE(value(game.get(), QStringLiteral("store.webStorageInternal.getValue('_requestQueue').length")).toInt(), 3);
    // The document has to be gone before the engine is restarted, as QML objects must not outlive
    // their engine.
    game.reset();

    QVERIFY(m_service->start(port));
    fixture.restartEngine();
    game = startGame(fixture);
    // Checked straight after the start without waiting for the login, so the value has to come
    // from local storage.
    QCOMPARE(value(game.get(), QStringLiteral("store.getValue('a')")).toInt(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(value(game.get(), QStringLiteral("gameNetwork.authenticated")).toBool(), answerTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(synced(game.get()), answerTimeoutMs);
    QCOMPARE(value(game.get(), QStringLiteral("store.webStorageInternal.getValue('_requestQueue').length")).toInt(), 0);
    const QJsonObject onService = serverValues(QStringLiteral("ws-offline"), {QStringLiteral("save_a"), QStringLiteral("save_b")});
    QCOMPARE(onService.value(QStringLiteral("save_a")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("3"));
    QCOMPARE(onService.value(QStringLiteral("save_b")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("2"));
    QCOMPARE(value(game.get(), QStringLiteral("store.getMetaValue('a').inServerSync")).toBool(), true);
}

void TestWebStorage::failedWritesDoNotStallAndAreSentAgain()
{
    // The game stays alive across both restarts and its document holds the address it was built
    // with, so the service must come back on this same port.
    const quint16 port = m_service->port();
    GameNetworkFixture fixture(QStringLiteral("ws-fail"));
    std::unique_ptr<QObject> game = startGame(fixture);
    // The first exchange is completed while the service still works, so what fails later is the
    // writes alone.
    QTRY_VERIFY_WITH_TIMEOUT(value(game.get(), QStringLiteral("store.initiallyInServerSync")).toBool(), answerTimeoutMs);
    m_service->stop();
    m_service->setExtraArguments({QStringLiteral("--fault"), QStringLiteral("5xx@set_user_data")});
    QVERIFY(m_service->start(port));
    // One call covers one message. Two writes fail, so the expectation is registered twice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer for set_data")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer for set_data")));
    value(game.get(), QStringLiteral("store.setValue('x', 1); store.setValue('y', 2)"));
    // A write answered with a failure leaves the queue, so y gets its turn after x. This differs
    // from an unreachable service, where the queue is kept.
    QTRY_VERIFY_WITH_TIMEOUT(value(game.get(), QStringLiteral("store.pendingRequests().length === 0")).toBool(), answerTimeoutMs);
    QCOMPARE(value(game.get(), QStringLiteral("store.getMetaValue('x').inServerSync")).toBool(), false);

    m_service->stop();
    m_service->setExtraArguments({});
    QVERIFY(m_service->start(port));
    // The queue is empty by now, so what is sent again must come from the keys still marked as out
    // of sync.
    value(game.get(), QStringLiteral("gameNetwork.sync()"));
    QTRY_VERIFY_WITH_TIMEOUT(value(game.get(), QStringLiteral("store.getMetaValue('x').inServerSync && store.getMetaValue('y').inServerSync")).toBool(), answerTimeoutMs);
    const QJsonObject onService = serverValues(QStringLiteral("ws-fail"), {QStringLiteral("save_x"), QStringLiteral("save_y")});
    QCOMPARE(onService.value(QStringLiteral("save_x")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("1"));
    QCOMPARE(onService.value(QStringLiteral("save_y")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("2"));
}

// Joined with a plain underscore, database a with key b_c and database a_b with key c would both
// become a_b_c. An underscore inside the database name is doubled, which gives a_b_c for the first
// and a__b_c for the second.
void TestWebStorage::databasesNeverShareKeys()
{
    GameNetworkFixture fixture(QStringLiteral("ws-keys"));
    // startGame builds a document with a single store, so this test writes its own with two.
    const QByteArray document = "Item {\n    property alias gameNetwork: gameNetwork\n"
        + GameNetworkFixture::networkDocument(hostingUrl(m_service->port()), "id: gameNetwork")
        + "\n    WebStorage { id: one; objectName: \"one\"; databaseName: \"a\" }\n"
          "    WebStorage { id: two; objectName: \"two\"; databaseName: \"a_b\" }\n"
          "    function bothSynced() { return one.pendingRequests().length === 0 && two.pendingRequests().length === 0 && one.inServerSync && two.inServerSync }\n"
          "}\n";
    std::unique_ptr<QObject> game = fixture.create(document);
    value(game.get(), QStringLiteral("one.setValue('b_c', 'first'); two.setValue('c', 'second')"));
    QTRY_VERIFY_WITH_TIMEOUT(value(game.get(), QStringLiteral("bothSynced() && !gameNetwork.waitingForResponse")).toBool(), answerTimeoutMs);
    QCOMPARE(value(game.get(), QStringLiteral("one.getValue('b_c')")).toString(), QStringLiteral("first"));
    QCOMPARE(value(game.get(), QStringLiteral("two.getValue('c')")).toString(), QStringLiteral("second"));
    const QJsonObject onService = serverValues(QStringLiteral("ws-keys"), {QStringLiteral("a_b_c"), QStringLiteral("a__b_c")});
    QCOMPARE(onService.value(QStringLiteral("a_b_c")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("first"));
    QCOMPARE(onService.value(QStringLiteral("a__b_c")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("second"));
}

void TestWebStorage::perGameStoreIsReadOnlyInPublishBuilds()
{
    GameNetworkFixture fixture(QStringLiteral("ws-publish"));
    // Set before the document is created, so the store finds a publish build from its first
    // moment.
    fixture.system().publishBuild = true;
    std::unique_ptr<QObject> game = startGame(fixture, "databaseName: \"balance\"; perUserStore: false");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("read-only in publish builds")));
    QCOMPARE(value(game.get(), QStringLiteral("store.setValue('speed', 3)")).toBool(), false);
    // The refused write must leave no local trace either, or the device would go on with a value
    // the service never got.
    QVERIFY(!value(game.get(), QStringLiteral("store.getValue('speed')")).isValid());
}

QTEST_MAIN(TestWebStorage)
#include "tst_webstorage.moc"
