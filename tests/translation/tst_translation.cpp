/*
 * Checks language switching from two sides. One test keeps a QML document alive in its own engine
 * while KelvoTranslation selects languages, and compares the document's texts after each switch.
 * The other starts the probe program once or twice with a shared configuration directory and
 * compares the line printed by the last start. Both find the translation files through the working
 * directory, which has to be the build directory.
 */
#include "storage/KelvoTranslation.h"

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void selectionSwitchesTextsOfARunningDocument_data();
    void selectionSwitchesTextsOfARunningDocument();
    void choiceSurvivesARestart_data();
    void choiceSurvivesARestart();

private:
    QTemporaryDir m_settingsDirectory;
};

void TranslationTest::initTestCase()
{
    QVERIFY(m_settingsDirectory.isValid());
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.kelvo.test"));
    QCoreApplication::setApplicationName(QStringLiteral("Translation Test"));
    // QSettings objects that already exist keep their old path, so this comes before the first one
    // is made. On Unix it keeps the run out of the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDirectory.path());
    // The translation files are built into qml/translations below this folder.
    QVERIFY(QDir::setCurrent(QStringLiteral(KELVO_TEST_BUILD_DIR)));
}

void TranslationTest::init()
{
    // QtTest calls this before each data row, so no row starts with a language left behind by an
    // earlier one. The settings are found by the domain and name set in initTestCase.
    QSettings().clear();
}

void TranslationTest::selectionSwitchesTextsOfARunningDocument_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("activeLanguage");
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("settings");

    QTest::newRow("exact file") << "de_DE" << "de_DE" << "Spielen" << "Optionen";
    QTest::newRow("language file for a country") << "fr_FR" << "fr_FR" << "Jouer" << "Options de jeu";
    // The fallback shows "Start game" where the source text is "Play": English has a translation
    // of its own, and the untranslated source text would fail this row.
    QTest::newRow("unknown language falls back") << "xx_XX" << "en_EN" << "Start game" << "Options";
    QTest::newRow("empty name falls back") << "" << "en_EN" << "Start game" << "Options";
}

// One text re-evaluates through the language property, the other only through the engine's retranslation.
void TranslationTest::selectionSwitchesTextsOfARunningDocument()
{
    QFETCH(QString, language);
    QFETCH(QString, activeLanguage);
    QFETCH(QString, play);
    QFETCH(QString, settings);
    QQmlEngine engine;
    KelvoTranslation translation(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("translation"), &translation);
    QQmlComponent component(&engine);
    // qsTr takes the base name of the document's URL, here Menu, as its translation context, so a
    // different file name would look for other entries.
    component.setData("import QtQuick 2.15\n"
                      "QtObject {\n"
                      "    property string play: qsTr(\"Play\") + translation.language\n"
                      "    property string settings: qsTr(\"Settings\")\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/Menu.qml")));
    std::unique_ptr<QObject> menu(component.create());
    QVERIFY2(menu, qPrintable(component.errorString()));

    translation.selectLanguage(QStringLiteral("de_DE"));
    QCOMPARE(menu->property("play").toString(), QStringLiteral("Spielen"));

    // Made after the German selection, so only the second switch is counted. The de_DE row selects
    // the active language again and still expects one signal.
    QSignalSpy languageChanges(&translation, &KelvoTranslation::languageChanged);
    translation.selectLanguage(language);
    QCOMPARE(translation.activeLanguage(), activeLanguage);
    QCOMPARE(menu->property("play").toString(), play);
    QCOMPARE(menu->property("settings").toString(), settings);
    QCOMPARE(languageChanges.count(), 1);
    // The property reads as empty, so appending it to a text adds a dependency on its change
    // signal without changing what is shown.
    QCOMPARE(translation.language(), QString());
}

void TranslationTest::choiceSurvivesARestart_data()
{
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QStringList>("firstRun");
    QTest::addColumn<QString>("secondRun");

    QTest::newRow("first start follows the system") << "fr_FR.UTF-8" << QStringList() << "fr_FR fr_FR";
    QTest::newRow("system language without a file") << "it_IT.UTF-8" << QStringList() << "en_EN it_IT";
    QTest::newRow("stored choice wins over the system")
        << "fr_FR.UTF-8" << QStringList{"select", "de_DE", "store"} << "de_DE fr_FR";
    QTest::newRow("fallback is stored as English")
        << "fr_FR.UTF-8" << QStringList{"select", "xx_XX", "store"} << "en_EN fr_FR";
    QTest::newRow("choice not stored") << "fr_FR.UTF-8" << QStringList{"select", "de_DE"} << "fr_FR fr_FR";
    QTest::newRow("following the system forgets the choice")
        << "fr_FR.UTF-8" << QStringList{"select", "de_DE", "store", "followSystem"} << "fr_FR fr_FR";
}

// Each run is a process of its own, as two starts of a game are.
void TranslationTest::choiceSurvivesARestart()
{
    QFETCH(QString, systemLocale);
    QFETCH(QStringList, firstRun);
    QFETCH(QString, secondRun);
    QTemporaryDir configuration;
    const auto run = [&](const QStringList &steps) {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configuration.path());
        environment.insert(QStringLiteral("LANG"), systemLocale);
        // On Unix these variables take precedence over LANG for the message language, so one
        // inherited from the shell would override the row's locale.
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.remove(QStringLiteral("LANGUAGE"));
        probe.setProcessEnvironment(environment);
        probe.setWorkingDirectory(QStringLiteral(KELVO_TEST_BUILD_DIR));
        probe.start(QStringLiteral(KELVO_TRANSLATION_PROBE), steps);
        if (!probe.waitForFinished() || probe.exitCode() != 0)
            qWarning() << "translation_probe failed:" << probe.readAllStandardError();
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    };
    if (!firstRun.isEmpty())
        run(firstRun);
    // A start without steps prints what it finds on its own, so the result depends only on the
    // system locale and on what the first run left in the configuration directory.
    QCOMPARE(run({}), secondRun);
}

QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"
