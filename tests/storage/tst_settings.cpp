/*
 * Tests the QML Settings type against its SQLite table: defaults, changes, ignored properties,
 * clearing and damaged values, plus the link between its language and KelvoTranslation. One
 * createSettings call stands for one start of the game; destroying the object and calling it again
 * on the same fixture stands for the next start, with the database carrying the state over. Each
 * data row gets a new fixture and translation from init. Stored values are compared as JSON text,
 * the form the table holds.
 */
#include "StorageFixture.h"
#include "storage/KelvoTranslation.h"
#include "storage/StorageWriter.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QSettings>
#include <QtTest>

class SettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartStoresTheDefaults();
    void changesAreStoredAndLoadedAtTheNextStart_data();
    void changesAreStoredAndLoadedAtTheNextStart();
    void ignoredPropertiesAreNeitherLoadedNorStored_data();
    void ignoredPropertiesAreNeitherLoadedNorStored();
    void clearAllAtStartupStartsFromTheDefaults();
    void storedValueOfAnotherTypeKeepsTheDefault();
    void languageFollowsTheTranslation_data();
    void languageFollowsTheTranslation();

private:
    std::unique_ptr<QObject> createSettings(const QByteArray &document);
    QJsonArray storedRows() const;

    QTemporaryDir m_settingsDirectory;
    std::unique_ptr<StorageFixture> m_fixture;
    // The engine's root context refers to this object without owning it; cleanup therefore
    // releases the fixture first.
    std::unique_ptr<KelvoTranslation> m_translation;
};

void SettingsTest::initTestCase()
{
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
    // QSettings() without arguments derives its location from these two names, in init as well as
    // in the language test.
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.kelvo.test"));
    QCoreApplication::setApplicationName(QStringLiteral("Settings Test"));
    // Keeps the test away from the user's own settings where the native format is file based; Qt
    // ignores this path for NativeFormat on Windows and macOS. The call does not affect existing
    // QSettings objects, so it comes before init creates the first one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDirectory.path());
    // A German translation is built into qml/translations below this folder.
    QVERIFY(QDir::setCurrent(QStringLiteral(KELVO_TEST_BUILD_DIR)));
}

void SettingsTest::init()
{
    // The language test leaves currentLanguage in QSettings, which outlives the fixture and would
    // otherwise reach the next row.
    QSettings().clear();
    m_fixture = std::make_unique<StorageFixture>();
    m_translation = std::make_unique<KelvoTranslation>(&m_fixture->engine());
    // Has to be set before a document is created, so that the name translation resolves while its
    // bindings and handlers run.
    m_fixture->engine().rootContext()->setContextProperty(QStringLiteral("translation"), m_translation.get());
}

void SettingsTest::cleanup()
{
    // The fixture goes first because its engine still refers to the translation through the
    // context property.
    m_fixture.reset();
    m_translation.reset();
}

// Creates the document and waits for the writes its start causes, so callers may read the database
// file at once. Settings is normally the root object; a root named holder keeps it in its settings
// property, and then the wait needs that inner object. A document that fails to load gives null,
// which callers check before going on.
std::unique_ptr<QObject> SettingsTest::createSettings(const QByteArray &document)
{
    std::unique_ptr<QObject> object = m_fixture->create(document);
    if (object)
        StorageFixture::waitForWrites(object->objectName() == QLatin1String("holder")
                                          ? object->property("settings").value<QObject *>() : object.get());
    return object;
}

QJsonArray SettingsTest::storedRows() const
{
    // The sort fixes the row order, so tests can compare the whole array or pick a row by index.
    return StorageFixture::sqliteRows(m_fixture->databaseFile(QStringLiteral("settings")),
                                      QStringLiteral("SELECT setting, value FROM settings ORDER BY setting"));
}

void SettingsTest::firstStartStoresTheDefaults()
{
    std::unique_ptr<QObject> settings = createSettings("Settings { }");
    QVERIFY(settings);
    QCOMPARE(settings->property("fullyCompleted").toBool(), true);
    // Each value is the JSON text of its property, so the empty username is stored as two quote
    // characters and not as an empty string.
    QCOMPARE(storedRows(), QJsonDocument::fromJson(R"([
        {"setting":"customData","value":"{}"},
        {"setting":"maximumHighscore","value":"0"},
        {"setting":"musicEnabled","value":"true"},
        {"setting":"particlesEnabled","value":"true"},
        {"setting":"soundEnabled","value":"true"},
        {"setting":"username","value":"\"\""}])").array());
}

void SettingsTest::changesAreStoredAndLoadedAtTheNextStart_data()
{
    // property is the name to change, change the JavaScript expression assigned to it, and
    // storedValue the JSON text expected both in the table and after the next start.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QByteArray>("nextStart");

    QTest::newRow("soundEnabled") << "soundEnabled" << "false" << "false" << QByteArray("Settings { }");
    QTest::newRow("musicEnabled") << "musicEnabled" << "false" << "false" << QByteArray("Settings { }");
    QTest::newRow("particlesEnabled") << "particlesEnabled" << "false" << "false" << QByteArray("Settings { }");
    QTest::newRow("maximumHighscore") << "maximumHighscore" << "4200" << "4200" << QByteArray("Settings { }");
    // The assigned text is Ada "the" Player; its JSON form adds outer quotes and escapes the inner
    // ones.
    QTest::newRow("username") << "username" << "'Ada \"the\" Player'" << R"("Ada \"the\" Player")"
                              << QByteArray("Settings { }");
    // The JSON form quotes the property names and drops the spaces, so the comparison is with
    // compact text.
    QTest::newRow("customData") << "customData" << "({level: 3, items: ['key']})" << R"({"level":3,"items":["key"]})"
                                << QByteArray("Settings { }");
    // The second start declares 10 while the table holds 4200: the stored value must win over the
    // one in the document.
    QTest::newRow("a value in the document does not overwrite it")
        << "maximumHighscore" << "4200" << "4200" << QByteArray("Settings { maximumHighscore: 10 }");
}

void SettingsTest::changesAreStoredAndLoadedAtTheNextStart()
{
    QFETCH(QString, property);
    QFETCH(QString, change);
    QFETCH(QString, storedValue);
    QFETCH(QByteArray, nextStart);
    {
        // The inner scope ends the first start: this object is destroyed before the second one is
        // created below.
        std::unique_ptr<QObject> settings = createSettings("Settings { }");
        QVERIFY(settings);
        StorageFixture::evaluate(settings.get(), property + QStringLiteral(" = ") + change);
        StorageFixture::waitForWrites(settings.get());
    }
    const QJsonArray rows = StorageFixture::sqliteRows(
        m_fixture->databaseFile(QStringLiteral("settings")),
        QStringLiteral("SELECT value FROM settings WHERE setting = '%1'").arg(property));
    // Exactly one row may come back, so a change has to replace the default stored at the first
    // start, not add a second row for the same setting.
    QCOMPARE(rows, (QJsonArray{QJsonObject{{"value", storedValue}}}));

    std::unique_ptr<QObject> settings = createSettings(nextStart);
    QVERIFY(settings);
    // JSON.stringify turns booleans, numbers, strings and objects into text, so one comparison
    // serves all rows.
    QCOMPARE(StorageFixture::evaluate(settings.get(), QStringLiteral("JSON.stringify(%1)").arg(property)).toString(),
             storedValue);
}

void SettingsTest::ignoredPropertiesAreNeitherLoadedNorStored_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("soundAfterStart");
    QTest::addColumn<QString>("storedSound");

    // Before each case the database holds soundEnabled false; then the game sets it to true and music to false.
    // Whether the window's completion handler runs before the settings load is the engine's choice: that case
    // only checks what is stored.
    QTest::newRow("ignored from the start")
        << QByteArray("Settings { ignoredPropertiesForStoring: ['soundEnabled'] }") << "true" << "false";
    // The null QString turns off the check made right after the start; an empty string would not,
    // since the test asks isNull.
    QTest::newRow("ignored in the window's completion handler")
        << QByteArray("Item { objectName: 'holder'; property Item settings: Settings { id: settings }\n"
                      "       Component.onCompleted: settings.ignoredPropertiesForStoring = ['soundEnabled'] }")
        << QString() << "false";
}

void SettingsTest::ignoredPropertiesAreNeitherLoadedNorStored()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, soundAfterStart);
    QFETCH(QString, storedSound);
    {
        // Stores false for soundEnabled, the opposite of its default true, so a value that was
        // loaded can be told from one that was not.
        std::unique_ptr<QObject> earlier = createSettings("Settings { }");
        QVERIFY(earlier);
        StorageFixture::evaluate(earlier.get(), QStringLiteral("soundEnabled = false"));
        StorageFixture::waitForWrites(earlier.get());
    }
    std::unique_ptr<QObject> holder = createSettings(document);
    QVERIFY(holder);
    QObject *settings = holder->objectName() == QLatin1String("holder")
        ? holder->property("settings").value<QObject *>() : holder.get();
    // Ignored from the start, the property still shows its default true although the database
    // holds false.
    if (!soundAfterStart.isNull())
        QCOMPARE(StorageFixture::evaluate(settings, QStringLiteral("JSON.stringify(soundEnabled)")).toString(),
                 soundAfterStart);

    StorageFixture::evaluate(settings, QStringLiteral("soundEnabled = true; musicEnabled = false"));
    StorageFixture::waitForWrites(settings);
    const QJsonArray rows = StorageFixture::sqliteRows(
        m_fixture->databaseFile(QStringLiteral("settings")),
        QStringLiteral("SELECT setting, value FROM settings WHERE setting IN ('soundEnabled', 'musicEnabled') "
                       "ORDER BY setting"));
    // musicEnabled going from true to false shows that writes still get through, while
    // soundEnabled keeps the false of the earlier start.
    QCOMPARE(rows, (QJsonArray{QJsonObject{{"setting", "musicEnabled"}, {"value", "false"}},
                               QJsonObject{{"setting", "soundEnabled"}, {"value", storedSound}}}));
}

void SettingsTest::clearAllAtStartupStartsFromTheDefaults()
{
    {
        std::unique_ptr<QObject> earlier = createSettings("Settings { }");
        QVERIFY(earlier);
        // Both values differ from their defaults, true and 0, so anything left over from this
        // start would show in the checks below.
        StorageFixture::evaluate(earlier.get(), QStringLiteral("soundEnabled = false; maximumHighscore = 7"));
        StorageFixture::waitForWrites(earlier.get());
    }
    std::unique_ptr<QObject> settings = createSettings("Settings { clearAllAtStartup: true }");
    QVERIFY(settings);
    QCOMPARE(settings->property("soundEnabled").toBool(), true);
    QCOMPARE(settings->property("maximumHighscore").toInt(), 0);
    // Clearing must not leave the table empty: the six defaults are stored again. In sorted order
    // soundEnabled is at index 4, after customData, maximumHighscore, musicEnabled and
    // particlesEnabled.
    QCOMPARE(storedRows().size(), 6);
    QCOMPARE(storedRows().at(4).toObject(), (QJsonObject{{"setting", "soundEnabled"}, {"value", "true"}}));
}

// A database written by another version of the game, or edited by hand.
void SettingsTest::storedValueOfAnotherTypeKeepsTheDefault()
{
    {
        // This start only fills the table with the defaults, so that the UPDATE statements below
        // have rows to change.
        std::unique_ptr<QObject> earlier = createSettings("Settings { }");
        QVERIFY(earlier);
    }
    // Two kinds of damage: valid JSON of the wrong type, an object where a number belongs, and
    // text that is not JSON at all.
    QVERIFY(StorageFixture::sqliteRun(m_fixture->databaseFile(QStringLiteral("settings")), QStringLiteral(
        "UPDATE settings SET value = '{\"a\":1}' WHERE setting = 'maximumHighscore';"
        "UPDATE settings SET value = 'not json' WHERE setting = 'username';")));

    // Guest, set in the document, is the default here, so the check below can tell a kept default
    // from the built-in empty username.
    std::unique_ptr<QObject> settings = createSettings("Settings { username: 'Guest' }");
    QVERIFY(settings);
    QCOMPARE(settings->property("maximumHighscore").toInt(), 0);
    QCOMPARE(settings->property("username").toString(), QStringLiteral("Guest"));
    // Unusable rows must not stop the start from completing.
    QCOMPARE(settings->property("fullyCompleted").toBool(), true);
}

void SettingsTest::languageFollowsTheTranslation_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("language");

    QTest::newRow("a language with a translation") << "de_DE" << "de_DE";
    QTest::newRow("a language that cannot be loaded is set back") << "xx_XX" << "en_EN";
}

void SettingsTest::languageFollowsTheTranslation()
{
    QFETCH(QString, requested);
    QFETCH(QString, language);
    std::unique_ptr<QObject> settings = createSettings("Settings { }");
    QVERIFY(settings);
    // Before any request the property already mirrors the language the translation has active.
    QCOMPARE(settings->property("language").toString(), m_translation->activeLanguage());

    settings->setProperty("language", requested);
    // Nothing is awaited after setProperty, so a language that cannot be loaded has to be set back
    // within that call: xx_XX already reads en_EN here.
    QCOMPARE(settings->property("language").toString(), language);
    QCOMPARE(m_translation->activeLanguage(), language);
    // What is remembered must be the language really in use, not the one requested, or the next
    // start would ask for xx_XX again.
    QCOMPARE(QSettings().value("currentLanguage").toString(), language);
}

// The Q_OBJECT class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
