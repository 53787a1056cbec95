/*
 * Loads a small QML entity with two script components and checks which script urls are included,
 * what is logged and which script state results. Each test turns property text into a QML document
 * with entityWithScript(), lets EntityFixture load it, then reads and changes it through
 * fixture.run(), which evaluates JavaScript against the ids probe, brain and twin. The types are
 * registered once, before the first document is loaded. Log checks need a MessageLog created ahead
 * of the fixture, because the messages appear while the document loads.
 */
#include "EntityFixture.h"

#include <QtTest>

namespace {

// The properties are pasted as they are into brain, so an empty argument leaves it without a
// script url. The twin component has a working script in every document, which makes it the
// control for brain.
QByteArray entityWithScript(const QByteArray &scriptProperties)
{
    return "EntityBase { id: probe; entityType: 'robot'\n"
           "    ScriptComponent { id: brain; " + scriptProperties + " }\n"
           "    ScriptComponent { id: twin; javaScriptSourceUrl: 'scripts/behaviour.js' }\n"
           "}";
}

} // namespace

class ScriptComponentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EntityFixture::registerTypes(); }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("scriptProperties");
        QTest::addColumn<bool>("initialised");
        QTest::addColumn<QString>("logged");

        QTest::newRow("relative to the document") << QByteArray("javaScriptSourceUrl: 'scripts/behaviour.js'") << true
                                                  << "including source file 'file://";
        // The url is spliced in as text between single quotes, so the QML engine reads it as a
        // string literal just like the relative one above.
        QTest::newRow("absolute file url")
            << ("javaScriptSourceUrl: '" + EntityFixture::urlOf(QStringLiteral("scripts/behaviour.js")).toUtf8() + "'")
            << true << "onInitialize function found!";
        QTest::newRow("none") << QByteArray() << false << "ASSERT! no file name specified for ScriptComponent ";
        QTest::newRow("missing file") << QByteArray("javaScriptSourceUrl: 'scripts/missing.js'") << false
                                      << "ERROR AT READING SOURCE FILE, NOT FOUND!";
        // The expected text is the refusal rather than the read error of the row above, so the
        // scheme alone decides and no server has to answer.
        QTest::newRow("remote") << QByteArray("javaScriptSourceUrl: 'http://127.0.0.1:9/behaviour.js'") << false
                                << "ERROR: ScriptComponent: only qrc: and local file: scripts are included";
        // The scheme is file here too; the host name is what makes the url count as not local.
        QTest::newRow("network share") << QByteArray("javaScriptSourceUrl: 'file://fileserver/behaviour.js'") << false
                                       << "ERROR: ScriptComponent: only qrc: and local file: scripts are included";
    }

    // The behaviour file runs its onInitialize() once and onUpdate() per update(), in a scope of its own per
    // component; without a usable local file nothing of it runs.
    void loading()
    {
        QFETCH(QByteArray, scriptProperties);
        QFETCH(bool, initialised);
        QFETCH(QString, logged);
        MessageLog log;
        EntityFixture fixture(QByteArray(), entityWithScript(scriptProperties));
        QVERIFY(fixture.loaded());
        QVERIFY2(log.count(logged) > 0, qPrintable(log.messages.join(QLatin1Char('\n'))));
        // The strict comparison gives a real boolean even where the script never defined
        // initialised, so undefined counts as false.
        QCOMPARE(fixture.run(QStringLiteral("return brain.script().initialised === true")).toBool(), initialised);

        // The uneven calls tell the scopes apart: brain must end at 2 and twin at 1, while a
        // shared counter would reach 3. For rows without a script the same calls must pass without
        // a script error.
        fixture.run(QStringLiteral("brain.update(); brain.update(); twin.update()"));
        QCOMPARE(fixture.scriptError, QString());
        // String() turns a missing counter into the text "undefined", so both outcomes compare as
        // strings.
        QCOMPARE(fixture.run(QStringLiteral("return String(brain.script().updates)")).toString(),
                 initialised ? QStringLiteral("2") : QStringLiteral("undefined"));
        QCOMPARE(fixture.run(QStringLiteral("return twin.script().updates")).toInt(), 1);
        // speed() comes from the included file, so it can be called only where one was loaded.
        if (initialised)
            QCOMPARE(fixture.run(QStringLiteral("return brain.scriptFile.speed()")).toInt(), 42);
    }

    void localScriptUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("resource") << "qrc:/qml/game/brain.js" << true;
        QTest::newRow("resource, upper case") << "QRC:///brain.js" << true;
        QTest::newRow("file") << "file:///home/player/brain.js" << true;
        QTest::newRow("file on localhost") << "file://localhost/home/brain.js" << true;
        QTest::newRow("file on another host") << "file://fileserver/share/brain.js" << false;
        QTest::newRow("http") << "http://example.com/brain.js" << false;
        QTest::newRow("https") << "https://example.com/brain.js" << false;
        QTest::newRow("data") << "data:text/javascript,onInitialize()" << false;
        // Without a scheme the url is refused, so a relative path has to be resolved against its
        // document before this check.
        QTest::newRow("relative, unresolved") << "brain.js" << false;
    }

    void localScriptUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        EntityFixture fixture(QByteArray(), entityWithScript(QByteArray()));
        // The url lands inside a single-quoted JavaScript literal, so a row must not contain a
        // single quote.
        QCOMPARE(fixture.run(QStringLiteral("return brain.script().isLocalScriptUrl('%1')").arg(url)).toBool(), accepted);
    }

    void sourceChangedAfterCompletionIsIncluded()
    {
        MessageLog log;
        EntityFixture fixture(QByteArray(), entityWithScript("javaScriptSourceUrl: 'scripts/passive.js'"));
        // The two files answer speed() differently, 7 for passive.js and 42 for behaviour.js,
        // which shows whose function is in the scope.
        QCOMPARE(fixture.run(QStringLiteral("return brain.script().speed()")).toInt(), 7);
        fixture.run(QStringLiteral("brain.javaScriptSourceUrl = Qt.resolvedUrl('scripts/behaviour.js')"));
        QCOMPARE(fixture.run(QStringLiteral("return brain.script().speed()")).toInt(), 42);
        // One include each for brain and twin at load, plus one for the new url of brain.
        QCOMPARE(log.count(QStringLiteral("including source file")), 3);
        // Initialisation ran once, at completion.
        QCOMPARE(fixture.run(QStringLiteral("return brain.script().initialised")).toBool(), false);
    }

    void owningEntityIsTheParent()
    {
        // No script url is given, so the link to the parent must hold without any script being
        // loaded.
        EntityFixture fixture(QByteArray(), entityWithScript(QByteArray()));
        QCOMPARE(fixture.run(QStringLiteral("return brain.owningEntity === probe")).toBool(), true);
    }
};

QTEST_MAIN(ScriptComponentTest)
#include "tst_scriptcomponent.moc"
