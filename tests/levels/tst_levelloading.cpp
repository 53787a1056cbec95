/*
 * Loads levels through QML `LevelLoader` and `LevelSelectionList` objects and checks what QML sees
 * as well as what reaches the fixture's game window. Tests build their own `EntityFixture` from
 * the shared `loaderBody` and drive it with script strings passed to `run()`. Results come back as
 * script values or as object pointers, which are then looked up in `gameWindow.loaded`.
 */
#include "../entities/EntityFixture.h"

#include <QtTest>

namespace {

// `KELVO_LEVEL_FIXTURES` has to expand to a string literal, because it is joined with "/" at
// compile time. The result is pasted between single quotes in a script, so the path must not
// contain one.
QString fixtureUrl(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral(KELVO_LEVEL_FIXTURES "/") + name).toString();
}

const QByteArray loaderBody =
    "LevelLoader { id: loader\n"
    "    property var events: []\n"
    "    onError: events.push(\"error\"); onLoaded: events.push(\"loaded\"); onLoading: events.push(\"loading\")\n"
    "}\n"
    "LevelSelectionList { id: list }\n";

} // namespace

class LevelLoadingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { EntityFixture::registerTypes(); }

    void loaderReportsErrorsAndHandsLevelsToTheEngine()
    {
        EntityFixture fixture(QByteArray(), loaderBody);
        QVERIFY(fixture.loaded());
        fixture.run(QStringLiteral("loader.levelSource = '%1'").arg(fixtureUrl(QStringLiteral("Missing.qml"))));
        // Polls, since the error may arrive only after later turns of the event loop.
        QTRY_COMPARE(fixture.run(QStringLiteral("return loader.state")).toString(), QStringLiteral("error"));
        QVERIFY(fixture.run(QStringLiteral("return loader.events.indexOf('error') !== -1")).toBool());

        // The event list is emptied first, so that entries from the failed load cannot satisfy the
        // check on the last event.
        fixture.run(QStringLiteral("loader.events = []; loader.levelSource = '%1'").arg(fixtureUrl(QStringLiteral("Level.qml"))));
        QTRY_COMPARE(fixture.run(QStringLiteral("return loader.state")).toString(), QString());
        QVERIFY(fixture.run(QStringLiteral("return loader.events[loader.events.length - 1] === 'loaded'")).toBool());
        QObject *level = fixture.run(QStringLiteral("return loader.loadedLevel")).value<QObject *>();
        QVERIFY(level);
        QVERIFY(fixture.gameWindow.loaded.contains(level));
        QVERIFY(fixture.run(QStringLiteral("return loader.loadedLevel.levelData.levelMetaData !== undefined")).toBool());

        // Unloading is reported as an error too, so a game never shows a stale level as loaded.
        fixture.run(QStringLiteral("loader.levelSource = ''"));
        // Compared without polling: the state has to change within the assignment itself.
        QCOMPARE(fixture.run(QStringLiteral("return loader.state")).toString(), QStringLiteral("error"));
    }

    void selectionListShowsOneEntryPerLevel()
    {
        EntityFixture fixture(QByteArray(), loaderBody);
        QVERIFY(fixture.loaded());
        fixture.run(QStringLiteral("list.levelMetaDataArray = [{levelName: 'one'}, {levelName: 'two'}, {}]"));
        // Children without `modelData` are not level entries and are skipped. The third level has
        // no name and must still yield an entry with empty text, which is why the expected string
        // ends in a comma.
        QCOMPARE(fixture.run(QStringLiteral(
                     "var texts = []; for (var i = 0; i < list.levelColumn.children.length; ++i) {"
                     " var entry = list.levelColumn.children[i]; if (entry.modelData !== undefined) texts.push(entry.children[0].text) }"
                     " return texts.join(',')")).toString(),
                 QStringLiteral("one,two,"));
        QVERIFY(fixture.gameWindow.loaded.contains(fixture.run(QStringLiteral("return list.levelColumn")).value<QObject *>()));
    }
};

QTEST_MAIN(LevelLoadingTest)
#include "tst_levelloading.moc"
