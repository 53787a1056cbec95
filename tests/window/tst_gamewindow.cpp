/*
 * Creates GameWindow documents in a plain QML engine, drives them through properties and methods
 * looked up by name, and checks the properties, signals and host window state that result. Each
 * test row begins with a reset Director and a new fixture. The platform facts in the fixture's
 * system object are constant properties without a change signal, so a test sets them before it
 * creates the window. The tests of real window flags also set up a DesktopHost before the
 * document, so that the document's starting flags can be read from the host.
 */
#include "WindowFixture.h"

#include "app/GameWindowItem.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "host/DesktopHost.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

namespace {
// Gives DesktopHost the application its constructor asks for, with hooks that do nothing, so the
// host window exists without a game behind it.
class IdleApplication : public engine::Application
{
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
} // namespace

// The game window without the application: suffix rules, window-style flags on both platforms' rules, the
// frame-rate display, the context property and the size notifications.
class GameWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WindowFixture::registerTypes(); }
    void init();

    void suffixList_data();
    void suffixList();
    void gameRulesWithoutTextureRequirement();
    void mobileWindowStaysFullScreen_data();
    void mobileWindowStaysFullScreen();
    void desktopWindowTakesTheFlags();
    void desktopResizeKeepsAFixedWindowFixed();
    void publishesItselfOnCompletion();
    void frameRateLabelAndEngineDisplay();
    void sizeChangesReachLoadedItems();

private:
    std::unique_ptr<QObject> createWindow(const QByteArray &body = QByteArray());
    std::unique_ptr<WindowFixture> m_fixture;
};

void GameWindowTest::init()
{
    // The Director is one object for the whole process; without the reset, a setting such as the
    // stats display switched on by one test would still be on in the next.
    engine::Director::resetInstance();
    m_fixture = std::make_unique<WindowFixture>();
}

std::unique_ptr<QObject> GameWindowTest::createWindow(const QByteArray &body)
{
    return m_fixture->create("GameWindow {\n" + body + "\n}\n");
}

void GameWindowTest::suffixList_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("maxTextureSize");
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<QString>("droppedLog");

    // QtTest compares an ignored message with the whole text, so this has to match the component's
    // wording to the character. Chained arg calls fill the lowest remaining marker: the device's
    // limit, then the suffix, then the size it needs.
    const QString tooSmall = QStringLiteral(
        "GameWindow: the textures for this scalingFactor are not supported, because maxTextureSize is too low! "
        "maxTextureSize of device: %1 , required texSize for the contenScalingSuffix %2 : %3");
    QTest::newRow("2: -hd first, -hd2 needs 2.5") << 2.0 << 4096 << QStringList{"-hd", "-sd"} << QString();
    QTest::newRow("1.66: -sd only") << 1.66 << 4096 << QStringList{"-sd"} << QString();
    // Scale 2.6 reaches the 2.5 of -hd2, but that suffix needs 4096 and the device offers 2048, so
    // it is dropped with a warning and the smaller ones stay. On the 4096 device below, a
    // requirement equal to the limit is accepted.
    QTest::newRow("2.6 on a 2048 device") << 2.6 << 2048 << QStringList{"-hd", "-sd"}
                                          << tooSmall.arg(2048).arg("-hd2").arg(4096);
    QTest::newRow("2.6 on a 4096 device") << 2.6 << 4096 << QStringList{"-hd2", "-hd", "-sd"} << QString();
    QTest::newRow("0.8: below every threshold") << 0.8 << 4096 << QStringList() << QString();
    QTest::newRow("3 on a 1024 device") << 3.0 << 1024 << QStringList{"-sd"}
                                        << tooSmall.arg(1024).arg("-hd").arg(2048);
    QTest::newRow("everything dropped") << 1.0 << 512 << QStringList() << tooSmall.arg(512).arg("-sd").arg(1024);
}

void GameWindowTest::suffixList()
{
    QFETCH(qreal, scale);
    QFETCH(int, maxTextureSize);
    QFETCH(QStringList, suffixes);
    QFETCH(QString, droppedLog);

    m_fixture->system.maxTextureSize = maxTextureSize;
    std::unique_ptr<QObject> window = createWindow();
    QVERIFY(window);
    // Created after the window, so a list computed during creation is not counted. The signal is
    // declared in QML and has no C++ symbol, hence the lookup by name.
    QSignalSpy listChanges(window.get(), SIGNAL(__scaleImageSuffixListChanged()));
    // Has to be registered before the scale is set, and the test also fails if the expected
    // message never comes.
    if (!droppedLog.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(droppedLog));
    window->setProperty("xScaleForActiveScene", scale);
    QCOMPARE(window->property("__scaleImageSuffixList").toStringList(), suffixes);
    QCOMPARE(listChanges.count(), 1);
}

void GameWindowTest::gameRulesWithoutTextureRequirement()
{
    m_fixture->system.maxTextureSize = 256;
    // Neither rule names a texture size, so the 256 limit drops nothing. Scale 3 reaches both
    // thresholds, 3 and 1, and the higher one comes first. The parentheses make the braces an
    // object literal; alone they would open a script block.
    std::unique_ptr<QObject> window = createWindow(
        "contentScalingFileSuffixes: ({ \"@1x\": { scaleThreshold: 1, internalContentScaleFactor: 1 },\n"
        "                              \"@3x\": { scaleThreshold: 3, internalContentScaleFactor: 3 } })");
    QVERIFY(window);
    window->setProperty("xScaleForActiveScene", 3.0);
    QCOMPARE(window->property("__scaleImageSuffixList").toStringList(), (QStringList{"@3x", "@1x"}));
    // The same scale again still hands out a new list.
    QSignalSpy listChanges(window.get(), SIGNAL(__scaleImageSuffixListChanged()));
    QMetaObject::invokeMethod(window.get(), "calculateScaleImageSuffixList");
    QCOMPARE(listChanges.count(), 1);
}

void GameWindowTest::mobileWindowStaysFullScreen_data()
{
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("defaultValue");
    QTest::newRow("fullscreen") << QByteArray("fullscreen") << true;
    QTest::newRow("minimizeable") << QByteArray("minimizeable") << true;
    QTest::newRow("maximizeable") << QByteArray("maximizeable") << false;
    QTest::newRow("resizeable") << QByteArray("resizeable") << false;
}

void GameWindowTest::mobileWindowStaysFullScreen()
{
    QFETCH(QByteArray, flag);
    QFETCH(bool, defaultValue);
    m_fixture->system.desktopPlatform = false;
    std::unique_ptr<QObject> window = createWindow();
    QVERIFY(window);
    QCOMPARE(window->property(flag).toBool(), defaultValue);

    // The leading 2 is what the SIGNAL macro puts before a signature; the name comes from the row,
    // so the macro cannot be used. For fullscreen the result is "2fullscreenChanged()".
    QSignalSpy changes(window.get(), QByteArray("2" + flag + "Changed()").constData());
    // The write is announced once and then reads back as the default: fullscreen is set to false
    // and still returns true. Writing the default afterwards is no change, so the count stays at
    // 1.
    window->setProperty(flag, !defaultValue);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(window->property(flag).toBool(), defaultValue);
    window->setProperty(flag, defaultValue);
    QCOMPARE(changes.count(), 1);
}

void GameWindowTest::desktopWindowTakesTheFlags()
{
    IdleApplication application;
    DesktopHost host(application, QSize(480, 320));
    std::unique_ptr<QObject> window = createWindow();
    QVERIFY(window);

    // The desktop starts in a window of fixed size, with a minimise button and no maximise button.
    QCOMPARE(window->property("fullscreen").toBool(), false);
    QVERIFY(!(host.windowStates() & Qt::WindowFullScreen));
    // A fixed size is expressed as equal minimum and maximum sizes.
    QCOMPARE(host.minimumSize(), QSize(480, 320));
    QCOMPARE(host.maximumSize(), QSize(480, 320));
    QVERIFY(host.flags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(host.flags() & Qt::WindowMaximizeButtonHint));

    window->setProperty("resizeable", true);
    window->setProperty("maximizeable", true);
    window->setProperty("minimizeable", false);
    QCOMPARE(host.minimumSize(), QSize(0, 0));
    QVERIFY(host.maximumSize().width() > 10000);
    QVERIFY(host.flags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(host.flags() & Qt::WindowMinimizeButtonHint));

    QSignalSpy fullscreenChanges(window.get(), SIGNAL(fullscreenChanged()));
    window->setProperty("fullscreen", true);
    QCOMPARE(fullscreenChanges.count(), 1);
    QCOMPARE(window->property("fullscreen").toBool(), true);
    QVERIFY(host.windowStates() & Qt::WindowFullScreen);
    window->setProperty("fullscreen", false);
    QVERIFY(!(host.windowStates() & Qt::WindowFullScreen));
}

void GameWindowTest::desktopResizeKeepsAFixedWindowFixed()
{
    IdleApplication application;
    DesktopHost host(application, QSize(480, 320));
    std::unique_ptr<QObject> window = createWindow();
    QVERIFY(window);
    QMetaObject::invokeMethod(window.get(), "resizeDesktopWindow", Q_ARG(int, 640), Q_ARG(int, 960));
    QCOMPARE(host.size(), QSize(640, 960));
    // Both limits must move with the size; left at 480x320 they would no longer describe a window
    // fixed at 640x960.
    QCOMPARE(host.minimumSize(), QSize(640, 960));
    QCOMPARE(host.maximumSize(), QSize(640, 960));

    // The mobile rules leave any window alone.
    m_fixture->system.desktopPlatform = false;
    std::unique_ptr<QObject> mobileWindow = createWindow();
    QMetaObject::invokeMethod(mobileWindow.get(), "resizeDesktopWindow", Q_ARG(int, 480), Q_ARG(int, 320));
    QCOMPARE(host.size(), QSize(640, 960));
}

void GameWindowTest::publishesItselfOnCompletion()
{
    std::unique_ptr<QObject> root = m_fixture->create(
        "Item {\n"
        "    GameWindow { objectName: \"window\"; ContentScaleFactorObject { objectName: \"chooser\" } }\n"
        "}\n");
    QVERIFY(root);
    // The window sits inside an Item here, so it is not the root of the document and still has to
    // publish itself under rootGameWindow.
    auto *window = root->findChild<GameWindowItem *>(QStringLiteral("window"));
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("window"));
    QCOMPARE(m_fixture->engine().rootContext()->contextProperty(QStringLiteral("rootGameWindow")).value<QObject *>(),
             window);

    QObject *chooser = root->findChild<QObject *>(QStringLiteral("chooser"));
    QVERIFY(chooser);
    QSignalSpy becameValid(chooser, SIGNAL(contentScaleFactorBecameValid()));
    QMetaObject::invokeMethod(chooser, "emitContentScaleFactorValidSignal");
    QCOMPARE(becameValid.count(), 1);
}

void GameWindowTest::frameRateLabelAndEngineDisplay()
{
    m_fixture->system.debugBuild = true;
    m_fixture->engine().rootContext()->setContextProperty(QStringLiteral("avgFps"), 58);
    std::unique_ptr<QObject> window = createWindow();
    QVERIFY(window);
    auto *label = window->property("fpsTextItem").value<QQuickItem *>();
    QVERIFY(label);
    QCOMPARE(label->objectName(), QStringLiteral("fpsTextItem"));
    QVERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), QStringLiteral("fps: 58"));
    QCOMPARE(label->position(), QPointF(20, 20));
    QCOMPARE(label->z(), 100.0);
    QCOMPARE(label->width(), 100.0);

    // One property governs two displays: the document's label and the Director's own statistics.
    window->setProperty("displayFpsEnabled", false);
    QVERIFY(!label->isVisible());
    QVERIFY(!engine::Director::instance().isDisplayingStats());
    window->setProperty("displayFpsEnabled", true);
    QVERIFY(engine::Director::instance().isDisplayingStats());
}

void GameWindowTest::sizeChangesReachLoadedItems()
{
    std::unique_ptr<QObject> window = createWindow("Loader { objectName: \"loader\"; sourceComponent: Item { } }\n"
                                                   "Item { objectName: \"plain\" }");
    QVERIFY(window);
    QObject *loader = window->findChild<QObject *>(QStringLiteral("loader"));
    auto *loaded = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    QVERIFY(loaded);
    QSignalSpy loadedWidth(loaded, &QQuickItem::widthChanged);
    QSignalSpy loaderWidth(loader, SIGNAL(widthChanged()));
    QSignalSpy plainWidth(window->findChild<QObject *>(QStringLiteral("plain")), SIGNAL(widthChanged()));

    // No size changes here: the loaded item still has width 0 at the end. The method has to emit
    // widthChanged anyway, once each for the loader, the item inside it and the plain child, so
    // that bindings and handlers run again.
    QMetaObject::invokeMethod(window.get(), "notifyChildrenOfSizeChange");
    QCOMPARE(loaderWidth.count(), 1);
    QCOMPARE(loadedWidth.count(), 1);
    QCOMPARE(plainWidth.count(), 1);
    QCOMPARE(loaded->width(), 0.0);
}

QTEST_MAIN(GameWindowTest)
#include "tst_gamewindow.moc"
