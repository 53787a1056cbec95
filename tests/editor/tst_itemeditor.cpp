/*
 * Runs small QML documents in an EditorFixture and checks what the in-game property editor does
 * with them. A test usually looks up a delegate, stores it in the root's "probe" property, and
 * then edits it from a script, because scripts can reach root properties by name. Results are read
 * back from the entities and from saveAllComponentsToJSON. A second fixture made from the same
 * document plays the part of a restarted game, with only saved JSON or files passing between the
 * two. Creation and destruction take effect over later frames, so scripts that do either are
 * mostly followed by game.frames() before the outcome is checked.
 */
#include "EditorFixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An enemy with one property of every kind the editor has a delegate for.
QByteArray enemy(const QByteArray &id, const QByteArray &extra = QByteArray())
{
    // The id doubles as objectName, so that an enemy created in a document of its own can still be
    // found by name. Properties listed directly belong to the group named after the type, "enemy";
    // the nested "Looks" map makes a second group. "heading" names a delegate type that exists
    // only if the fixture is given customTypes().
    return "Item {\n"
           "    id: " + id + "; objectName: \"" + id + "\"\n"
           "    property real speed: 10\n"
           "    property bool armed: false\n"
           "    property string title: \"grunt\"\n"
           "    property point spot: Qt.point(3, 4)\n"
           "    property url picture: \"pics/a.png\"\n"
           "    property color tint: \"#80ff0000\"\n"
           "    property var path: [1, 2]\n"
           "    property int heading: 0\n"
           "    EditableComponent {\n"
           "        editableType: \"enemy\"\n"
           "        properties: { \"speed\": { \"min\": 0, \"max\": 400 }, \"armed\": {}, \"title\": {},\n"
           "                      \"Looks\": { \"spot\": {}, \"picture\": {}, \"tint\": {} }, \"path\": {},\n"
           "                      \"heading\": { \"propertyType\": \"spin\" } }\n"
           + extra + "\n    }\n}\n";
}

// Text for the fixture's second argument. It maps the name "spin", which enemy() uses for its
// heading, to the URL of the delegate's QML file.
QByteArray customTypes()
{
    return "customTypes: ({ \"spin\": \"" + EditorFixture::fixtureUrl(QStringLiteral("SpinDelegate.qml")).toUtf8() + "\" })";
}

// Lets the game's script make enemies later: game.enemyText(name) is the document of one.
void teachEnemies(EditorFixture &game)
{
    // The template carries its own imports because Qt.createQmlObject compiles it as a separate
    // document that inherits none from the game. "@ID@" sits where enemy() puts the id, so it
    // appears as id and as objectName. Call this before any script that uses enemyText.
    game.bridge.root->setProperty("enemyTemplate", QString::fromUtf8("import QtQuick 2.15\nimport Kelvo 1.0\n" + enemy("@ID@")));
}

// A unit with a speed whose component places it in the group `group`.
QByteArray unit(const QByteArray &id, const QByteArray &type, const QByteArray &group, int speed)
{
    // Sets no objectName, so scripts reach a unit through its id, which works only for units
    // written into the game's own document.
    return "Item { id: " + id + "; property real speed: " + QByteArray::number(speed) + "\n"
           "    EditableComponent { editableType: \"" + type + "\"; defaultGroup: \"" + group + "\"\n"
           "        properties: { \"speed\": {} } }\n}\n";
}

} // namespace

// Each test builds its own fixtures. Where a test restarts the game to check saved values, an
// inner block destroys the first fixture before the second is made, so nothing but the saved text
// or files can carry a value over.
class ItemEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test and so before any fixture exists.
    void initTestCase() { EditorFixture::initialise(); }

    // Edited through its delegate, saved with the level's data and restored into a new game.
    void editSaveAndRestoreEachDelegateType_data()
    {
        // "edit" is script source in which d is the delegate. The two expected texts are separate
        // because a value may be saved in another form than the property itself prints: the point
        // is saved as "7.0, 8.5" but reads back as "QPointF(7, 8.5)".
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("savedText");
        QTest::addColumn<QString>("restoredText");
        QTest::newRow("number") << "enemy" << "speed" << "d.modelWrite = 250" << "250" << "250";
        QTest::newRow("bool") << "enemy" << "armed" << "d.switchItem.checked = true" << "true" << "true";
        QTest::newRow("string") << "enemy" << "title" << "d.input.text = 'boss'" << "boss" << "boss";
        QTest::newRow("point") << "Looks" << "spot" << "d.modelWrite = Qt.point(7, 8.5)" << "7.0, 8.5" << "QPointF(7, 8.5)";
        // The saved text is relative to the document, so a level does not depend on where the game
        // is installed; loading must resolve it to the full URL again.
        QTest::newRow("url below the document is relative")
            << "Looks" << "picture" << "d.viewer.fileUrl = url('pics/b.png')" << "pics/b.png"
            << EditorFixture::fixtureUrl(QStringLiteral("pics/b.png"));
        // The text form is #AARRGGBB: alpha 0.5 becomes 128, or 80 in hex, followed by 0000ff for
        // blue.
        QTest::newRow("color keeps its alpha")
            << "Looks" << "tint" << "d.modelWrite = Qt.rgba(0, 0, 1, 0.5)" << "#800000ff" << "#800000ff";
        // Starting from [1,2], adding 3 gives [1,2,3], moving index 2 to 0 gives [3,1,2], and
        // removing index 2 leaves [3,1].
        QTest::newRow("list") << "enemy" << "path" << "d.addElement(3); d.moveElement(2, 0); d.removeElement(2)" << "[3,1]" << "[3,1]";
        // heading starts at 0 and two calls of the custom delegate's own function bring it to 180.
        QTest::newRow("custom") << "enemy" << "heading" << "d.spin(); d.spin()" << "180" << "180";
    }
    void editSaveAndRestoreEachDelegateType()
    {
        QFETCH(QString, group);
        QFETCH(QString, property);
        QFETCH(QString, edit);
        QFETCH(QString, savedText);
        QFETCH(QString, restoredText);
        // Arrays go through JSON because String([3,1]) would drop the brackets and give "3,1". The
        // same script reads the value in both games.
        const QString valueText =
            QStringLiteral("var v = grunt.%1; return Array.isArray(v) ? JSON.stringify(v) : String(v)").arg(property);
        QString saved;
        {
            // The first game ends with this block; only the text in "saved" outlives it.
            EditorFixture game(enemy("grunt"), customTypes());
            QVERIFY(game.loaded());
            // Delegates are looked up by type and property. The group plays no part here, so
            // "enemy" is right for the properties in "Looks" too.
            QObject *delegate = game.delegate(QStringLiteral("enemy"), property);
            QVERIFY2(delegate, qPrintable(property));
            game.bridge.root->setProperty("probe", QVariant::fromValue(delegate));
            // Only the shown group's delegates are bound.
            game.run(QStringLiteral("itemEditor.searchAndDisplayHeaderGroup('%1'); var d = probe; ").arg(group) + edit);
            // Checked before the values, so that an edit that throws is reported as such and not
            // as a wrong value.
            QVERIFY2(game.scriptError.isEmpty(), qPrintable(game.scriptError));
            QCOMPARE(game.run(valueText).toString(), restoredText);
            saved = game.run(QStringLiteral("return JSON.stringify(itemEditor.saveAllComponentsToJSON())")).toString();
            // Reads a single entry in its saved form. Properties from "Looks" are expected
            // directly under "enemy" as well: this grouping shapes the panel, not the saved map.
            const QString savedValue = game.run(QStringLiteral("var v = itemEditor.saveAllComponentsToJSON().enemy.%1;"
                                                               " return Array.isArray(v) ? JSON.stringify(v) : String(v)")
                                                    .arg(property))
                                           .toString();
            QCOMPARE(savedValue, savedText);
        }
        EditorFixture restarted(enemy("grunt"), customTypes());
        QVERIFY(restarted.loaded());
        // The JSON is pasted into a single-quoted script string, so a quote inside a value has to
        // be escaped or it would end the string early.
        QVERIFY(restarted.run(QStringLiteral("return itemEditor.loadAllComponentsFromJSON(JSON.parse('%1'))")
                                  .arg(saved.replace(QLatin1Char('\''), QStringLiteral("\\'"))))
                    .toBool());
        // The restarted document holds the original defaults again, so the edited value can only
        // have come from the loaded JSON.
        QCOMPARE(restarted.run(valueText).toString(), restoredText);
    }

    // Two enemies exist from the start, a third joins later and the first one leaves. All the
    // while a single set of delegates has to drive whichever instances are there.
    void entitiesOfOneTypeShareOneMaster()
    {
        EditorFixture game(enemy("first") + enemy("second"), customTypes());
        QVERIFY(game.loaded());
        teachEnemies(game);
        // Delegates are named "type/property". One match for two enemies shows that the second
        // instance did not bring a set of its own.
        QCOMPARE(game.bridge.root->findChildren<QObject *>(QStringLiteral("enemy/speed")).size(), 1);
        QCOMPARE(game.run(QStringLiteral("return itemEditor.getAllEditableTypes()")).toStringList(),
                 QStringList{QStringLiteral("enemy")});
        // The probe stays on this one delegate to the end of the test, so every later edit also
        // shows that the delegate survived the changes among the instances.
        game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("enemy"), QStringLiteral("speed"))));
        game.run(QStringLiteral("probe.modelWrite = 77"));
        QCOMPARE(game.run(QStringLiteral("return [first.speed, second.speed].join(' ')")).toString(), QStringLiteral("77 77"));

        // A third one made later looks like the tuned ones at once, and follows the next edit.
        game.run(QStringLiteral("Qt.createQmlObject(game.enemyText('third'), game)"));
        QVERIFY2(game.scriptError.isEmpty(), qPrintable(game.scriptError));
        game.frames();
        // Looked up by name, since the id "third" is known only inside the document it was created
        // from.
        QCOMPARE(game.run(QStringLiteral("return game.findObject('third').speed")).toDouble(), 77.0);
        game.run(QStringLiteral("probe.modelWrite = 90"));
        QCOMPARE(game.run(QStringLiteral("return game.findObject('third').speed")).toDouble(), 90.0);

        // One gone, the others stay bound; the saved values are one entry for the type.
        game.run(QStringLiteral("first.destroy()"));
        // QML's destroy() is deferred, so frames have to pass before the object is really gone and
        // the next edit meets only the remaining ones.
        game.frames();
        game.run(QStringLiteral("probe.modelWrite = 12"));
        QCOMPARE(game.run(QStringLiteral("return second.speed")).toDouble(), 12.0);
        QCOMPARE(game.run(QStringLiteral("return JSON.stringify(Object.keys(itemEditor.saveAllComponentsToJSON()))")).toString(),
                 QStringLiteral("[\"enemy\"]"));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.saveAllComponentsToJSON().enemy.speed")).toDouble(), 12.0);
    }

    // Two types may use the same group name. Each then gets its own entry, keyed "type/group", so
    // the tower's edit must not show up in the enemy's saved values.
    void typesSharingAGroupKeepTheirOwnValues()
    {
        const QByteArray units = unit("ogre", "enemy", "Units", 5) + unit("cannon", "tower", "Units", 40);
        QString saved;
        {
            EditorFixture game(units);
            QVERIFY(game.loaded());
            // Both types live in "Units", so the type has to be chosen as well before the tower's
            // delegate is bound and its edit reaches the cannon.
            game.run(QStringLiteral("itemEditor.currentEditableType = 'tower'"));
            game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("tower"), QStringLiteral("speed"))));
            game.run(QStringLiteral("probe.modelWrite = 60"));
            QCOMPARE(game.run(QStringLiteral("return [ogre.speed, cannon.speed].join(' ')")).toString(), QStringLiteral("5 60"));
            saved = game.run(QStringLiteral("return JSON.stringify(itemEditor.saveAllComponentsToJSON())")).toString();
        }
        // Compared as parsed documents, so neither the order of the keys nor the spacing matters.
        QCOMPARE(QJsonDocument::fromJson(saved.toUtf8()),
                 QJsonDocument::fromJson("{\"enemy/Units\":{\"speed\":5},\"tower/Units\":{\"speed\":60}}"));
        EditorFixture restarted(units);
        // Both speeds are moved off their document values first. Without that the ogre's 5 would
        // be right even if nothing had been loaded. The JSON is inserted without quotes and is
        // read as an object literal.
        restarted.run(QStringLiteral("ogre.speed = 1; cannon.speed = 2; itemEditor.loadAllComponentsFromJSON(%1)").arg(saved));
        QCOMPARE(restarted.run(QStringLiteral("return [ogre.speed, cannon.speed].join(' ')")).toString(), QStringLiteral("5 60"));
    }

    // Values kept under the group alone, as a hand-written level may hold them, still reach each type of it.
    void valuesUnderThePlainGroupStillLoad()
    {
        // The ogre's own save would use the key "enemy/Units". Here the map holds just "Units",
        // and its 33 must still replace the 5 from the document.
        EditorFixture game(unit("ogre", "enemy", "Units", 5));
        game.run(QStringLiteral("itemEditor.loadAllComponentsFromJSON({ Units: { speed: 33 } })"));
        QCOMPARE(game.run(QStringLiteral("return ogre.speed")).toDouble(), 33.0);
    }

    // While hidden, the editor still supplies tuned values to new entities. Showing it again
    // starts one loading pass, after which entities made in the meantime follow edits too.
    void hiddenEditorHandsOutTheEditedValues()
    {
        EditorFixture game(enemy("first"), customTypes());
        teachEnemies(game);
        game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("enemy"), QStringLiteral("speed"))));
        // The edit comes before hiding, so the later entity can get 250 only from the editor; its
        // own document says 10.
        game.run(QStringLiteral("probe.modelWrite = 250; itemEditor.visible = false"));
        game.run(QStringLiteral("Qt.createQmlObject(game.enemyText('late'), game)"));
        // No frames run between creation and this check: the value has to be there as soon as
        // createQmlObject returns.
        QCOMPARE(game.run(QStringLiteral("return game.findObject('late').speed")).toDouble(), 250.0);
        // Shown again, the late one is bound like the others.
        QObject *editor = game.bridge.root->findChild<QObject *>(QStringLiteral("itemEditor"));
        // The editor is known here only as a QObject, so its signals are named by string instead
        // of by member pointer. The spies must exist before the editor is shown, or the first
        // signal could be missed.
        QSignalSpy loading(editor, SIGNAL(loading()));
        QSignalSpy loaded(editor, SIGNAL(loaded()));
        game.run(QStringLiteral("itemEditor.visible = true"));
        // Has to be read before frames() runs, because the loading state is gone once the pass has
        // finished.
        QCOMPARE(game.run(QStringLiteral("return itemEditor.state")).toString(), QStringLiteral("loading"));
        game.frames();
        QCOMPARE(loading.count(), 1);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(game.run(QStringLiteral("return itemEditor.state")).toString(), QString());
        game.run(QStringLiteral("probe.modelWrite = 300"));
        QCOMPARE(game.run(QStringLiteral("return [first.speed, game.findObject('late').speed].join(' ')")).toString(),
                 QStringLiteral("300 300"));
    }

    void whatRegistersAndWhatNot()
    {
        // Created before the game, since the message it counts is logged while the document's
        // components register.
        MessageLog log;
        EditorFixture game(enemy("grunt") + unit("cannon", "tower", "tower", 40)
                               + "Item { id: odd; property var shape: ({ a: 1 })\n"
                                 "    EditableComponent { editableType: \"tower\"; defaultGroup: \"Odd\"\n"
                                 "        properties: { \"shape\": {}, \"width\": { \"enabled\": false } } } }\n",
                           "editableTypes: [\"tower\"]");
        // The document has enemies and towers, but editableTypes admits only "tower"; "odd" is a
        // tower as well and adds no second entry.
        QCOMPARE(game.run(QStringLiteral("return itemEditor.getAllEditableTypes()")).toStringList(),
                 QStringList{QStringLiteral("tower")});
        QVERIFY(!game.delegate(QStringLiteral("enemy"), QStringLiteral("speed")));
        QVERIFY(game.delegate(QStringLiteral("tower"), QStringLiteral("speed")));
        // An entry with "enabled" set to false gets no delegate.
        QVERIFY(!game.delegate(QStringLiteral("tower"), QStringLiteral("width")));
        // A plain object has no matching delegate. It is left out with one error, and the cannon's
        // speed still gets its delegate.
        QVERIFY(!game.delegate(QStringLiteral("tower"), QStringLiteral("shape")));
        QCOMPARE(log.count(QStringLiteral("[ItemEditor] ERROR: No delegate created! Type unknown: map")), 1);
    }

    void valuesThatDoNotFitAreKept_data()
    {
        // "savedValue" is script source, so texts bring their own quotes and 5 stays a number.
        // "kept" is the value the document gave the property.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("savedValue");
        QTest::addColumn<QString>("kept");
        QTest::newRow("text for a number") << "speed" << "'fast'" << "10";
        QTest::newRow("text for a switch") << "armed" << "'yes'" << "false";
        // The text has the shape of a colour, but z is not a hex digit.
        QTest::newRow("broken colour") << "tint" << "'#zz0000'" << "#80ff0000";
        QTest::newRow("point without numbers") << "spot" << "'a, b'" << "QPointF(3, 4)";
        QTest::newRow("number for a list") << "path" << "5" << "[1,2]";
        QTest::newRow("map for a text") << "title" << "({ a: 1 })" << "grunt";
    }
    void valuesThatDoNotFitAreKept()
    {
        QFETCH(QString, property);
        QFETCH(QString, savedValue);
        QFETCH(QString, kept);
        MessageLog log;
        EditorFixture game(enemy("grunt"), customTypes());
        // For the first row this loads { enemy: { speed: 'fast', speed2: 1 } }. The call reports
        // success although the value is refused, and speed2, which the enemy does not have, causes
        // no failure either.
        QVERIFY(game.run(QStringLiteral("return itemEditor.loadAllComponentsFromJSON({ enemy: { %1: %2, speed2: 1 } })")
                             .arg(property, savedValue))
                    .toBool());
        QCOMPARE(game.run(QStringLiteral("var v = grunt.%1; return Array.isArray(v) ? JSON.stringify(v) : String(v)")
                              .arg(property))
                     .toString(),
                 kept);
        // Each refused value is reported once and by the name of its property.
        QCOMPARE(log.count(QStringLiteral("[EditableComponent] WARNING: the value of ") + property), 1);
        QVERIFY(game.scriptError.isEmpty());
    }

    void loadingSomethingElseThanAMapChangesNothing()
    {
        MessageLog log;
        EditorFixture game(enemy("grunt"), customTypes());
        // Neither a text nor undefined is a map: both calls return false and log one warning each,
        // which makes the two counted at the end.
        QCOMPARE(game.run(QStringLiteral("return itemEditor.loadAllComponentsFromJSON('enemy')")).toBool(), false);
        QCOMPARE(game.run(QStringLiteral("return itemEditor.loadAllComponentsFromJSON(undefined)")).toBool(), false);
        // The outer value is a map here but the entry for the type is a list. The entry is passed
        // over without adding to that warning, and speed stays 10.
        QCOMPARE(game.run(QStringLiteral("itemEditor.loadAllComponentsFromJSON({ enemy: [1] }); return grunt.speed")).toDouble(), 10.0);
        QCOMPARE(log.count(QStringLiteral("needs a map of saved values")), 2);
    }

    void filesRoundTrip()
    {
        QTemporaryDir directory;
        // The trailing slash makes the URL name the directory itself, so file names resolve inside
        // it.
        const QString path = QUrl::fromLocalFile(directory.path() + QLatin1Char('/')).toString();
        {
            EditorFixture game(enemy("grunt"), customTypes());
            game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("enemy"), QStringLiteral("tint"))));
            // tint belongs to "Looks", and that group has to be shown before an edit through its
            // delegate reaches the enemy.
            game.run(QStringLiteral("itemEditor.searchAndDisplayHeaderGroup('Looks'); probe.modelWrite = Qt.rgba(0, 1, 0, 0.25)"));
            QVERIFY(game.run(QStringLiteral("return itemEditor.saveAllComponentsToJSONFile('%1', 'level')").arg(path)).toBool());
            // An item saved under a new name: the type takes that name, and a name cannot leave the directory.
            QVERIFY(game.run(QStringLiteral("return itemEditor.saveItem('%1', 'enemy', '../boss')").arg(path)).toBool());
            // The type keeps the name exactly as given, "../" included; only the file name is
            // altered.
            QCOMPARE(game.run(QStringLiteral("return itemEditor.currentEditableType")).toString(), QStringLiteral("../boss"));
        }
        QVERIFY(QFile::exists(directory.filePath(QStringLiteral("level.json"))));
        // The pattern leaves open what replaces the path characters. What counts is one matching
        // file inside the directory and none in its parent.
        QCOMPARE(QDir(directory.path()).entryList({QStringLiteral("*boss.json")}).size(), 1);
        QCOMPARE(QDir(directory.path() + QStringLiteral("/..")).entryList({QStringLiteral("*boss.json")}).size(), 0);

        EditorFixture restarted(enemy("grunt"), customTypes());
        QVERIFY(restarted.run(QStringLiteral("return itemEditor.loadAllComponentsFromJSONFile('%1', 'level')").arg(path)).toBool());
        // Alpha 0.25 of 255 rounds to 64, or 40 in hex, followed by 00ff00 for green.
        QCOMPARE(restarted.run(QStringLiteral("return String(grunt.tint)")).toString(), QStringLiteral("#4000ff00"));
        MessageLog log;
        // Loading a file that does not exist returns false and leaves the values loaded before it
        // in place.
        QCOMPARE(restarted.run(QStringLiteral("return itemEditor.loadItem('%1', 'missing')").arg(path)).toBool(), false);
        QCOMPARE(restarted.run(QStringLiteral("return String(grunt.tint)")).toString(), QStringLiteral("#4000ff00"));
    }

    // With an enemy there are three groups: "enemy", "Looks" and the tower's "tower". Paging must
    // visit only those that hold something of the shown type, in both directions.
    void groupsPageOverTheShownType()
    {
        EditorFixture game(enemy("grunt") + unit("cannon", "tower", "tower", 40), customTypes());
        game.run(QStringLiteral("itemEditor.currentEditableType = 'enemy'; itemEditor.searchAndDisplayHeaderGroup('enemy')"));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.currentGroup")).toString(), QStringLiteral("enemy"));
        QCOMPARE(game.run(QStringLiteral("itemEditor.showNextGroup(); return itemEditor.currentGroup")).toString(),
                 QStringLiteral("Looks"));
        // The tower's group shows nothing of an enemy: paging skips it and wraps round.
        QCOMPARE(game.run(QStringLiteral("itemEditor.showNextGroup(); return itemEditor.currentGroup")).toString(),
                 QStringLiteral("enemy"));
        // Going back from the first group wraps to the last one that fits, again passing over
        // "tower".
        QCOMPARE(game.run(QStringLiteral("itemEditor.showPreviousGroup(); return itemEditor.currentGroup")).toString(),
                 QStringLiteral("Looks"));
        game.run(QStringLiteral("itemEditor.currentEditableType = 'tower'"));
        // Choosing another type also moves to a group of that type; staying on "Looks" would show
        // nothing of the tower.
        QCOMPARE(game.run(QStringLiteral("return itemEditor.currentGroup")).toString(), QStringLiteral("tower"));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.currentMetaData.displayname")).toString(), QStringLiteral("tower"));
        // Delegates of both types stay alive, and visibility alone tells which type is shown.
        QVERIFY(game.delegate(QStringLiteral("tower"), QStringLiteral("speed"))->property("visible").toBool());
        QVERIFY(!game.delegate(QStringLiteral("enemy"), QStringLiteral("speed"))->property("visible").toBool());
    }

    // With keepOneInstanceInMemory off, the delegates, the type and its saved entry all go with
    // the last instance. renamedTypeKeepsItsValuesAndDelegates shows the default, where the type
    // stays.
    void theLastInstanceTakesItsMasterWhenAsked()
    {
        EditorFixture game("Item { id: ghost; property real speed: 3\n"
                           "    EditableComponent { editableType: \"ghost\"; keepOneInstanceInMemory: false\n"
                           "        properties: { \"speed\": {} } } }\n");
        // Without this check the absence tested below would also pass if the delegate had never
        // been made.
        QVERIFY(game.delegate(QStringLiteral("ghost"), QStringLiteral("speed")));
        game.run(QStringLiteral("ghost.destroy()"));
        game.frames();
        QCOMPARE(game.run(QStringLiteral("return itemEditor.state")).toString(), QString());
        QVERIFY(!game.delegate(QStringLiteral("ghost"), QStringLiteral("speed")));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.getAllEditableTypes().length")).toInt(), 0);
        QCOMPARE(game.run(QStringLiteral("return JSON.stringify(itemEditor.saveAllComponentsToJSON())")).toString(),
                 QStringLiteral("{}"));
    }

    // A rename must carry the existing delegates over to the new name instead of building new
    // ones. The probe is fetched once, before the rename, and has to go on working after it.
    void renamedTypeKeepsItsValuesAndDelegates()
    {
        EditorFixture game(enemy("grunt"), customTypes());
        game.bridge.root->setProperty("probe", QVariant::fromValue(game.delegate(QStringLiteral("enemy"), QStringLiteral("speed"))));
        game.run(QStringLiteral("probe.modelWrite = 44; itemEditor.renameCurrentEditableType('boss')"));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.getAllEditableTypes()")).toStringList(),
                 QStringList{QStringLiteral("boss")});
        // The group named after the type is renamed with it.
        QCOMPARE(game.run(QStringLiteral("return itemEditor.currentGroup")).toString(), QStringLiteral("boss"));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.saveAllComponentsToJSON().boss.speed")).toDouble(), 44.0);
        // Still one set of delegates, still bound to the instance.
        game.run(QStringLiteral("probe.modelWrite = 45"));
        QCOMPARE(game.run(QStringLiteral("return grunt.speed")).toDouble(), 45.0);
        // With its instance gone the renamed type stays, as a kept master.
        game.run(QStringLiteral("grunt.destroy()"));
        game.frames();
        QCOMPARE(game.run(QStringLiteral("return itemEditor.getAllEditableTypes()")).toStringList(),
                 QStringList{QStringLiteral("boss")});
    }

    // A panel added from a QML file holds no property delegates, yet it counts as a page for
    // whatever type is shown. Paging therefore goes from "enemy" to "Help" and back.
    void externalGroupIsNeverSkipped()
    {
        EditorFixture game(unit("ogre", "enemy", "enemy", 5));
        const QString helpUrl = EditorFixture::fixtureUrl(QStringLiteral("HelpPanel.qml"));
        QCOMPARE(game.run(QStringLiteral("return itemEditor.addItemsToExternalGroupPanel('Help', '%1').objectName").arg(helpUrl))
                     .toString(),
                 QStringLiteral("helpPanel"));
        QCOMPARE(game.run(QStringLiteral("itemEditor.showNextGroup(); return itemEditor.currentGroup")).toString(),
                 QStringLiteral("Help"));
        QCOMPARE(game.run(QStringLiteral("itemEditor.showNextGroup(); return itemEditor.currentGroup")).toString(),
                 QStringLiteral("enemy"));
        QVERIFY(game.run(QStringLiteral("return itemEditor.contentDelegateObj.buttonsVisible")).toBool());
        // Started only now, so it counts just the message from the failed load below.
        MessageLog log;
        // A panel that cannot be loaded gives null and one message.
        QVERIFY(game.run(QStringLiteral("return itemEditor.addItemsToExternalGroupPanel('Help', 'Missing.qml') === null")).toBool());
        QCOMPARE(log.count(QStringLiteral("could not be loaded")), 1);
    }

    // A level loads its entities first and the editor's values right after: the entities' components have only
    // just registered, or their type appears later (a player builds one), and the values must reach them all the
    // same and survive the next save.
    void valuesLoadedBeforeTheirTypeRegisters()
    {
        // The document starts without any enemy, so no type is registered when the script runs.
        EditorFixture game(QByteArray(), customTypes());
        teachEnemies(game);
        // Creating and loading happen in one script on purpose, leaving no frame in between for
        // the registration to finish. "tower" has no component at all, so its values can only be
        // held and handed back by the next save.
        game.run(QStringLiteral("Qt.createQmlObject(game.enemyText('early'), game);"
                                "itemEditor.loadAllComponentsFromJSON({ enemy: { speed: 71 }, tower: { reach: 9 } })"));
        QCOMPARE(game.run(QStringLiteral("return game.findObject('early').speed")).toDouble(), 71.0);
        QCOMPARE(game.run(QStringLiteral("return JSON.stringify(itemEditor.saveAllComponentsToJSON().tower)")).toString(),
                 QStringLiteral("{\"reach\":9}"));

        EditorFixture later(QByteArray(), customTypes());
        teachEnemies(later);
        later.run(QStringLiteral("itemEditor.loadAllComponentsFromJSON({ enemy: { speed: 72 } })"));
        // No enemy exists yet, but a save made now must already contain the waiting values, or
        // saving early would lose them.
        QCOMPARE(later.run(QStringLiteral("return itemEditor.saveAllComponentsToJSON().enemy.speed")).toDouble(), 72.0);
        later.run(QStringLiteral("Qt.createQmlObject(game.enemyText('built'), game)"));
        later.frames();
        QCOMPARE(later.run(QStringLiteral("return game.findObject('built').speed")).toDouble(), 72.0);
        // Once the type has registered, the entry comes from its delegates and must still read 72,
        // not the 10 of the new enemy's document.
        QCOMPARE(later.run(QStringLiteral("return itemEditor.saveAllComponentsToJSON().enemy.speed")).toDouble(), 72.0);
    }

    void editorGoingFirstLeavesTheComponentsQuiet()
    {
        MessageLog log;
        // The extra lines become part of the game's root object: a flag, and a handler that sets
        // it when the editor announces its end.
        EditorFixture game(enemy("grunt") + "property bool editorGone: false\n"
                                            "Connections { target: itemEditor; function onItemEditorDestroyed() { game.editorGone = true } }\n",
                           customTypes());
        game.run(QStringLiteral("itemEditor.destroy()"));
        game.frames();
        QVERIFY(game.run(QStringLiteral("return editorGone")).toBool());
        // The component now leaves when there is no editor to sign off from.
        game.run(QStringLiteral("grunt.destroy()"));
        game.frames();
        QVERIFY(game.scriptError.isEmpty());
        // Errors in QML handlers are printed as messages and do not reach the calling script, so
        // the log has to be searched for them too.
        QCOMPARE(log.count(QStringLiteral("TypeError")) + log.count(QStringLiteral("ReferenceError")), 0);
    }
};

// The class with Q_OBJECT is defined in this source, so the moc output has to be included after
// it.
QTEST_MAIN(ItemEditorTest)
#include "tst_itemeditor.moc"
