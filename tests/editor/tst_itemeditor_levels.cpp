/*
 * Checks that values tuned in the item editor are stored with a level and reach its entities after
 * a restart. The first game creates a level with two walkers, edits them through the shared
 * delegates and saves. The second game opens the same storage directory, lists the levels and
 * loads the one it finds.
 */
#include "EditorFixture.h"
#include "storage/StorageWriter.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Walker.qml has to be listed as a type that may be created dynamically, because the level's
// entities are built from its URL.
const QByteArray levelGame = "EntityManager { id: entityManager; entityContainer: game\n"
                             "    dynamicCreationEntityList: [Qt.resolvedUrl(\"Walker.qml\")] }\n"
                             "LevelEditor { id: levelEditor }\n";

} // namespace

// The item editor under the level editor: the tuned values are saved with a level and given back to the level's
// entities when it is loaded after a restart.
class ItemEditorLevelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { EditorFixture::initialise(); }

    void tunedValuesTravelWithTheLevel()
    {
        // Declared outside the inner block, so the directory outlives the first game and the
        // second one can read it.
        QTemporaryDir storage;
        {
            EditorFixture game(levelGame, QByteArray(), storage.path());
            QVERIFY(game.loaded());
            game.run(QStringLiteral("levelEditor.createNewLevel({ levelMetaData: { levelName: 'Tuned' } });"
                                    "entityManager.createEntityFromUrlWithProperties(url('Walker.qml'), { x: 20 });"
                                    "entityManager.createEntityFromUrlWithProperties(url('Walker.qml'), { x: 60 })"));
            game.frames();
            game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("walker"), QStringLiteral("speed"))));
            game.run(QStringLiteral("probe.modelWrite = 55"));
            game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("walker"), QStringLiteral("tint"))));
            game.run(QStringLiteral("probe.modelWrite = Qt.rgba(0, 0, 1, 0.5); levelEditor.saveCurrentLevel()"));
            // One entry serves both walkers, since values are kept by type and not by entity.
            QCOMPARE(game.run(QStringLiteral("return JSON.stringify(levelEditor.currentLevelData.editableComponentData)")).toString(),
                     QStringLiteral("{\"walker\":{\"speed\":55,\"tint\":\"#800000ff\"}}"));
            // The storages write on a thread of their own: everything is on disk before the game quits.
            for (StorageWriter *writer : game.bridge.root->findChildren<StorageWriter *>())
                writer->waitForPendingWrites();
        }
        EditorFixture restarted(levelGame, QByteArray(), storage.path());
        QVERIFY(restarted.loaded());
        // The levels must be listed first; loadSingleLevel takes its argument from that list.
        QCOMPARE(restarted.run(QStringLiteral("levelEditor.loadAllLevelsFromStorageLocation('authorGenerated');"
                                              " return levelEditor.authorGeneratedLevels.length")).toInt(), 1);
        restarted.run(QStringLiteral("levelEditor.loadSingleLevel(levelEditor.authorGeneratedLevels[0])"));
        // Both walkers are back, and each has the tuned speed and colour.
        QCOMPARE(restarted.run(QStringLiteral("return entityManager.getEntityArrayByType('walker')"
                                              ".map(function(w) { return w.speed + ' ' + w.tint }).join(', ')"))
                     .toString(),
                 QStringLiteral("55 #800000ff, 55 #800000ff"));
    }
};

QTEST_MAIN(ItemEditorLevelsTest)
#include "tst_itemeditor_levels.moc"
