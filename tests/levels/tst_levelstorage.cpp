/*
 * Exercises level storage from QML: the script helpers for time text and file names, the local
 * `LevelStorage`, the store for downloaded levels, and the web container that converts between
 * server records and local levels. Tests create a QML object through the `StorageFixture`,
 * evaluate script expressions in its scope and compare the results as JSON. Persistence is tested
 * by waiting for writes, destroying the storage, restarting the engine and loading again. The
 * fixture is replaced around test runs, so a test starts with a new one, and the storage objects
 * are locals that go before it.
 */
#include "StorageFixture.h"
#include "storage/StorageWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Has to stand in front of the root object, as QML accepts imports only at the top of a document.
const QByteArray logicImport = "import \"qrc:/qml/Kelvo/levels/LevelStorageLogic.js\" as Logic\n";

// Carries a script value over to C++ as JSON text. The text is wrapped in brackets because a JSON
// document in Qt needs an array or object at the top, so `3` is parsed as `[3]` and taken from
// index 0. Empty text gives an empty array, and `at(0)` then returns an undefined value. The
// expression is evaluated once, so callers can pass calls with side effects such as `saveLevel`.
QJsonValue jsonOf(QObject *scope, const QString &expression)
{
    const QString text = StorageFixture::evaluate(scope, QStringLiteral("JSON.stringify(%1)").arg(expression)).toString();
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
}

// Text that does not parse gives an empty object, so a typing error in an expected value shows up
// as a comparison with `{}`.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Checks the shape only, for times taken from the running clock: a weekday that does not fit its
// date would still match. Exact values are compared in `timeTextIsTheHttpDateForm`.
const QRegularExpression timeText(QStringLiteral(
    "^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT$"));

} // namespace

class LevelStorageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timeTextIsTheHttpDateForm_data();
    void timeTextIsTheHttpDateForm();
    void firstSaveCreatesIdAndTimes();
    void resavingKeepsIdAndCreationTime();
    void levelsSurviveARestart_data();
    void levelsSurviveARestart();
    void removedLevelIsGoneFromRecordAndList();
    void savedRecordIsACopy();
    void downloadedLevelsAreMarkedAndReturned();
    void hostileServerRecordsChangeNothingReserved_data();
    void hostileServerRecordsChangeNothingReserved();
    void localLevelBecomesServerParameters_data();
    void localLevelBecomesServerParameters();
    void communityContainerRoutesToTheEditor();
    void exportNamesStayOneFileName_data();
    void exportNamesStayOneFileName();

private:
    // The caller owns the returned object and must let it go before `m_fixture` is reset or its
    // engine restarted.
    std::unique_ptr<QObject> createStorage(const QByteArray &location);
    std::unique_ptr<StorageFixture> m_fixture;
};

void LevelStorageTest::initTestCase()
{
    // Type registration holds for the whole process and not for one engine, so once is enough
    // although fixtures and engines are replaced later.
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
}

// Qt Test calls this before each test function and again before each data row, so rows do not
// share a fixture.
void LevelStorageTest::init()
{
    m_fixture = std::make_unique<StorageFixture>();
}

void LevelStorageTest::cleanup()
{
    m_fixture.reset();
}

// The location is pasted into QML source between double quotes, so it must not contain a quote or
// a backslash.
std::unique_ptr<QObject> LevelStorageTest::createStorage(const QByteArray &location)
{
    return m_fixture->create("LevelStorage { storageLocation: \"" + location + "\" }");
}

// The dates are script expressions. `Date.UTC` counts months from 0, so `4` in the first row is
// May and `11` in the last is December.
void LevelStorageTest::timeTextIsTheHttpDateForm_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << "Date.UTC(2012, 4, 6, 11, 10, 59)" << "Sun, 06 May 2012 11:10:59 GMT";
    QTest::newRow("single digits padded") << "Date.UTC(2021, 0, 1, 1, 2, 3)" << "Fri, 01 Jan 2021 01:02:03 GMT";
    QTest::newRow("end of a leap year") << "Date.UTC(2024, 11, 31, 23, 59, 59)" << "Tue, 31 Dec 2024 23:59:59 GMT";
}

// Both the input and the expected text are in UTC, so the result must not depend on the time zone
// of the machine.
void LevelStorageTest::timeTextIsTheHttpDateForm()
{
    QFETCH(QString, date);
    QFETCH(QString, expected);
    std::unique_ptr<QObject> scope = m_fixture->create(logicImport + "QtObject {}");
    QVERIFY(scope);
    QCOMPARE(StorageFixture::evaluate(scope.get(), QStringLiteral("Logic.utcTimeText(new Date(%1))").arg(date)).toString(),
             expected);
}

// The level is saved without a `levelId`, so the storage has to choose one and fill in the times
// and its own location. The returned record, the stored "levels" list and the `allLevels` property
// must then agree.
void LevelStorageTest::firstSaveCreatesIdAndTimes()
{
    std::unique_ptr<QObject> storage = createStorage("authorGenerated");
    QVERIFY(storage);
    const QJsonObject saved = jsonOf(storage.get(),
        QStringLiteral("saveLevel({levelMetaData: {levelName: \"one\"}, entityData: {e1: {entityId: \"e1\", entityType: \"box\", x: 3}}})"))
                                  .toObject();
    const QJsonObject metaData = saved.value(QStringLiteral("levelMetaData")).toObject();
    const int id = metaData.value(QStringLiteral("levelId")).toInt();
    // An absent or non-numeric id reads as 0 through `toInt()` and fails the lower bound.
    QVERIFY2(id >= 1 && id <= 10001, qPrintable(QString::number(id)));
    QVERIFY(timeText.match(metaData.value(QStringLiteral("creationTime")).toString()).hasMatch());
    // On a first save both times must be the same text, so they cannot come from two clock
    // readings that fall into different seconds.
    QCOMPARE(metaData.value(QStringLiteral("creationTime")), metaData.value(QStringLiteral("lastModificationTime")));
    QCOMPARE(metaData.value(QStringLiteral("storageLocation")).toString(), QStringLiteral("authorGenerated"));
    const QJsonArray levels = jsonOf(storage.get(), QStringLiteral("getValue(\"levels\")")).toArray();
    QCOMPARE(levels.size(), 1);
    // The list holds the metadata alone, without `entityData`, and must equal the metadata in the
    // returned record.
    QCOMPARE(levels.at(0).toObject(), metaData);
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("allLevels")).toArray(), levels);
}

// Time texts have a resolution of one second, so two quick saves could carry equal times. The test
// therefore backdates the level to 2012 before saving it again: the creation time has to stay
// there while the modification time moves on.
void LevelStorageTest::resavingKeepsIdAndCreationTime()
{
    std::unique_ptr<QObject> storage = createStorage("authorGenerated");
    QVERIFY(storage);
    // The backdated level is written both to the "levels" list and to the record under its id, so
    // the old date is found whichever of the two the next save reads. The function wrapper keeps
    // `first` local and makes the statements a single expression.
    StorageFixture::evaluate(storage.get(), QStringLiteral(
        "(function() { var first = saveLevel({levelMetaData: {levelName: \"one\"}});"
        " first.levelMetaData.creationTime = \"Sun, 06 May 2012 11:10:59 GMT\";"
        " first.levelMetaData.lastModificationTime = first.levelMetaData.creationTime;"
        " setValue(\"levels\", [first.levelMetaData]); setValue(first.levelMetaData.levelId, first);"
        " first.customData = {score: 3}; saveLevel(first); })()"));
    const QJsonArray levels = jsonOf(storage.get(), QStringLiteral("getValue(\"levels\")")).toArray();
    QCOMPARE(levels.size(), 1);
    const QJsonObject metaData = levels.at(0).toObject();
    QCOMPARE(metaData.value(QStringLiteral("creationTime")).toString(), QStringLiteral("Sun, 06 May 2012 11:10:59 GMT"));
    QVERIFY(metaData.value(QStringLiteral("lastModificationTime")) != metaData.value(QStringLiteral("creationTime")));
    const QJsonObject record =
        jsonOf(storage.get(), QStringLiteral("getLevel(%1)").arg(metaData.value(QStringLiteral("levelId")).toInt())).toObject();
    // The data added between the two saves must be in the record, which shows that saving again
    // replaces the content and not just the times.
    QCOMPARE(record.value(QStringLiteral("customData")).toObject().value(QStringLiteral("score")).toInt(), 3);
}

void LevelStorageTest::levelsSurviveARestart_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("author") << QByteArray("authorGenerated");
    QTest::newRow("application documents") << QByteArray("applicationQML");
    QTest::newRow("application files") << QByteArray("applicationJSON");
}

// Saves a level, starts a new engine and compares the loaded record with the one `saveLevel`
// returned. The level holds nested objects, a fraction and an array, so a storage format that
// flattens or rounds values would fail.
void LevelStorageTest::levelsSurviveARestart()
{
    QFETCH(QByteArray, location);
    const QString save = QStringLiteral(
        "saveLevel({levelMetaData: {levelName: \"kept\", levelBaseName: \"grass\"},"
        " entityData: {e1: {entityId: \"e1\", entityType: \"tower\", variationType: \"big\", x: 16, y: 32, rotation: 90}},"
        " editableComponentData: {Physics: {gravity: {x: 0, y: 9.8}}}, customData: {coins: [1, 2]}})");
    QJsonObject saved;
    {
        // The inner block destroys the storage before the engine is restarted. The wait for writes
        // needs the living object, so it comes last inside the block.
        std::unique_ptr<QObject> storage = createStorage(location);
        QVERIFY(storage);
        saved = jsonOf(storage.get(), save).toObject();
        StorageFixture::waitForWrites(storage.get());
    }
    m_fixture->restartEngine();
    std::unique_ptr<QObject> storage = createStorage(location);
    QVERIFY(storage);
    StorageFixture::evaluate(storage.get(), QStringLiteral("loadAllLevels()"));
    const QJsonObject metaData = saved.value(QStringLiteral("levelMetaData")).toObject();
    // Exactly one entry is expected, so a level that is listed twice after loading fails as well.
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("allLevels")).toArray(), QJsonArray{metaData});
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("getLevel(%1)").arg(metaData.value(QStringLiteral("levelId")).toInt())).toObject(),
             saved);
}

// Uses explicit ids, so that level 6 can show that only the requested level goes. Level 5 is
// fetched just before its removal, after which `currentActiveLevel` must be undefined and not
// point to a removed level.
void LevelStorageTest::removedLevelIsGoneFromRecordAndList()
{
    std::unique_ptr<QObject> storage = createStorage("authorGenerated");
    QVERIFY(storage);
    StorageFixture::evaluate(storage.get(), QStringLiteral(
        "saveLevel({levelMetaData: {levelId: 5, levelName: \"gone\"}}); saveLevel({levelMetaData: {levelId: 6}});"
        " getLevel(5); removeLevel(5)"));
    // The comparison with `undefined` is made in the script, because undefined has no JSON form of
    // its own to compare in C++.
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("getValue(5) === undefined")).toBool(), true);
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("currentActiveLevel === undefined")).toBool(), true);
    const QJsonArray levels = jsonOf(storage.get(), QStringLiteral("getValue(\"levels\")")).toArray();
    QCOMPARE(levels.size(), 1);
    QCOMPARE(levels.at(0).toObject().value(QStringLiteral("levelId")).toInt(), 6);
    // Removing an unknown id keeps what is stored.
    StorageFixture::evaluate(storage.get(), QStringLiteral("removeLevel(99)"));
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("getValue(\"levels\").length")).toInt(), 1);
}

// Changes the caller's object after saving, once in the metadata and once in `customData`. A
// shallow copy would share these nested objects and show "after" and 2, so the copy has to be deep
// for the record and for the list entry.
void LevelStorageTest::savedRecordIsACopy()
{
    std::unique_ptr<QObject> storage = createStorage("authorGenerated");
    QVERIFY(storage);
    StorageFixture::evaluate(storage.get(), QStringLiteral(
        "(function() { var mine = {levelMetaData: {levelId: 3, levelName: \"before\"}, customData: {a: 1}};"
        " saveLevel(mine); mine.levelMetaData.levelName = \"after\"; mine.customData.a = 2; })()"));
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("getLevel(3).levelMetaData.levelName")).toString(), QStringLiteral("before"));
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("allLevels[0].levelName")).toString(), QStringLiteral("before"));
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("getLevel(3).customData.a")).toInt(), 1);
}

// Follows a downloaded level through saving, an engine restart and removal. `isLevelDownloaded`
// has to follow the stored state at each stage, including after `loadAllLevels` in the new engine.
void LevelStorageTest::downloadedLevelsAreMarkedAndReturned()
{
    const QByteArray document = "LevelStorageDownloadedLevels {}";
    {
        std::unique_ptr<QObject> storage = m_fixture->create(document);
        QVERIFY(storage);
        QCOMPARE(jsonOf(storage.get(), QStringLiteral("isLevelDownloaded(7)")).toBool(), false);
        // The inner parentheses form a comma expression: the level is saved first, then 7 becomes
        // the only argument of `getLevel`. Without them `getLevel` would receive two arguments,
        // the first being the result of the save.
        const QJsonObject record = jsonOf(storage.get(), QStringLiteral(
            "getLevel((saveLevel({levelMetaData: {levelId: 7, levelName: \"from afar\", levelBaseUrl: \"file:///tmp/evil.qml\"},"
            " entityData: {e1: {entityType: \"box\"}}}), 7))")).toObject();
        const QJsonObject metaData = record.value(QStringLiteral("levelMetaData")).toObject();
        QCOMPARE(metaData.value(QStringLiteral("levelName")).toString(), QStringLiteral("from afar"));
        // The document URL that came with the level must not be stored, whereas its name is kept.
        QVERIFY(!metaData.contains(QStringLiteral("levelBaseUrl")));
        QVERIFY(timeText.match(metaData.value(QStringLiteral("lastDownloadedTime")).toString()).hasMatch());
        QCOMPARE(jsonOf(storage.get(), QStringLiteral("isLevelDownloaded(7)")).toBool(), true);
        QCOMPARE(jsonOf(storage.get(), QStringLiteral("isLevelDownloaded(\"7\") && isLevelDownloaded(8)")).toBool(), false);
        // A level without its server id is refused rather than stored under "undefined".
        QCOMPARE(jsonOf(storage.get(), QStringLiteral("saveLevel({levelMetaData: {}}) === undefined")).toBool(), true);
        // The writes are waited for on the inner object in `webStorageInternal`, not on the outer
        // store.
        StorageFixture::waitForWrites(storage->property("webStorageInternal").value<QObject *>());
    }
    m_fixture->restartEngine();
    std::unique_ptr<QObject> storage = m_fixture->create(document);
    QVERIFY(storage);
    StorageFixture::evaluate(storage.get(), QStringLiteral("loadAllLevels()"));
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("isLevelDownloaded(7)")).toBool(), true);
    StorageFixture::evaluate(storage.get(), QStringLiteral("removeLevel(7)"));
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("isLevelDownloaded(7)")).toBool(), false);
    QCOMPARE(jsonOf(storage.get(), QStringLiteral("getLevel(7) === undefined")).toBool(), true);
}

// The `data` field of a server record is a JSON string inside JSON, hence the escaped quotes
// within raw literals. In the expected metadata, `levelId` and `levelName` repeat the server's
// `id` and `name`, `storageLocation` is "userGenerated" and `data` is null, since its content
// moves to the metadata and to the maps of the record.
void LevelStorageTest::hostileServerRecordsChangeNothingReserved_data()
{
    QTest::addColumn<QByteArray>("serverRecord");
    QTest::addColumn<QByteArray>("expectedMetaData");
    QTest::addColumn<QStringList>("expectedMaps");

    // `difficulty` moves from the custom metadata to the top level of the metadata, while
    // `customData` becomes a map beside it.
    QTest::newRow("custom metadata travels")
        << QByteArray(R"({"id": 41, "name": "hill", "data": "{\"customLevelMetaData\": {\"difficulty\": \"hard\"}, \"customData\": {\"a\": 1}}"})")
        << QByteArray(R"({"id": 41, "name": "hill", "levelId": 41, "levelName": "hill", "storageLocation": "userGenerated", "data": null, "difficulty": "hard"})")
        << QStringList{QStringLiteral("customData")};
    // Custom metadata must not override what the container sets: the id stays 42 and not 1, the
    // name stays "mine", and `publishedLevelId` is dropped altogether.
    QTest::newRow("reserved keys in the custom metadata")
        << QByteArray(R"({"id": 42, "name": "mine", "data": "{\"customLevelMetaData\": {\"levelId\": 1, \"levelName\": \"yours\", \"storageLocation\": \"authorGenerated\", \"publishedLevelId\": 7}}"})")
        << QByteArray(R"({"id": 42, "name": "mine", "levelId": 42, "levelName": "mine", "storageLocation": "userGenerated", "data": null})")
        << QStringList{};
    // `levelBaseUrl` is dropped both from the record itself and from the custom metadata.
    // `levelBaseName` passes, as it is expected in the result.
    QTest::newRow("a foreign document to run")
        << QByteArray(R"({"id": 43, "name": "x", "levelBaseUrl": "http://example.invalid/a.qml", "data": "{\"customLevelMetaData\": {\"levelBaseUrl\": \"file:///etc/a.qml\", \"levelBaseName\": \"grass\"}}"})")
        << QByteArray(R"({"id": 43, "name": "x", "levelId": 43, "levelName": "x", "storageLocation": "userGenerated", "data": null, "levelBaseName": "grass"})")
        << QStringList{};
    // A level whose data cannot be parsed is still listed, just without custom metadata or maps.
    QTest::newRow("data that is no JSON")
        << QByteArray(R"({"id": 44, "name": "y", "data": "{not json"})")
        << QByteArray(R"({"id": 44, "name": "y", "levelId": 44, "levelName": "y", "storageLocation": "userGenerated", "data": null})")
        << QStringList{};
    // Only objects count as maps. The arrays and the string are dropped, and
    // `editableComponentData` alone remains.
    QTest::newRow("maps of the wrong kind")
        << QByteArray(R"({"id": 45, "name": "z", "data": "{\"customLevelMetaData\": [1], \"entityData\": \"boom\", \"customData\": [2], \"editableComponentData\": {\"P\": {}}}"})")
        << QByteArray(R"({"id": 45, "name": "z", "levelId": 45, "levelName": "z", "storageLocation": "userGenerated", "data": null})")
        << QStringList{QStringLiteral("editableComponentData")};
}

// JSON text is also a valid script literal, so the record can be pasted straight into the call.
// The entries `7` and `null` beside it are no records and must be skipped without stopping the
// parse, leaving exactly one level.
void LevelStorageTest::hostileServerRecordsChangeNothingReserved()
{
    QFETCH(QByteArray, serverRecord);
    QFETCH(QByteArray, expectedMetaData);
    QFETCH(QStringList, expectedMaps);
    std::unique_ptr<QObject> container = m_fixture->create("LevelStorageWebContainer {}");
    QVERIFY(container);
    StorageFixture::evaluate(container.get(), QStringLiteral("parseLevels([%1, 7, null])").arg(QString::fromUtf8(serverRecord)));
    QCOMPARE(jsonOf(container.get(), QStringLiteral("allLevels")).toArray(), QJsonArray{objectOf(expectedMetaData)});
    // With the metadata taken out, the remaining keys must be exactly the accepted maps, so an
    // extra key fails as much as an absent one.
    QJsonObject record = jsonOf(container.get(), QStringLiteral("__allLevelsModifiedForLocalUsage[0]")).toObject();
    record.remove(QStringLiteral("levelMetaData"));
    QCOMPARE(record.keys(), expectedMaps);
}

// Covers the reverse direction, from a local level to the parameters of a server request. A
// `levelId` in the result refers to a level on the server, and its absence means a new one. Name,
// description and `fields` go to the top level, other metadata goes to `customLevelMetaData`, and
// local bookkeeping such as `storageLocation` is left out.
void LevelStorageTest::localLevelBecomesServerParameters_data()
{
    QTest::addColumn<QByteArray>("localLevel");
    QTest::addColumn<QByteArray>("expected");
    // The server id 12 comes from `publishedLevelId`. The local id 3 must not be sent, as it could
    // belong to another level on the server.
    QTest::newRow("published author level updates its copy")
        << QByteArray(R"({"levelMetaData": {"levelId": 3, "levelName": "n", "storageLocation": "authorGenerated", "publishedLevelId": 12, "difficulty": 2}, "customData": {"c": 1}})")
        << QByteArray(R"({"levelId": 12, "name": "n", "data": {"customLevelMetaData": {"difficulty": 2}, "customData": {"c": 1}}})");
    // Without a `publishedLevelId` no id is sent, although the level has the local id 3.
    QTest::newRow("new author level")
        << QByteArray(R"({"levelMetaData": {"levelId": 3, "storageLocation": "authorGenerated", "description": "d"}, "fields": {"k": "v"}})")
        << QByteArray(R"({"description": "d", "fields": {"k": "v"}, "data": {"customLevelMetaData": {}}})");
    // For a community level the `levelId` is already the server's, so 41 is sent as it is. An
    // empty `entityData` object is kept.
    QTest::newRow("community level keeps its server id")
        << QByteArray(R"({"levelMetaData": {"levelId": 41, "storageLocation": "userGenerated", "levelBaseName": "g"}, "entityData": {}})")
        << QByteArray(R"({"levelId": 41, "data": {"customLevelMetaData": {"levelBaseName": "g"}, "entityData": {}}})");
    // Neither 41 nor the `publishedLevelId` 9 may be sent, since either would address an existing
    // level.
    QTest::newRow("a downloaded level is published as a new one")
        << QByteArray(R"({"levelMetaData": {"levelId": 41, "storageLocation": "downloaded", "publishedLevelId": 9}})")
        << QByteArray(R"({"data": {"customLevelMetaData": {}}})");
}

void LevelStorageTest::localLevelBecomesServerParameters()
{
    QFETCH(QByteArray, localLevel);
    QFETCH(QByteArray, expected);
    std::unique_ptr<QObject> container = m_fixture->create("LevelStorageWebContainer {}");
    QVERIFY(container);
    QJsonObject parameters =
        jsonOf(container.get(), QStringLiteral("getServerDataFromLocalLevelData(%1)").arg(QString::fromUtf8(localLevel))).toObject();
    // The container delivers `data` as a JSON string. It is decoded and put back as an object, so
    // the comparison does not depend on key order or spacing.
    parameters.insert(QStringLiteral("data"), QJsonDocument::fromJson(parameters.value(QStringLiteral("data")).toString().toUtf8()).object());
    QCOMPARE(parameters, objectOf(expected));
}

void LevelStorageTest::communityContainerRoutesToTheEditor()
{
    std::unique_ptr<QObject> container = m_fixture->create(
        "LevelStorageWebContainer {\n"
        "  property var sent: []\n"
        "  levelEditorItem: QtObject {\n"
        "    function unpublishLevel(level) { sent.push(\"unpublish \" + level.levelId + \" of \" + level.user.id) }\n"
        "    function loadLastCommunityLevelRequest() { sent.push(\"reload\") }\n"
        "  }\n"
        "}");
    QVERIFY(container);
    // Only level 41 is known, so removing 40 and `undefined` must send nothing. The editor reads
    // `level.user.id`, so the user object from the server record has to survive `parseLevels`. The
    // last statement changes the object returned by `getLevel`, and the later check for "a"
    // requires that object to be a copy.
    StorageFixture::evaluate(container.get(), QStringLiteral(
        "parseLevels([{id: 41, name: \"a\", data: \"{}\", user: {id: 5}}]); removeLevel(41); removeLevel(40); removeLevel(undefined);"
        " loadAllLevels();"
        " getLevel(41).levelMetaData.levelName = \"changed\""));
    QCOMPARE(jsonOf(container.get(), QStringLiteral("sent")).toArray(), (QJsonArray{"unpublish 41 of 5", "reload"}));
    QCOMPARE(jsonOf(container.get(), QStringLiteral("getLevel(41).levelMetaData.levelName")).toString(), QStringLiteral("a"));
    // Evaluated from left to right: the failed lookup of 40 comes first, and `currentActiveLevel`
    // must be undefined after it, although level 41 was fetched before.
    QCOMPARE(jsonOf(container.get(), QStringLiteral("getLevel(40) === undefined && currentActiveLevel === undefined")).toBool(), true);
}

// Separators, colons and control characters turn into one underscore each, and so does a pair of
// dots. In the second row the two `..` and the two slashes after them give the four leading
// underscores, while the single dot in front of `bashrc` stays because it is no longer at the
// start.
void LevelStorageTest::exportNamesStayOneFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "My Level 2" << "My Level 2";
    QTest::newRow("parent folders") << "../../home/x/.bashrc" << "____home_x_.bashrc";
    QTest::newRow("windows separators and drive") << "C:\\temp\\a" << "C__temp_a";
    QTest::newRow("only dots") << ".." << "_";
    // A single leading dot is removed and not replaced.
    QTest::newRow("hidden file") << ".profile" << "profile";
    QTest::newRow("control characters") << "a\nb\tc" << "a_b_c";
    QTest::newRow("empty") << "" << "DefaultLevelName";
}

// The name is handed over as a property and not pasted into the expression, because backslashes
// and line breaks would be read as escapes or end the script literal.
void LevelStorageTest::exportNamesStayOneFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    std::unique_ptr<QObject> scope = m_fixture->create(logicImport + "QtObject { property string name }");
    QVERIFY(scope);
    scope->setProperty("name", name);
    QCOMPARE(StorageFixture::evaluate(scope.get(), QStringLiteral("Logic.safeFileName(name)")).toString(), expected);
}

QTEST_GUILESS_MAIN(LevelStorageTest)
#include "tst_levelstorage.moc"
