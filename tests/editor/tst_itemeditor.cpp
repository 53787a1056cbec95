#include "EditorFixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// An enemy with one property of every kind the editor has a delegate for.
QByteArray enemy(const QByteArray &id, const QByteArray &extra = QByteArray())
{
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

QByteArray customTypes()
{
    return "customTypes: ({ \"spin\": \"" + EditorFixture::fixtureUrl(QStringLiteral("SpinDelegate.qml")).toUtf8() + "\" })";
}

// A unit with a speed whose component places it in the group `group`.
QByteArray unit(const QByteArray &id, const QByteArray &type, const QByteArray &group, int speed)
{
    return "Item { id: " + id + "; property real speed: " + QByteArray::number(speed) + "\n"
           "    EditableComponent { editableType: \"" + type + "\"; defaultGroup: \"" + group + "\"\n"
           "        properties: { \"speed\": {} } }\n}\n";
}

} // namespace

class ItemEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { EditorFixture::initialise(); }

    // Edited through its delegate, saved with the level's data and restored into a new game.
    void editSaveAndRestoreEachDelegateType_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("savedText");
        QTest::addColumn<QString>("restoredText");
        QTest::newRow("number") << "enemy" << "speed" << "d.modelWrite = 250" << "250" << "250";
        QTest::newRow("bool") << "enemy" << "armed" << "d.switchItem.checked = true" << "true" << "true";
        QTest::newRow("string") << "enemy" << "title" << "d.input.text = 'boss'" << "boss" << "boss";
        QTest::newRow("point") << "Looks" << "spot" << "d.modelWrite = Qt.point(7, 8.5)" << "7.0, 8.5" << "QPointF(7, 8.5)";
        QTest::newRow("url below the document is relative")
            << "Looks" << "picture" << "d.viewer.fileUrl = url('pics/b.png')" << "pics/b.png"
            << EditorFixture::fixtureUrl(QStringLiteral("pics/b.png"));
        QTest::newRow("color keeps its alpha")
            << "Looks" << "tint" << "d.modelWrite = Qt.rgba(0, 0, 1, 0.5)" << "#800000ff" << "#800000ff";
        QTest::newRow("list") << "enemy" << "path" << "d.addElement(3); d.moveElement(2, 0); d.removeElement(2)" << "[3,1]" << "[3,1]";
        QTest::newRow("custom") << "enemy" << "heading" << "d.spin(); d.spin()" << "180" << "180";
    }
    void editSaveAndRestoreEachDelegateType()
    {
        QFETCH(QString, group);
        QFETCH(QString, property);
        QFETCH(QString, edit);
        QFETCH(QString, savedText);
        QFETCH(QString, restoredText);
        const QString valueText =
            QStringLiteral("var v = grunt.%1; return Array.isArray(v) ? JSON.stringify(v) : String(v)").arg(property);
        QString saved;
        {
            EditorFixture game(enemy("grunt"), customTypes());
            QVERIFY(game.loaded());
            QObject *delegate = game.delegate(QStringLiteral("enemy"), property);
            QVERIFY2(delegate, qPrintable(property));
            game.bridge.root->setProperty("probe", QVariant::fromValue(delegate));
            // Only the shown group's delegates are bound.
            game.run(QStringLiteral("itemEditor.searchAndDisplayHeaderGroup('%1'); var d = probe; ").arg(group) + edit);
            QVERIFY2(game.scriptError.isEmpty(), qPrintable(game.scriptError));
            QCOMPARE(game.run(valueText).toString(), restoredText);
            saved = game.run(QStringLiteral("return JSON.stringify(itemEditor.saveAllComponentsToJSON())")).toString();
            const QString savedValue = game.run(QStringLiteral("var v = itemEditor.saveAllComponentsToJSON().enemy.%1;"
                                                               " return Array.isArray(v) ? JSON.stringify(v) : String(v)")
                                                    .arg(property))
                                           .toString();
            QCOMPARE(savedValue, savedText);
        }
        EditorFixture restarted(enemy("grunt"), customTypes());
        QVERIFY(restarted.loaded());
        QVERIFY(restarted.run(QStringLiteral("return itemEditor.loadAllComponentsFromJSON(JSON.parse('%1'))")
                                  .arg(saved.replace(QLatin1Char('\''), QStringLiteral("\\'"))))
                    .toBool());
        QCOMPARE(restarted.run(valueText).toString(), restoredText);
    }
};

QTEST_MAIN(ItemEditorTest)
#include "tst_itemeditor.moc"
