#include "LevelEditorFixture.h"

#include "../network/ServiceProcess.h"
#include "storage/StorageWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper limit for one wait on the service. The waits poll and end as soon as their condition
// holds, so only a failing test takes this long.
constexpr int answerTimeoutMs = 15000;

// Parses expected JSON the same way as the fixture's json(), so both sides are compared as values;
// white space and the order of keys play no part. The brackets allow plain values such as null at
// the top.
QJsonValue jsonValue(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// A stand-in network that records the level ids it is asked to delete (and drops what the downloaded levels'
// web storage sends); the player is user 5.
const QByteArray recordingNetwork = "QtObject {\n"
                                    "    id: gameNetwork\n"
                                    "    property var user: ({ userId: 5 })\n"
                                    "    property var deleted: []\n"
                                    "    function deleteLevel(levelId) { deleted.push(levelId) }\n"
                                    "    property var api: ({ setValue: function() {}, getValue: function() {} })\n"
                                    "}\n";

// A script literal of a text.
QString scriptText(const QString &text)
{
    // The compact array ["text"] loses its first and last character, which leaves a quoted literal
    // with its escapes in place. The text a/b\c, for instance, becomes "a/b\\c" with the quotes.
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failed check marks the running test as failed but returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when `file` goes out of scope, so the content is on disk
    // before a game reads it.
    file.write(content);
}

} // namespace

// The level editor with its five locations: author levels across a restart, application levels saved as copies,
// hostile level files and server levels, export naming, removal and unpublishing rules, and the community round
// trip through a game network service started by the suite.
class LevelEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void authorLevelSurvivesARestart();
    void duplicateIsANewUnpublishedLevel();
    void applicationLevelsAreSavedAsNewAuthorLevels_data();
    void applicationLevelsAreSavedAsNewAuthorLevels();
    void hostileLevelFilesChangeNothing_data();
    void hostileLevelFilesChangeNothing();
    void exportWritesOneFileInTheDocumentsLocation_data();
    void exportWritesOneFileInTheDocumentsLocation();
    void exportFailureIsReported();
    void removalRefusesWhatIsNotThePlayers();
    void unpublishSendsOnlyIdsOfThePlayer_data();
    void unpublishSendsOnlyIdsOfThePlayer();
    void pagingRecordFollowsTheServerList_data();
    void pagingRecordFollowsTheServerList();

    void publishedLevelIsUpdatedAndUnpublished();
    void communityLevelIsLoadedDownloadedAndKeptAcrossARestart();
    void hostileServerLevelChangesNothing();
    void communityPagesAreLoaded();
    void refusedPublishLeavesOtherLevelsAlone();

private:
    static void createCrate(LevelEditorFixture &game, int x, int y, int strength);
    static void waitForStorage(LevelEditorFixture &game);
    static bool hasEvent(const LevelEditorFixture &game, const QString &event);
    std::unique_ptr<LevelEditorFixture> networkGame(const QString &deviceId, const QByteArray &editorProperties = {});
    // Publishes a level of two crates from a new author game and returns its server id.
    int publishTwoCrates(LevelEditorFixture &author, const QString &levelName);
    QJsonArray serverLevels();

    QTemporaryDir m_documents;
    QTemporaryDir m_serviceData;
    // Declared after the folder it works in, so it is destroyed before that folder is removed.
    std::unique_ptr<ServiceProcess> m_service;
};

void LevelEditorTest::initTestCase()
{
    // The documents location is read once per process.
    qputenv("KLV_DOCUMENTS_HOME", m_documents.path().toUtf8());
    // Comes before the first game, whose document imports these types.
    LevelEditorFixture::registerTypes();
    m_service = std::make_unique<ServiceProcess>(m_serviceData.path());
    // When the start fails, the service's own error output becomes the test message, and QtTest
    // does not go on to the test functions.
    QVERIFY2(m_service->start(), qPrintable(m_service->errorOutput()));
}

void LevelEditorTest::cleanupTestCase()
{
    // Ends the service here, while its data folder still exists.
    m_service.reset();
}

void LevelEditorTest::createCrate(LevelEditorFixture &game, int x, int y, int strength)
{
    // The result is invalid when the script throws or returns undefined, so a crate that could not
    // be made fails here and not in a later count.
    QVERIFY(game.run(QStringLiteral("return entityManager.createEntityFromUrlWithProperties(url('Crate.qml'), {x: %1, y: %2, strength: %3})")
                         .arg(x).arg(y).arg(strength)).isValid());
}

// Blocks until each StorageWriter below the game's root has written what it holds. Call it before
// restart(), or the new game could open the storage without the last save.
void LevelEditorTest::waitForStorage(LevelEditorFixture &game)
{
    for (StorageWriter *writer : game.root()->findChildren<StorageWriter *>())
        writer->waitForPendingWrites();
}

bool LevelEditorTest::hasEvent(const LevelEditorFixture &game, const QString &event)
{
    // Whole texts are compared, so "published 12" matches neither "published 123" nor "unpublished
    // 12".
    return game.json(QStringLiteral("events")).toArray().contains(event);
}

// Returns a game that is already logged in, or null when the document fails to load or the login
// takes too long; callers have to check the pointer. Each device id stands for a separate player,
// which is why the tests pass different ones.
std::unique_ptr<LevelEditorFixture> LevelEditorTest::networkGame(const QString &deviceId, const QByteArray &editorProperties)
{
    auto game = std::make_unique<LevelEditorFixture>(deviceId, LevelEditorFixture::networkDocument(m_service->port()), editorProperties);
    if (!game->loaded()
        || !QTest::qWaitFor([&game] { return game->run(QStringLiteral("return gameNetwork.authenticated")).toBool(); }, answerTimeoutMs))
        return nullptr;
    return game;
}

// Makes, saves and publishes the sample level other tests compare with: crates at 32,48 with
// strength 5 and at 64,16 with strength 2, speed 4, par 3 and difficulty hard. It returns 0 when
// no answer arrives in time, so callers check for an id above 0.
int LevelEditorTest::publishTwoCrates(LevelEditorFixture &author, const QString &levelName)
{
    author.run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: '%1', difficulty: 'hard'}, customData: {par: 3}})").arg(levelName));
    createCrate(author, 32, 48, 5);
    createCrate(author, 64, 16, 2);
    // The events are cleared just before publishing. Without that, a second call on the same game
    // would see the event of the first level and return too early.
    author.run(QStringLiteral("itemEditor.values = {crate: {speed: 4}}; events = []; levelEditor.saveCurrentLevel(); levelEditor.publishLevel()"));
    const bool published = QTest::qWaitFor([&author] {
        // The text must begin with "published", which keeps "unpublished" from ending the wait.
        return author.run(QStringLiteral("return events.some(function(e) { return e.indexOf('published') === 0 })")).toBool();
    }, answerTimeoutMs);
    if (!published)
        return 0;
    return author.run(QStringLiteral("return levelEditor.currentLevelData.levelMetaData.publishedLevelId")).toInt();
}

// Asks the service directly under a player name of its own, so the answer does not depend on what
// an editor believes or has cached. It reads one page of up to 100 levels, from other tests too,
// so callers look for their id instead of a fixed count.
QJsonArray LevelEditorTest::serverLevels()
{
    ServiceClient client(m_service->endpoint(TestGame::id));
    // A failed login gives an empty list, the same as a server without levels.
    if (!client.login(QStringLiteral("level-observer")))
        return {};
    return client.call({{QStringLiteral("action"), QStringLiteral("get_levels")}, {QStringLiteral("per_page"), 100}})
        .answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("levels")).toArray();
}

void LevelEditorTest::authorLevelSurvivesARestart()
{
    LevelEditorFixture game(QStringLiteral("author-restart"), {});
    QVERIFY(game.loaded());
    game.run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: 'Hill'}, customData: {par: 3}})"));
    createCrate(game, 32, 48, 5);
    createCrate(game, 64, 16, 2);
    game.run(QStringLiteral("itemEditor.values = {crate: {speed: 4}}; levelEditor.saveCurrentLevel()"));
    // Kept on the C++ side, because the restart discards the QML document with all its state.
    const QJsonValue levelId = game.json(QStringLiteral("levelEditor.currentLevelId"));
    QCOMPARE(game.run(QStringLiteral("return levelEditor.currentLevelStorageLocation")).toString(), QStringLiteral("authorGenerated"));
    // Saving again with new custom data keeps the level, its id and the custom data it had.
    game.run(QStringLiteral("levelEditor.saveCurrentLevel({customData: {stars: 1}})"));
    QCOMPARE(game.json(QStringLiteral("levelEditor.currentLevelId")), levelId);
    QCOMPARE(game.json(QStringLiteral("levelEditor.authorGeneratedLevels.length")).toInt(), 1);
    // The given custom data is merged into the stored data: par comes from the level's creation,
    // stars from the second save.
    QCOMPARE(game.json(QStringLiteral("levelEditor.currentLevelData.customData")), jsonValue(R"({"par": 3, "stars": 1})"));
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["new", "saved", "saved"])"));

    // Both saves have to reach the storage before the engine goes away.
    waitForStorage(game);
    game.restart();
    QVERIFY(game.loaded());
    // A new document starts with an empty scene, so the crates found further down can only come
    // from the stored level.
    QCOMPARE(game.run(QStringLiteral("return entityManager.getEntityArrayByType('crate').length")).toInt(), 0);
    game.run(QStringLiteral("levelEditor.loadAllLevelsFromStorageLocation('authorGenerated');"
                            " levelEditor.loadSingleLevel(levelEditor.authorGeneratedLevels[0])"));
    // Sorted by x, so the check does not depend on the order in which the entities were created.
    QCOMPARE(game.json(QStringLiteral("entityManager.getEntityArrayByType('crate').map(function(c) { return [c.x, c.y, c.strength] })"
                                      ".sort(function(a, b) { return a[0] - b[0] })")),
             jsonValue("[[32, 48, 5], [64, 16, 2]]"));
    // One entry means that the item editor was handed its values exactly once. The new document
    // starts with empty values, so speed 4 has to come from the stored record.
    QCOMPARE(game.json(QStringLiteral("itemEditor.loads")), jsonValue(R"([{"crate": {"speed": 4}}])"));
    QCOMPARE(game.json(QStringLiteral("levelEditor.currentLevelId")), levelId);
    QCOMPARE(game.run(QStringLiteral("return levelEditor.currentLevelNameString")).toString(), QStringLiteral("Hill"));
    QCOMPARE(game.json(QStringLiteral("levelEditor.currentLevelData.customData")), jsonValue(R"({"par": 3, "stars": 1})"));
    // The list began empty with the new document, so the events from before the restart are not in
    // it.
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["loaded"])"));

    // Loading the level again replaces its entities instead of adding a second set.
    game.run(QStringLiteral("levelEditor.loadSingleLevel(levelEditor.authorGeneratedLevels[0])"));
    // Two crates, not four: the scene is cleared before the level is filled in again.
    QCOMPARE(game.run(QStringLiteral("return entityManager.getEntityArrayByType('crate').length")).toInt(), 2);
}

void LevelEditorTest::duplicateIsANewUnpublishedLevel()
{
    LevelEditorFixture game(QStringLiteral("duplicate"), {});
    QVERIFY(game.loaded());
    createCrate(game, 32, 48, 5);
    // The published id 12 is simply planted in the record, which makes this a published level
    // without any service.
    game.run(QStringLiteral("levelEditor.saveCurrentLevel({levelMetaData: {publishedLevelId: 12}, customData: {par: 3}})"));
    // No name was given and no level was created first, so the default name is stored.
    QCOMPARE(game.run(QStringLiteral("return levelEditor.currentLevelName")).toString(), QStringLiteral("DefaultLevelName"));
    const int original = game.run(QStringLiteral("return levelEditor.currentLevelId")).toInt();

    game.run(QStringLiteral("levelEditor.duplicateCurrentLevel({levelMetaData: {levelName: 'Copy'}})"));
    const int copy = game.run(QStringLiteral("return levelEditor.currentLevelId")).toInt();
    QVERIFY(copy != original);
    // The first "saved" belongs to the save above and the second to the copy; "duplicated" follows
    // because the handler receives false for `empty`.
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["saved", "saved", "duplicated"])"));
    // The copy is not the published level: publishing it must not overwrite the original's server copy.
    QVERIFY(game.run(QStringLiteral("var m = levelEditor.__authorStorage.getValue(%1).levelMetaData;"
                                    " return m.levelName === 'Copy' && !('publishedLevelId' in m)").arg(copy)).toBool());
    // The copy takes over the custom data and the single crate, although the call only gave it a
    // new name.
    QCOMPARE(game.json(QStringLiteral("levelEditor.__authorStorage.getValue(%1).customData").arg(copy)), jsonValue(R"({"par": 3})"));
    QCOMPARE(game.json(QStringLiteral("Object.keys(levelEditor.__authorStorage.getValue(%1).entityData).length").arg(copy)).toInt(), 1);
    // The original keeps its link to the server level; only the copy goes without one.
    QCOMPARE(game.json(QStringLiteral("levelEditor.__authorStorage.getValue(%1).levelMetaData.publishedLevelId").arg(original)).toInt(), 12);
}

void LevelEditorTest::applicationLevelsAreSavedAsNewAuthorLevels_data()
{
    QTest::addColumn<QByteArray>("location");
    // The number of crates in the scene right after loading, before anything is saved.
    QTest::addColumn<int>("cratesLoaded");
    QTest::addColumn<QByteArray>("savedCustomData");
    // This row builds its crate from the file's entityData. The file has no customData, so the
    // saved copy holds an empty map.
    QTest::newRow("level file") << QByteArray("applicationJSON") << 1 << QByteArray("{}");
    // The document's own entities stand for the level: the record's entityData is not created a second time.
    QTest::newRow("level document") << QByteArray("applicationQML") << 0 << QByteArray(R"({"flowers": 3})");
}

// The application level has the id of an unrelated author level: saving it must leave that level alone.
void LevelEditorTest::applicationLevelsAreSavedAsNewAuthorLevels()
{
    QFETCH(QByteArray, location);
    QFETCH(int, cratesLoaded);
    QFETCH(QByteArray, savedCustomData);
    // The record for the level document row. It names Meadow.qml and also lists a crate, which
    // must not appear in the scene.
    const QByteArray shipped = R"({"levelMetaData": {"levelId": 77, "levelName": "Shipped", "levelBaseUrl": "Meadow.qml"},)"
                               R"( "entityData": {"c1": {"entityId": "c1", "entityType": "crate", "x": 16, "y": 16, "strength": 9}}})";
    // Declared outside the branch, so the folder lives as long as the game that reads it.
    QTemporaryDir levelFiles;
    QByteArray properties;
    if (location == "applicationJSON") {
        writeFile(levelFiles.filePath(QStringLiteral("shipped.json")),
                  R"({"levelMetaData": {"levelId": 77, "levelName": "Shipped"}, "entityData": {"c1": {"entityId": "c1", "entityType": "crate", "x": 16, "y": 16, "strength": 9}}})");
        // The trailing slash makes the address that of a folder, so that file names can be
        // resolved below it.
        properties = "applicationJSONLevelsDirectory: \"" + QUrl::fromLocalFile(levelFiles.path() + "/").toString().toUtf8() + "\"";
    } else {
        properties = "qmlLevelList: [" + shipped + "]";
    }
    LevelEditorFixture game(QStringLiteral("application-copy"), {}, properties);
    QVERIFY(game.loaded());
    game.run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: 'Mine'}});"
                            " levelEditor.saveCurrentLevel({levelMetaData: {levelId: 77}})"));
    // Confirms that the two ids really collide; otherwise the checks below would prove nothing.
    QCOMPARE(game.json(QStringLiteral("levelEditor.currentLevelId")).toInt(), 77);

    // The location completes the property name: applicationJSON gives applicationJSONLevels, and
    // applicationQML gives applicationQMLLevels.
    game.run(QStringLiteral("events = []; levelEditor.loadSingleLevel(levelEditor.%1Levels[0])").arg(QString::fromUtf8(location)));
    QCOMPARE(game.run(QStringLiteral("return levelEditor.currentLevelStorageLocation")).toString(), QString::fromUtf8(location));
    QCOMPARE(game.run(QStringLiteral("return entityManager.getEntityArrayByType('crate').length")).toInt(), cratesLoaded);
    if (location == "applicationQML")
        QCOMPARE(game.run(QStringLiteral("return levelLoader.loadedLevel.objectName")).toString(), QStringLiteral("meadow"));
    // An application level is not the player's to remove.
    game.run(QStringLiteral("levelEditor.removeCurrentLevel()"));
    // Removing an application level is answered with error 4, and no "removed" event comes.
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["loaded", "error 4"])"));

    game.run(QStringLiteral("levelEditor.saveCurrentLevel()"));
    const int copyId = game.run(QStringLiteral("return levelEditor.currentLevelId")).toInt();
    // The save must pick a new id. Keeping 77 would overwrite the author level "Mine", whose name
    // is checked next.
    QVERIFY(copyId != 77);
    QCOMPARE(game.run(QStringLiteral("return levelEditor.currentLevelStorageLocation")).toString(), QStringLiteral("authorGenerated"));
    QCOMPARE(game.run(QStringLiteral("return levelEditor.__authorStorage.getValue(77).levelMetaData.levelName")).toString(), QStringLiteral("Mine"));
    QCOMPARE(game.run(QStringLiteral("return levelEditor.__authorStorage.getValue(%1).levelMetaData.levelName").arg(copyId)).toString(),
             QStringLiteral("Shipped"));
    // The level document row expects flowers here although its record holds no customData.
    QCOMPARE(game.json(QStringLiteral("levelEditor.currentLevelData.customData")), jsonValue(savedCustomData));
    // The shipped list still shows the level under its own id and name, so saving made a copy and
    // did not move the level.
    QCOMPARE(game.json(QStringLiteral("levelEditor.%1Levels.map(function(l) { return [l.levelId, l.levelName] })").arg(QString::fromUtf8(location))),
             jsonValue(R"([[77, "Shipped"]])"));
}

void LevelEditorTest::hostileLevelFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("levelFile");
    // Script expressions that must be true after the level was loaded and saved. FOREIGN and
    // RELATIVE_FOREIGN in the file text are place marks that the test replaces.
    QTest::addColumn<QStringList>("checks");

    // Only the crate can be created. The unknown type and the bare number are skipped, and the
    // load still finishes.
    QTest::newRow("unknown entity type")
        << QByteArray(R"({"entityData": {"a": {"entityType": "dragon", "x": 1}, "b": {"entityType": "crate", "x": 32, "y": 32}, "c": 7}})")
        << QStringList{"entityManager.getEntityArrayByType('crate').length === 1", "events.indexOf('loaded') !== -1"};
    // x, y and strength are taken from the file. The other values must leave the crate at its
    // defaults: secretCode 0, opacity 1, visible and z 0. Naming secretCode in toStoreProperties
    // must not make it storable.
    QTest::newRow("extra properties")
        << QByteArray(R"({"entityData": {"c": {"entityType": "crate", "x": 16, "y": 32, "strength": 4, "secretCode": 7, "opacity": 0,)"
                      R"( "visible": false, "z": 99, "toStoreProperties": ["secretCode"], "entityManager": null}}})")
        << QStringList{"entityManager.getEntityArrayByType('crate').length === 1",
                       "(function(c) { return c.x === 16 && c.y === 32 && c.strength === 4 && c.secretCode === 0 && c.opacity === 1"
                       " && c.visible && c.z === 0 })(entityManager.getEntityArrayByType('crate')[0])"};
    // The file claims a location, a published id and the id of the player's own level. The
    // location comes from where the file was found, and the saved copy gets a new id and no
    // published id.
    QTest::newRow("reserved keys")
        << QByteArray(R"({"levelMetaData": {"levelId": 77, "levelName": "Trojan", "storageLocation": "authorGenerated", "publishedLevelId": 12}})")
        << QStringList{"levelEditor.applicationJSONLevels[0].storageLocation === 'applicationJSON'",
                       "levelEditor.__authorStorage.getValue(77).levelMetaData.levelName === 'Mine'",
                       "levelEditor.currentLevelId !== 77 && levelEditor.currentLevelStorageLocation === 'authorGenerated'",
                       "levelEditor.currentLevelData.levelMetaData.publishedLevelId === undefined"};
    // The address points to a QML file outside the game's folder, so the loader has to stay empty
    // and keep no source.
    QTest::newRow("a file of another folder to run")
        << QByteArray(R"({"levelMetaData": {"levelBaseUrl": "FOREIGN"}})")
        << QStringList{"levelLoader.loadedLevel === null", "String(levelLoader.levelSource) === ''"};
    QTest::newRow("a relative name leading out of the game")
        << QByteArray(R"({"levelMetaData": {"levelBaseUrl": "RELATIVE_FOREIGN"}})")
        << QStringList{"levelLoader.loadedLevel === null"};
    // The level itself still loads; only its document is left out.
    QTest::newRow("a web address to run")
        << QByteArray(R"({"levelMetaData": {"levelBaseUrl": "http://127.0.0.1:1/Level.qml"}})")
        << QStringList{"levelLoader.loadedLevel === null", "events.indexOf('loaded') !== -1"};
    // The counterpart to the refusals above: a name inside the game's folder is accepted, so an
    // empty loader in those rows means a refusal and not a loader that never works.
    QTest::newRow("a document of the game runs")
        << QByteArray(R"({"levelMetaData": {"levelBaseUrl": "Meadow.qml"}})")
        << QStringList{"levelLoader.loadedLevel.objectName === 'meadow'"};
    // The check itself performs the export. The test then accepts ____escape.json as the one file
    // written.
    QTest::newRow("a name with parent folders")
        << QByteArray(R"({"levelMetaData": {"levelName": "../../escape"}})")
        << QStringList{"levelEditor.exportLevelAsFile() === true"};
    // The top level is a list and not an object, so the file must not show up as a level at all.
    QTest::newRow("no level record")
        << QByteArray(R"([1, 2])")
        << QStringList{"levelEditor.applicationJSONLevels.length === 0"};
}

// Each file is shipped in the application's level folder beside an author level 77 of the player; the level is
// loaded and saved.
void LevelEditorTest::hostileLevelFilesChangeNothing()
{
    QFETCH(QByteArray, levelFile);
    QFETCH(QStringList, checks);
    QTemporaryDir levelFiles;
    QTemporaryDir elsewhere;
    // The copy lies in a temporary folder outside the fixtures, so the game's own folder does not
    // contain it.
    QFile::copy(QStringLiteral(KELVO_LEVEL_FIXTURES "/Foreign.qml"), elsewhere.filePath(QStringLiteral("Foreign.qml")));
    const QString foreign = QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("Foreign.qml"))).toString();
    const QString relativeForeign = QDir(QStringLiteral(KELVO_LEVEL_FIXTURES)).relativeFilePath(elsewhere.filePath(QStringLiteral("Foreign.qml")));
    // Confirms that the relative name climbs out of the fixture folder, since the row with that
    // name depends on it.
    QVERIFY(relativeForeign.startsWith(QLatin1String("../")));
    // The longer mark has to go first because it contains the shorter one. The other way round,
    // RELATIVE_FOREIGN would turn into "RELATIVE_" followed by a file address.
    levelFile.replace("RELATIVE_FOREIGN", relativeForeign.toUtf8()).replace("FOREIGN", foreign.toUtf8());
    writeFile(levelFiles.filePath(QStringLiteral("level.json")), levelFile);
    // Removes the folder itself as well, so files from an earlier row cannot be counted below.
    QDir(m_documents.path()).removeRecursively();

    LevelEditorFixture game(QStringLiteral("hostile-files"), {},
                            "applicationJSONLevelsDirectory: \"" + QUrl::fromLocalFile(levelFiles.path() + "/").toString().toUtf8() + "\"");
    QVERIFY(game.loaded());
    // Sets up the author level 77 that the rows look at, then clears the events so that "loaded"
    // can only come from the file.
    game.run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: 'Mine'}});"
                            " levelEditor.saveCurrentLevel({levelMetaData: {levelId: 77}}); events = []"));
    // The row without a level record leaves the list empty, so loading and saving depend on there
    // being an entry.
    game.run(QStringLiteral("if (levelEditor.applicationJSONLevels.length > 0) {"
                            " levelEditor.loadSingleLevel(levelEditor.applicationJSONLevels[0]); levelEditor.saveCurrentLevel() }"));
    // The expression doubles as the failure message, which tells the checks of one row apart.
    for (const QString &check : checks)
        QVERIFY2(game.run(QStringLiteral("return %1").arg(check)).toBool(), qPrintable(check));
    // Whatever the file holds, the document the game did not ship never ran, and nothing was written beside the
    // documents location.
    QVERIFY(!game.run(QStringLiteral("return levelLoader.loadedLevel !== null && levelLoader.loadedLevel.objectName === 'foreign'")).toBool());
    // A missing folder lists as empty, which is the normal result; only the row that exports may
    // leave its one file.
    const QStringList written = QDir(m_documents.path()).entryList(QDir::Files);
    QVERIFY2(written.isEmpty() || written == QStringList{QStringLiteral("____escape.json")}, qPrintable(written.join(u',')));
    QCOMPARE(QDir(m_documents.path() + "/..").entryList({QStringLiteral("escape*")}).size(), 0);
}

void LevelEditorTest::exportWritesOneFileInTheDocumentsLocation_data()
{
    // A null text stands for "not given" in both input columns: no level is created and saved, or
    // no argument is passed. The test asks isNull() and not isEmpty() for this.
    QTest::addColumn<QString>("levelName");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("the level's name") << "Hill" << QString() << "Hill.json";
    QTest::newRow("a given name") << "Hill" << "Copy of hill" << "Copy of hill.json";
    // Without a level and without an argument, the export falls back to a fixed name.
    QTest::newRow("an unnamed level") << QString() << QString() << "UndefinedLevel.json";
    // Neither the parent folders nor the separators survive, so the result is one plain file name.
    QTest::newRow("parent folders") << "../../etc/passwd" << QString() << "____etc_passwd.json";
    QTest::newRow("an absolute path") << "Hill" << "/tmp/hill" << "_tmp_hill.json";
    QTest::newRow("separators of both kinds") << "Hill" << "a/b\\c" << "a_b_c.json";
    // The leading dot is dropped, so the file does not end up hidden on Unix.
    QTest::newRow("a hidden file") << "Hill" << ".hill" << "hill.json";
}

void LevelEditorTest::exportWritesOneFileInTheDocumentsLocation()
{
    QFETCH(QString, levelName);
    QFETCH(QString, argument);
    QFETCH(QString, fileName);
    // The folder has to be empty, because its whole listing is compared below.
    QDir(m_documents.path()).removeRecursively();
    LevelEditorFixture game(QStringLiteral("export"), {});
    QVERIFY(game.loaded());
    if (!levelName.isNull())
        game.run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: %1}})").arg(scriptText(levelName)));
    createCrate(game, 16, 16, 3);
    // The unnamed row skips this save and exports the scene as it stands.
    if (!levelName.isNull())
        game.run(QStringLiteral("levelEditor.saveCurrentLevel()"));
    const QString call = argument.isNull() ? QStringLiteral("levelEditor.exportLevelAsFile()")
                                           : QStringLiteral("levelEditor.exportLevelAsFile(%1)").arg(scriptText(argument));
    QVERIFY(game.run(QStringLiteral("return %1").arg(call)).toBool());
    QVERIFY(hasEvent(game, QStringLiteral("exported")));
    // Folders are listed too, so a subfolder made from a separator in the name would fail the
    // check as well.
    QCOMPARE(QDir(m_documents.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{fileName});
    QFile file(QDir(m_documents.path()).filePath(fileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    // keys() returns the names sorted, so the expected list is alphabetical. The four parts are
    // also there in the unnamed row.
    QCOMPARE(record.keys(), (QStringList{"customData", "editableComponentData", "entityData", "levelMetaData"}));
    if (!levelName.isNull()) {
        QCOMPARE(record.value("levelMetaData").toObject().value("levelName").toString(), levelName);
        QCOMPARE(record.value("entityData").toObject().size(), 1);
    }
}

void LevelEditorTest::exportFailureIsReported()
{
    QDir(m_documents.path()).removeRecursively();
    // A folder with the target's name stands in the way, so the file cannot be opened for writing.
    QVERIFY(QDir().mkpath(m_documents.path() + "/Blocked.json"));
    LevelEditorFixture game(QStringLiteral("export-fails"), {});
    QVERIFY(game.loaded());
    QCOMPARE(game.run(QStringLiteral("return levelEditor.exportLevelAsFile('Blocked')")).toBool(), false);
    // The error is the only event: "exported" must not be sent along with the false result.
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["error 2"])"));
    // The obstacle is still a folder, so the failed export did not replace it.
    QVERIFY(QFileInfo(m_documents.path() + "/Blocked.json").isDir());
}

void LevelEditorTest::removalRefusesWhatIsNotThePlayers()
{
    LevelEditorFixture game(QStringLiteral("removal"), recordingNetwork);
    QVERIFY(game.loaded());
    game.run(QStringLiteral("levelEditor.removeCurrentLevel()"));
    // Nothing was loaded or saved yet, so there is no level to remove; this is reported as error
    // 3.
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["error 3"])"));

    // The player's own level goes from the storage; nothing is unpublished for it.
    game.run(QStringLiteral("events = []; levelEditor.createNewLevel({levelMetaData: {levelName: 'Hill'}}); levelEditor.saveCurrentLevel();"
                            " levelEditor.removeCurrentLevel()"));
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["new", "saved", "removed Hill"])"));
    QCOMPARE(game.json(QStringLiteral("levelEditor.authorGeneratedLevels.length")).toInt(), 0);
    // After the removal the editor has no current level. JSON writes an undefined list entry as
    // null, so null stands here for a missing id and a missing name.
    QCOMPARE(game.json(QStringLiteral("[levelEditor.currentLevelId, levelEditor.currentLevelStorageLocation, levelEditor.currentLevelData.levelMetaData.levelName]")),
             jsonValue(R"([null, "", null])"));

    // A downloaded level is removed from the device only.
    game.run(QStringLiteral("events = []; levelEditor.__downloadedStorage.saveLevel({levelMetaData: {levelId: 41, levelName: 'Far', user: {id: 6}}});"
                            " levelEditor.loadSingleLevel(levelEditor.downloadedLevels[0]); levelEditor.removeCurrentLevel()"));
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["loaded", "removed Far"])"));
    QCOMPARE(game.json(QStringLiteral("[levelEditor.downloadedLevels.length, levelEditor.isLevelDownloaded(41), gameNetwork.deleted]")),
             jsonValue("[0, false, []]"));

    // A community level of someone else stays on the server and in the list.
    game.run(QStringLiteral("events = []; levelEditor.__communityContainer.parseLevels([{id: 42, name: 'Theirs', data: '{}', user: {id: 6}}]);"
                            " levelEditor.loadSingleLevel(levelEditor.userGeneratedLevels[0]); levelEditor.removeCurrentLevel()"));
    // The level belongs to user 6 while the player is user 5, so the removal ends with error 5.
    QCOMPARE(game.json(QStringLiteral("events")), jsonValue(R"(["loaded", "error 5"])"));
    // The refused level stays the current one, and no delete request went out.
    QCOMPARE(game.json(QStringLiteral("[levelEditor.currentLevelId, gameNetwork.deleted]")), jsonValue("[42, []]"));
}

void LevelEditorTest::unpublishSendsOnlyIdsOfThePlayer_data()
{
    // Pasted as the argument of unpublishLevel(). An empty text therefore calls it without an
    // argument, which means the current level.
    QTest::addColumn<QString>("metaData");
    QTest::addColumn<QByteArray>("deleted");
    // The link left in the author level afterwards: 12 when it must be untouched, 0 when it must
    // be gone.
    QTest::addColumn<int>("storedPublishedLevelId");
    // The current level's own id 12 is sent, and its link is dropped.
    QTest::newRow("the current published author level") << QString() << QByteArray("[12]") << 0;
    QTest::newRow("no published id") << "{levelName: 'x'}" << QByteArray("[]") << 12;
    // User 5 is the player, so the level's own id 41 may be sent. The author level has nothing to
    // do with it and keeps 12.
    QTest::newRow("a community level of the player") << "{levelId: 41, storageLocation: 'userGenerated', user: {id: 5}}"
                                                     << QByteArray("[41]") << 12;
    QTest::newRow("a community level of someone else") << "{levelId: 41, storageLocation: 'userGenerated', user: {id: 6}}"
                                                       << QByteArray("[]") << 12;
    // The level is in the downloaded location and belongs to user 6, so its published id is not
    // taken as the player's.
    QTest::newRow("someone else's level claiming a published id")
        << "{levelId: 41, storageLocation: 'downloaded', publishedLevelId: 41, user: {id: 6}}" << QByteArray("[]") << 12;
    // The author level keeps the link to its own copy when another id is unpublished in its name.
    QTest::newRow("another id for the author level") << "{levelId: AUTHOR, storageLocation: 'authorGenerated', publishedLevelId: 99}"
                                                     << QByteArray("[99]") << 12;
}

void LevelEditorTest::unpublishSendsOnlyIdsOfThePlayer()
{
    QFETCH(QString, metaData);
    QFETCH(QByteArray, deleted);
    QFETCH(int, storedPublishedLevelId);
    LevelEditorFixture game(QStringLiteral("unpublish"), recordingNetwork);
    QVERIFY(game.loaded());
    // Saving with a planted published id 12 gives each row the same author level to start from.
    game.run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: 'Hill'}}); levelEditor.saveCurrentLevel({levelMetaData: {publishedLevelId: 12}})"));
    const QString authorId = game.run(QStringLiteral("return levelEditor.currentLevelId")).toString();
    // The author id is known only after the save, so the row carries the mark AUTHOR until now.
    metaData.replace(QStringLiteral("AUTHOR"), authorId);
    game.run(QStringLiteral("levelEditor.unpublishLevel(%1)").arg(metaData));
    QCOMPARE(game.json(QStringLiteral("gameNetwork.deleted")), jsonValue(deleted));
    // `|| 0` turns a missing published id into 0, the value the first row expects.
    QCOMPARE(game.run(QStringLiteral("return levelEditor.__authorStorage.getValue(%1).levelMetaData.publishedLevelId || 0").arg(authorId)).toInt(),
             storedPublishedLevelId);
}

void LevelEditorTest::pagingRecordFollowsTheServerList_data()
{
    QTest::addColumn<QByteArray>("serverList");
    QTest::addColumn<QByteArray>("record");
    // 61 levels at 30 a page need a third page for the last one, so the count is rounded up.
    QTest::newRow("a partial last page") << QByteArray(R"({"page": 1, "per_page": 30, "total_count": 61, "levels": []})")
                                         << QByteArray(R"({"page": 1, "perPage": 30, "totalCount": 61, "pageCount": 3})");
    // 60 / 30 is exactly 2, and no empty page is added.
    QTest::newRow("full pages") << QByteArray(R"({"page": 2, "per_page": 30, "total_count": 60, "levels": []})")
                                << QByteArray(R"({"page": 2, "perPage": 30, "totalCount": 60, "pageCount": 2})");
    QTest::newRow("no levels") << QByteArray(R"({"page": 1, "per_page": 30, "total_count": 0, "levels": []})")
                               << QByteArray(R"({"page": 1, "perPage": 30, "totalCount": 0, "pageCount": 0})");
    // Values the answer does not hold become -1, which tells "unknown" apart from a real count of
    // 0.
    QTest::newRow("no paging") << QByteArray(R"({"levels": []})")
                               << QByteArray(R"({"page": -1, "perPage": -1, "totalCount": -1, "pageCount": -1})");
    // A division by zero would give infinity in a script; the page count has to be 0 instead.
    QTest::newRow("a page size of zero") << QByteArray(R"({"page": 1, "per_page": 0, "total_count": 5})")
                                         << QByteArray(R"({"page": 1, "perPage": 0, "totalCount": 5, "pageCount": 0})");
}

void LevelEditorTest::pagingRecordFollowsTheServerList()
{
    QFETCH(QByteArray, serverList);
    QFETCH(QByteArray, record);
    LevelEditorFixture game(QStringLiteral("paging"), {});
    QVERIFY(game.loaded());
    // The server's answer is pasted in as an object literal, so no service is needed here.
    QCOMPARE(game.json(QStringLiteral("levelEditor.updateUserGeneratedLevelsPageMetaData(%1)").arg(QString::fromUtf8(serverList))),
             jsonValue(record));
    // The record is returned and also kept in the property, so both ways of reading it are
    // checked.
    QCOMPARE(game.json(QStringLiteral("levelEditor.userGeneratedLevelsPageMetaData")), jsonValue(record));
}

void LevelEditorTest::publishedLevelIsUpdatedAndUnpublished()
{
    std::unique_ptr<LevelEditorFixture> author = networkGame(QStringLiteral("publisher"));
    QVERIFY(author);
    const int serverId = publishTwoCrates(*author, QStringLiteral("Peak"));
    QVERIFY(serverId > 0);
    QVERIFY(hasEvent(*author, QStringLiteral("published %1").arg(serverId)));
    const QString authorId = author->run(QStringLiteral("return levelEditor.currentLevelId")).toString();
    // The server id is written into the stored author level, not only into the current one; it is
    // what ties the next publish to the same server level.
    QCOMPARE(author->run(QStringLiteral("return levelEditor.__authorStorage.getValue(%1).levelMetaData.publishedLevelId").arg(authorId)).toInt(),
             serverId);

    // Publishing again updates the same server level.
    author->run(QStringLiteral("entityManager.removeEntityById(entityManager.getEntityArrayByType('crate')[0].entityId);"
                               " events = []; levelEditor.saveCurrentLevel({levelMetaData: {levelName: 'Peak 2'}}); levelEditor.publishLevel()"));
    // The event carries the same id as before. A second server level would have got an id of its
    // own, and the wait would run out.
    QTRY_VERIFY_WITH_TIMEOUT(hasEvent(*author, QStringLiteral("published %1").arg(serverId)), answerTimeoutMs);
    QJsonObject onServer;
    for (const QJsonValue &level : serverLevels()) {
        if (level.toObject().value("id").toInt() == serverId)
            onServer = level.toObject();
    }
    QCOMPARE(onServer.value("name").toString(), QStringLiteral("Peak 2"));
    // The service returns the level's data as a text that is JSON itself, so it has to be parsed a
    // second time.
    const QJsonObject data = QJsonDocument::fromJson(onServer.value("data").toString().toUtf8()).object();
    // One of the two crates was removed before the second publish, so the server must hold the new
    // state.
    QCOMPARE(data.value("entityData").toObject().size(), 1);
    // The second save gave only a new name, so the difficulty has to come through from the first
    // one.
    QCOMPARE(data.value("customLevelMetaData").toObject().value("difficulty").toString(), QStringLiteral("hard"));
    // The published id is a local link and is not sent along with the level's data.
    QVERIFY(!data.value("customLevelMetaData").toObject().contains("publishedLevelId"));

    author->run(QStringLiteral("events = []; levelEditor.unpublishLevel()"));
    QTRY_VERIFY_WITH_TIMEOUT(hasEvent(*author, QStringLiteral("unpublished %1").arg(serverId)), answerTimeoutMs);
    // The player's level survives the unpublishing with its new name and loses only the link. `in`
    // checks that the key itself is gone, not just that its value is undefined.
    QVERIFY(author->run(QStringLiteral("var m = levelEditor.__authorStorage.getValue(%1).levelMetaData;"
                                       " return m.levelName === 'Peak 2' && !('publishedLevelId' in m)").arg(authorId)).toBool());
    // Asked from the service directly, so the event alone is not trusted as proof of the deletion.
    for (const QJsonValue &level : serverLevels())
        QVERIFY(level.toObject().value("id").toInt() != serverId);
}

void LevelEditorTest::communityLevelIsLoadedDownloadedAndKeptAcrossARestart()
{
    std::unique_ptr<LevelEditorFixture> author = networkGame(QStringLiteral("community-author"));
    QVERIFY(author);
    const int serverId = publishTwoCrates(*author, QStringLiteral("Valley"));
    QVERIFY(serverId > 0);

    // A second fixture has its own storage and device id, so it acts as another player who knows
    // nothing of the author's level.
    std::unique_ptr<LevelEditorFixture> player = networkGame(QStringLiteral("community-player"));
    QVERIFY(player);
    player->run(QStringLiteral("itemEditor.values = {crate: {speed: 1}}; levelEditor.loadCommunityLevels({perPage: 100})"));
    // Script text that picks this level out of the list by id, because other tests leave levels on
    // the server too. It is pasted into the scripts below and yields undefined when the level is
    // missing.
    const QString valley = QStringLiteral("levelEditor.communityLevels.filter(function(l) { return l.levelId === %1 })[0]").arg(serverId);
    // The list is undefined until the answer arrives, so that is tested first; otherwise the
    // filter would throw on each poll.
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return levelEditor.communityLevels !== undefined && %1 !== undefined").arg(valley)).toBool(),
                             answerTimeoutMs);
    QCOMPARE(player->json(QStringLiteral("[%1.levelName, %1.difficulty, %1.storageLocation]").arg(valley)),
             jsonValue(R"(["Valley", "hard", "userGenerated"])"));

    player->run(QStringLiteral("events = []; levelEditor.loadSingleLevel(%1)").arg(valley));
    QCOMPARE(player->json(QStringLiteral("entityManager.getEntityArrayByType('crate').map(function(c) { return [c.x, c.y, c.strength] })"
                                         ".sort(function(a, b) { return a[0] - b[0] })")),
             jsonValue("[[32, 48, 5], [64, 16, 2]]"));
    // The player's editor held speed 1 before, so 4 shows that the level's own values were
    // applied.
    QCOMPARE(player->json(QStringLiteral("itemEditor.loads")), jsonValue(R"([{"crate": {"speed": 4}}])"));
    QCOMPARE(player->json(QStringLiteral("levelEditor.currentLevelData.customData")), jsonValue(R"({"par": 3})"));

    player->run(QStringLiteral("levelEditor.downloadLevel(%1)").arg(valley));
    QVERIFY(hasEvent(*player, QStringLiteral("downloaded %1").arg(serverId)));
    QVERIFY(player->run(QStringLiteral("return levelEditor.isLevelDownloaded(%1)").arg(serverId)).toBool());
    // Two things have to be idle before the restart: requests of the downloaded storage and
    // answers from the network. After that, the writers are waited for as well.
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return levelEditor.__downloadedStorage.pendingRequests().length === 0"
                                                        " && !gameNetwork.waitingForResponse")).toBool(), answerTimeoutMs);
    waitForStorage(*player);

    player->restart();
    QVERIFY(player->loaded());
    // The new document starts without a list, so the one entry comes from the storage; nothing
    // asks for the download again.
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return levelEditor.downloadedLevels.length === 1")).toBool(), answerTimeoutMs);
    player->run(QStringLiteral("events = []; levelEditor.loadSingleLevel(levelEditor.downloadedLevels[0])"));
    QCOMPARE(player->json(QStringLiteral("events")), jsonValue(R"(["loaded"])"));
    QCOMPARE(player->run(QStringLiteral("return entityManager.getEntityArrayByType('crate').length")).toInt(), 2);
    // A downloaded level keeps the server's id and is told apart from the player's own by its
    // location.
    QCOMPARE(player->json(QStringLiteral("[levelEditor.currentLevelId, levelEditor.currentLevelStorageLocation]")),
             jsonValue(QStringLiteral("[%1, \"downloaded\"]").arg(serverId).toUtf8()));

    // Saving it makes an author level of the player's own, unpublished and with an id of the author storage.
    player->run(QStringLiteral("levelEditor.saveCurrentLevel()"));
    QCOMPARE(player->run(QStringLiteral("return levelEditor.currentLevelStorageLocation")).toString(), QStringLiteral("authorGenerated"));
    QVERIFY(player->run(QStringLiteral("return !('publishedLevelId' in levelEditor.currentLevelData.levelMetaData)")).toBool());
    // The downloaded copy remains beside the new author level, so saving copies it and does not
    // move it.
    QCOMPARE(player->json(QStringLiteral("levelEditor.downloadedLevels.length")).toInt(), 1);

    // A level asked for by its id is stored in the local form as well.
    player->run(QStringLiteral("levelEditor.clearAllDownloadedLevels(); events = []; levelEditor.downloadLevelFromId(%1)").arg(serverId));
    // The local copies were cleared first, so the record has to come from the service again.
    QTRY_VERIFY_WITH_TIMEOUT(hasEvent(*player, QStringLiteral("downloaded %1").arg(serverId)), answerTimeoutMs);
    // The local form keeps the name and the difficulty in levelMetaData and has the two crates in
    // entityData.
    QCOMPARE(player->json(QStringLiteral("(function(r) { return [r.levelMetaData.levelName, r.levelMetaData.difficulty, Object.keys(r.entityData).length] })"
                                         "(levelEditor.__downloadedStorage.getLevel(%1))").arg(serverId)),
             jsonValue(R"(["Valley", "hard", 2])"));

    // An id the service does not know is reported, and nothing is stored for it.
    player->run(QStringLiteral("events = []; levelEditor.downloadLevelFromId(99999)"));
    QTRY_VERIFY_WITH_TIMEOUT(hasEvent(*player, QStringLiteral("download failed 99999")), answerTimeoutMs);
    // The failed request must also leave the list of pending downloads, or it would be waiting for
    // an answer forever.
    QCOMPARE(player->json(QStringLiteral("[levelEditor.isLevelDownloaded(99999), levelEditor.__pendingDownloads.length]")),
             jsonValue("[false, 0]"));

    // The community level of someone else is not removed from the server.
    player->run(QStringLiteral("levelEditor.loadCommunityLevels({perPage: 100})"));
    // The restart made a new document, so communityLevels holds nothing until this request is
    // answered.
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return levelEditor.communityLevels !== undefined && %1 !== undefined").arg(valley)).toBool(),
                             answerTimeoutMs);
    player->run(QStringLiteral("events = []; levelEditor.loadSingleLevel(%1); levelEditor.removeCurrentLevel()").arg(valley));
    QCOMPARE(player->json(QStringLiteral("events")), jsonValue(R"(["loaded", "error 5"])"));
    bool stillThere = false;
    for (const QJsonValue &level : serverLevels())
        stillThere = stillThere || level.toObject().value("id").toInt() == serverId;
    // The refusal in the editor is confirmed on the server: the level is still listed there.
    QVERIFY(stillThere);
}

// A level posted to the service by hand, with what a crafted record could try.
void LevelEditorTest::hostileServerLevelChangesNothing()
{
    ServiceClient attacker(m_service->endpoint(TestGame::id));
    QVERIFY(attacker.login(QStringLiteral("attacker")));
    // Mixes fields the editor must not accept, such as a location, a published id and a document
    // address, with fields it may use, such as levelBaseName and mood. Entities and component data
    // are mixed in the same way.
    const QJsonObject data{
        {"customLevelMetaData", QJsonObject{{"levelId", 1}, {"levelName", "Yours"}, {"storageLocation", "authorGenerated"},
                                            {"publishedLevelId", 3}, {"levelBaseUrl", LevelEditorFixture::fixtureUrl("Foreign.qml")},
                                            {"levelBaseName", "meadow"}, {"mood", "grim"}}},
        {"entityData", QJsonObject{{"x1", QJsonObject{{"entityType", "crate"}, {"x", 16}, {"y", 16}, {"strength", 2}, {"secretCode", 7}}},
                                   {"x2", QJsonObject{{"entityType", "dragon"}}}}},
        {"editableComponentData", QJsonObject{{"crate", QJsonObject{{"speed", 9}, {"visible", false}}}, {"system", QJsonObject{{"x", 1}}}}}};
    // The level is called "Bait" here while its data says "Yours", so the checks can tell which of
    // the two names is used.
    const ServiceReply saved = attacker.call({{"action", "save_level"}, {"name", "Bait"},
                                              {"data", QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}});
    const int serverId = saved.answer.value("data").toObject().value("id").toInt();
    QVERIFY2(serverId > 0, saved.body.constData());

    // The map lets the base name "meadow" choose a document that the game itself provides.
    std::unique_ptr<LevelEditorFixture> player = networkGame(
        QStringLiteral("hostile-player"), "levelBaseNameToUrlMap: ({ meadow: { url: \"Meadow.qml\" } })");
    QVERIFY(player);
    // An author level of the player that has the server level's id.
    player->run(QStringLiteral("itemEditor.values = {crate: {speed: 1}}; levelEditor.createNewLevel({levelMetaData: {levelName: 'Mine'}});"
                               " levelEditor.saveCurrentLevel({levelMetaData: {levelId: %1}}); levelEditor.loadCommunityLevels({perPage: 100})").arg(serverId));
    // Picks the posted level by its id and is pasted into the scripts below.
    const QString bait = QStringLiteral("levelEditor.communityLevels.filter(function(l) { return l.levelId === %1 })[0]").arg(serverId);
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return levelEditor.communityLevels !== undefined && %1 !== undefined").arg(bait)).toBool(),
                             answerTimeoutMs);
    // The name and the location come from the server's list and not from the data. The published
    // id and the document address are dropped and read as null, while the unreserved key mood is
    // kept.
    QCOMPARE(player->json(QStringLiteral("[%1.levelName, %1.storageLocation, %1.publishedLevelId, %1.levelBaseUrl, %1.mood]").arg(bait)),
             jsonValue(R"(["Bait", "userGenerated", null, null, "grim"])"));

    player->run(QStringLiteral("events = []; levelEditor.loadSingleLevel(%1)").arg(bait));
    QCOMPARE(player->json(QStringLiteral("events")), jsonValue(R"(["loaded"])"));
    // The unknown type creates nothing, and secretCode stays 0 on the one crate.
    QCOMPARE(player->json(QStringLiteral("entityManager.getEntityArrayByType('crate').map(function(c) { return [c.x, c.strength, c.secretCode] })")),
             jsonValue("[[16, 2, 0]]"));
    // The game's own document is loaded through the name map, not the address from the data.
    QCOMPARE(player->run(QStringLiteral("return levelLoader.loadedLevel.objectName")).toString(), QStringLiteral("meadow"));
    // The player's item editor knows only crate.speed, so visible and the whole system entry are
    // filtered out before it is called.
    QCOMPARE(player->json(QStringLiteral("itemEditor.loads")), jsonValue(R"([{"crate": {"speed": 9}}])"));

    player->run(QStringLiteral("levelEditor.downloadLevel(%1)").arg(bait));
    // The document address must not come back through the stored copy either.
    QCOMPARE(player->json(QStringLiteral("(function(m) { return [m.levelName, m.levelBaseUrl === undefined] })"
                                         "(levelEditor.__downloadedStorage.getLevel(%1).levelMetaData)").arg(serverId)),
             jsonValue(R"(["Bait", true])"));
    player->run(QStringLiteral("levelEditor.loadSingleLevel(levelEditor.downloadedLevels[0]); levelEditor.saveCurrentLevel()"));
    // The player already has an author level under the server's id, so the saved copy needs
    // another one; "Mine" is checked next to show that it was not overwritten.
    QVERIFY(player->run(QStringLiteral("return levelEditor.currentLevelId")).toInt() != serverId);
    QCOMPARE(player->json(QStringLiteral("levelEditor.__authorStorage.getValue(%1).levelMetaData.levelName").arg(serverId)).toString(),
             QStringLiteral("Mine"));
    // The id 3 claimed in the data did not survive the download and the save.
    QVERIFY(player->run(QStringLiteral("return !('publishedLevelId' in levelEditor.currentLevelData.levelMetaData)")).toBool());
}

void LevelEditorTest::communityPagesAreLoaded()
{
    std::unique_ptr<LevelEditorFixture> author = networkGame(QStringLiteral("pages-author"));
    QVERIFY(author);
    // The three levels belong to one new player, so the paging of that player's own list can be
    // checked with fixed numbers.
    for (int i = 0; i < 3; ++i)
        QVERIFY(publishTwoCrates(*author, QStringLiteral("Page level %1").arg(i)) > 0);
    // Levels from earlier tests may be included, so the total is measured and only its lower bound
    // is fixed.
    const int total = serverLevels().size();
    QVERIFY(total >= 3);

    author->run(QStringLiteral("levelEditor.loadUserOrFriendsLevels({perPage: 2, page: 2})"));
    QTRY_VERIFY_WITH_TIMEOUT(author->run(QStringLiteral("return levelEditor.userOrFriendsLevels !== undefined")).toBool(), answerTimeoutMs);
    // Three levels at two a page make two pages.
    QCOMPARE(author->json(QStringLiteral("levelEditor.userOrFriendsLevelsPageMetaData")),
             jsonValue(R"({"page": 2, "perPage": 2, "totalCount": 3, "pageCount": 2})"));
    // The second page holds one level, and it is the one published first, so the list runs from
    // the newest to the oldest.
    QCOMPARE(author->json(QStringLiteral("levelEditor.userOrFriendsLevels.map(function(l) { return l.levelName })")),
             jsonValue(R"(["Page level 0"])"));
    // The filters of the last request are remembered for the repeat below.
    QCOMPARE(author->json(QStringLiteral("levelEditor.userOrFriendLevelsFilters")), jsonValue(R"({"perPage": 2, "page": 2})"));

    // The community container repeats the last request when asked for all its levels.
    author->run(QStringLiteral("levelEditor.userOrFriendsLevels = undefined; levelEditor.loadAllLevelsFromStorageLocation('userGenerated')"));
    // The list was set to undefined before the call, so a defined value can only come from a new
    // answer.
    QTRY_VERIFY_WITH_TIMEOUT(author->run(QStringLiteral("return levelEditor.userOrFriendsLevels !== undefined")).toBool(), answerTimeoutMs);
    // One level again: the repeated request asked for the second page, not for the first.
    QCOMPARE(author->json(QStringLiteral("levelEditor.userGeneratedLevels.length")).toInt(), 1);

    author->run(QStringLiteral("levelEditor.loadCommunityLevels({perPage: 2, page: 1})"));
    QTRY_VERIFY_WITH_TIMEOUT(author->run(QStringLiteral("return levelEditor.communityLevels !== undefined")).toBool(), answerTimeoutMs);
    QCOMPARE(author->json(QStringLiteral("levelEditor.communityLevelsPageMetaData.totalCount")).toInt(), total);
    // The total counts the levels of all players, while the list holds just the requested page of
    // two.
    QCOMPARE(author->json(QStringLiteral("levelEditor.communityLevels.length")).toInt(), 2);
}

// A publish the service refuses must not lend its answer slot to the next one: the id of a later published level
// belongs to that level only.
void LevelEditorTest::refusedPublishLeavesOtherLevelsAlone()
{
    std::unique_ptr<LevelEditorFixture> author = networkGame(QStringLiteral("refused-author"));
    QVERIFY(author);
    const int othersId = publishTwoCrates(*author, QStringLiteral("Theirs"));
    QVERIFY(othersId > 0);

    std::unique_ptr<LevelEditorFixture> player = networkGame(QStringLiteral("refused-player"));
    QVERIFY(player);
    // The player's level claims the server id of someone else's level, so publishing it asks the
    // service to update a level that is not the player's.
    player->run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: 'Claim'}});"
                               " levelEditor.saveCurrentLevel({levelMetaData: {publishedLevelId: %1}}); levelEditor.publishLevel()").arg(othersId));
    const int claimId = player->run(QStringLiteral("return levelEditor.currentLevelId")).toInt();
    // A refusal brings no "published" event to wait for. The test therefore waits until no answer
    // is outstanding and the send queue is empty.
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return !gameNetwork.waitingForResponse && gameNetwork.api.getSendRequestQueue().length === 0")).toBool(),
                             answerTimeoutMs);
    QVERIFY(!hasEvent(*player, QStringLiteral("published %1").arg(othersId)));

    player->run(QStringLiteral("levelEditor.createNewLevel({levelMetaData: {levelName: 'Own'}}); levelEditor.saveCurrentLevel();"
                               " levelEditor.publishLevel()"));
    // No publish has succeeded in this game so far, so the first "published" event belongs to the
    // level "Own".
    QTRY_VERIFY_WITH_TIMEOUT(player->run(QStringLiteral("return events.some(function(e) { return e.indexOf('published') === 0 })")).toBool(),
                             answerTimeoutMs);
    const int ownId = player->run(QStringLiteral("return levelEditor.currentLevelData.levelMetaData.publishedLevelId")).toInt();
    // The new level gets a server id of its own and not the one claimed before.
    QVERIFY(ownId > 0 && ownId != othersId);
    // The refused level still holds the id it was saved with. Had the later answer been written to
    // it, ownId would stand here.
    QCOMPARE(player->run(QStringLiteral("return levelEditor.__authorStorage.getValue(%1).levelMetaData.publishedLevelId").arg(claimId)).toInt(),
             othersId);
}

QTEST_MAIN(LevelEditorTest)
#include "tst_leveleditor.moc"
