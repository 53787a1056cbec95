/*
 * Runs complete games from the fixtures folder inside a KelvoApplication and checks that document,
 * scenes, view and engine agree. Each test calls start, which chooses the game, sizes the engine
 * window, builds the application and loads the document; only then do root, item and evaluate have
 * something to work on. Keys go to the view, other steps through properties or script on the root
 * object. The results are read from the items and from the Director, which is shared by the whole
 * process and is therefore reset before each test.
 */
#include "WindowFixture.h"

#include "app/KelvoApplication.h"
#include "app/KelvoEngineApp.h"
#include "app/QmlApplicationViewer.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "services/System.h"
#include "storage/KelvoTranslation.h"

#include <QLoggingCategory>
#include <QDir>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString fixtures = QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/");
}

// The game window inside the running application: the start-up hands it the engine's size and takes its scale
// to the engine; keys sent to the view reach its shortcuts through the focused scene; pauses are forwarded.
class GameWindowAppTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startupScalesTheScenesAndTellsTheEngine();
    void activeSceneHoldsKeyFocus();
    void sizeShortcuts_data();
    void sizeShortcuts();
    void fullscreenShortcutTogglesTheFlag();
    void escapeQuits_data();
    void escapeQuits();
    void backKeyTakenByTheSceneDoesNotQuit();
    void publishBuildIgnoresTheShortcuts();
    void pauseAndResumeAreForwarded();
    void itemsMadeAtRunTimeGetEngineNodes();

private:
    void start(const QString &game, QSizeF engineWindow = QSizeF(960, 640));
    QQuickItem *root() const { return m_application->declarativeView()->rootObject(); }
    QQuickItem *item(const QString &name) const { return root()->findChild<QQuickItem *>(name); }
    QVariant evaluate(const QString &expression) const { return WindowFixture::evaluate(root(), expression); }

    QString m_startDirectory;
    QTemporaryDir m_storage;
    std::unique_ptr<KelvoApplication> m_application;
    std::unique_ptr<KelvoTranslation> m_translation;
};

void GameWindowAppTest::initTestCase()
{
    WindowFixture::registerTypes();
    // start changes the working directory, so the first one is kept for cleanup to return to.
    m_startDirectory = QDir::currentPath();
    // The informational lines of the components are part of what is checked here.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvo.*.debug=true"));
}

void GameWindowAppTest::init()
{
    engine::Director::resetInstance();
}

void GameWindowAppTest::cleanup()
{
    // The application goes first because its documents read the translation object through a plain
    // context pointer. QtTest calls cleanup after a failed test too, and resetting an empty
    // pointer does nothing.
    m_application.reset();
    m_translation.reset();
    QDir::setCurrent(m_startDirectory);
}

void GameWindowAppTest::start(const QString &game, QSizeF engineWindow)
{
    // The game's name is used nowhere else: the working directory is what decides which game the
    // application loads.
    QDir::setCurrent(fixtures + game);
    // What a host does before launching: the engine window has its size.
    engine::Director::instance().reshape(engineWindow);
    m_application = std::make_unique<KelvoApplication>();
    m_application->setLogMessagesEnabled(true);
    QQmlEngine *qmlEngine = m_application->declarativeView()->engine();
    qmlEngine->setOfflineStoragePath(m_storage.path());
    m_translation = std::make_unique<KelvoTranslation>(qmlEngine);
    qmlEngine->rootContext()->setContextProperty(QStringLiteral("translation"), m_translation.get());
    // The document is loaded here, so the translation name and the storage path have to be set
    // before this call.
    m_application->startApplication();
    QVERIFY(root());
}

void GameWindowAppTest::startupScalesTheScenesAndTellsTheEngine()
{
    start(QStringLiteral("game"), QSizeF(1136, 640));
    QCOMPARE(root()->size(), QSizeF(1136, 640));
    // The scene is 480x320 and the smaller ratio counts: 1136 / 480 is about 2.37, 640 / 320 is 2.
    // At scale 2 it is 960 wide, which leaves (1136 - 960) / 2 = 88 on each side.
    QCOMPARE(item(QStringLiteral("menuScene"))->x(), 88.0);
    QCOMPARE(root()->property("xScaleForActiveScene").toReal(), 2.0);
    QCOMPARE(root()->property("__scaleImageSuffixList").toStringList(), (QStringList{"-hd", "-sd"}));
    QCOMPARE(engine::Director::instance().contentScaleFactor(), 2.0);
    // The engine shows its own frame rate, so the document's label stays hidden.
    QVERIFY(!root()->property("fpsTextItem").value<QQuickItem *>()->isVisible());
}

void GameWindowAppTest::activeSceneHoldsKeyFocus()
{
    start(QStringLiteral("game"));
    QQuickItem *menu = item(QStringLiteral("menuScene"));
    QQuickItem *game = item(QStringLiteral("gameScene"));
    // Asked for while the document was being created, before it was in the view.
    QVERIFY(menu->hasActiveFocus());

    evaluate(QStringLiteral("activeScene = gameScene"));
    QVERIFY(game->hasActiveFocus());
    // With no active scene nothing takes the focus over, so the last scene keeps receiving keys.
    evaluate(QStringLiteral("activeScene = null"));
    QVERIFY(game->hasActiveFocus());
}

void GameWindowAppTest::sizeShortcuts_data()
{
    QTest::addColumn<QSizeF>("startSize");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QSizeF>("size");

    const int ctrl = Qt::ControlModifier;
    // A window counts as landscape only when it is wider than high, so 500x500 gets the portrait
    // form, 640x960.
    QTest::newRow("square counts as portrait") << QSizeF(500, 500) << int(Qt::Key_1) << ctrl << QSizeF(640, 960);
    QTest::newRow("landscape Ctrl+2") << QSizeF(960, 640) << int(Qt::Key_2) << ctrl << QSizeF(480, 320);
    QTest::newRow("landscape Ctrl+3") << QSizeF(960, 640) << int(Qt::Key_3) << ctrl << QSizeF(1136, 640);
    QTest::newRow("portrait Ctrl+4") << QSizeF(320, 480) << int(Qt::Key_4) << ctrl << QSizeF(360, 640);
    QTest::newRow("landscape Ctrl+5") << QSizeF(960, 640) << int(Qt::Key_5) << ctrl << QSizeF(854, 480);
    QTest::newRow("landscape Ctrl+6") << QSizeF(960, 640) << int(Qt::Key_6) << ctrl << QSizeF(800, 480);
    QTest::newRow("landscape Ctrl+7") << QSizeF(960, 640) << int(Qt::Key_7) << ctrl << QSizeF(1024, 768);
    QTest::newRow("Ctrl+Shift is not Ctrl") << QSizeF(960, 640) << int(Qt::Key_2)
                                            << int(Qt::ControlModifier | Qt::ShiftModifier) << QSizeF(960, 640);
    QTest::newRow("without Ctrl") << QSizeF(960, 640) << int(Qt::Key_2) << int(Qt::NoModifier) << QSizeF(960, 640);
    QTest::newRow("Ctrl+8 is no shortcut") << QSizeF(960, 640) << int(Qt::Key_8) << ctrl << QSizeF(960, 640);
}

void GameWindowAppTest::sizeShortcuts()
{
    QFETCH(QSizeF, startSize);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QSizeF, size);
    start(QStringLiteral("game"), startSize);
    QCOMPARE(root()->size(), startSize);

    QTest::keyClick(m_application->declarativeView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Document, Director and view each report a size of their own, and a shortcut has to bring all
    // three to the same value.
    QCOMPARE(root()->size(), size);
    QCOMPARE(engine::Director::instance().windowSize(), size);
    QCOMPARE(QSizeF(m_application->declarativeView()->size()), size);
    // The scenes follow the new size: 480x320 letterboxed, centred.
    const qreal scale = qMin(size.width() / 480, size.height() / 320);
    // For 854x480 the scale is the smaller of 1.78 and 1.5, the scene becomes 720 wide and x is
    // (854 - 720) / 2 = 67. For 640x960 it is 1.33, the scene fills the width and x is 0.
    QCOMPARE(item(QStringLiteral("menuScene"))->x(), (size.width() - 480 * scale) / 2);
}

void GameWindowAppTest::fullscreenShortcutTogglesTheFlag()
{
    start(QStringLiteral("game"));
    // The toggle depends on this: under the mobile rules the fullscreen property falls back to its
    // default when written.
    QVERIFY(m_application->system()->desktopPlatform());
    QCOMPARE(root()->property("fullscreen").toBool(), false);
    QTest::keyClick(m_application->declarativeView(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(root()->property("fullscreen").toBool(), true);
    QTest::keyClick(m_application->declarativeView(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(root()->property("fullscreen").toBool(), false);
}

void GameWindowAppTest::escapeQuits_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Shift is held to show that Escape works with an extra modifier, unlike the size shortcuts,
    // where Ctrl+Shift is not taken for Ctrl.
    QTest::newRow("Escape, any modifiers") << int(Qt::Key_Escape) << int(Qt::ShiftModifier);
    // What the desktop host makes of Escape.
    QTest::newRow("back key on the desktop") << int(Qt::Key_Back) << int(Qt::NoModifier);
}

void GameWindowAppTest::escapeQuits()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    start(QStringLiteral("game"));
    QTest::ignoreMessage(QtDebugMsg, "GameWindow: Escape pressed, quit application");
    QTest::keyClick(m_application->declarativeView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(m_application->system()->gamePaused());
    // The quit request is queued by the QML engine.
    QTRY_VERIFY(engine::Director::instance().hasEnded());
    QVERIFY(!m_application->isStarted());
}

void GameWindowAppTest::backKeyTakenByTheSceneDoesNotQuit()
{
    start(QStringLiteral("game"));
    // With this property of the test game set, the focused scene handles the back key itself, so
    // the key does not reach the window's quit shortcut.
    root()->setProperty("backTakenByMenu", true);
    QTest::keyClick(m_application->declarativeView(), Qt::Key_Back);
    // Quitting is queued, so the pending events must run first; otherwise the check of hasEnded
    // would pass even if a quit had been requested.
    QCoreApplication::processEvents();
    QVERIFY(!m_application->system()->gamePaused());
    QVERIFY(!engine::Director::instance().hasEnded());
}

void GameWindowAppTest::publishBuildIgnoresTheShortcuts()
{
    start(QStringLiteral("publish"));
    QVERIFY(m_application->system()->publishBuild());
    // The switch for the size shortcuts is on, so what stops them below is the publish build and
    // not this property.
    QCOMPARE(root()->property("resolutionChangingWithKeysEnabled").toBool(), true);

    QTest::keyClick(m_application->declarativeView(), Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(m_application->declarativeView(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(m_application->declarativeView(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(root()->size(), QSizeF(960, 640));
    QCOMPARE(root()->property("fullscreen").toBool(), false);
    QVERIFY(!m_application->system()->gamePaused());
    QVERIFY(!engine::Director::instance().hasEnded());
}

void GameWindowAppTest::pauseAndResumeAreForwarded()
{
    start(QStringLiteral("game"));
    QCOMPARE(root()->property("resumes").toInt(), 0);

    QTest::ignoreMessage(QtDebugMsg, "GameWindow: applicationPaused()");
    m_application->engineApp()->applicationDidEnterBackground();
    QCOMPARE(root()->property("pauses").toInt(), 1);
    QTest::ignoreMessage(QtDebugMsg, "GameWindow: applicationResumed()");
    m_application->engineApp()->applicationWillEnterForeground();
    QCOMPARE(root()->property("resumes").toInt(), 1);
    QCOMPARE(root()->property("pauses").toInt(), 1);
}

void GameWindowAppTest::itemsMadeAtRunTimeGetEngineNodes()
{
    start(QStringLiteral("game"));
    auto *made = evaluate(QStringLiteral("Qt.createQmlObject('import QtQuick 2.15; Rectangle { width: 10; height: 10 }', "
                                         "gameScene)"))
                     .value<QQuickItem *>();
    QVERIFY(made);
    EngineWrapper *wrapper = m_application->engineWrapper();
    // An item made by script after loading has no engine node until loadItemWithEngine is called
    // for it.
    QVERIFY(!wrapper->getNodeFromObject(made));
    // A pattern, anchored at the start, since the printed object ends with details such as its
    // address that differ from run to run.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^GameWindow: creating engine item in engineWrapper triggered "
                                                        "by JavaScript code explicitly: QQuickRectangle"));
    // A QML function with untyped parameters takes each argument as a QVariant, so the pointer is
    // wrapped; with another argument type the method would not be found.
    QMetaObject::invokeMethod(root(), "loadItemWithEngine", Q_ARG(QVariant, QVariant::fromValue<QObject *>(made)));
    QVERIFY(wrapper->getNodeFromObject(made));
    QCOMPARE(wrapper->getNodeFromObject(made)->parent(), wrapper->getNodeFromObject(item("gameScene")).get());
}

QTEST_MAIN(GameWindowAppTest)
#include "tst_gamewindow_app.moc"
