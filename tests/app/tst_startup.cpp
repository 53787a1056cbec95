/*
 * Starts whole games from fixture directories and checks what comes out of it. A test makes a
 * fixture the working directory, builds a KelvoApplication or a KelvoLauncher, and then compares
 * the view's root object, the engine wrapper and the engine director with each other. The director
 * is one instance shared by the process, so init() replaces it and sizes it to 320x240 before each
 * test, and cleanup() restores the working directory. No event loop runs between the steps: where
 * a test needs game time to pass, it drives the director through stepFrames().
 */
#include "app/FpsQMLViewer.h"
#include "app/KelvoApplication.h"
#include "app/KelvoEngineApp.h"
#include "app/KelvoLauncher.h"
#include "bridge/EngineScene.h"
#include "services/ConfigurationText.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "services/System.h"

#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Stand-ins found by class name, as the application finds the game window and the scale observers.
class GameWindowItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool displayFpsEnabled MEMBER m_displayFpsEnabled NOTIFY displayFpsEnabledChanged)
public:
    using QQuickItem::QQuickItem;

    // Called by the QML engine once the item's properties and children are set. The item publishes
    // itself as rootGameWindow on the engine's root context, so qmlEngine() must be non-null here;
    // that holds for items created from a document, not for ones made with new.
    void componentComplete() override
    {
        QQuickItem::componentComplete();
        qmlEngine(this)->rootContext()->setContextProperty(QStringLiteral("rootGameWindow"), this);
    }

Q_SIGNALS:
    void displayFpsEnabledChanged();

private:
    // The MEMBER property writes this field directly and emits displayFpsEnabledChanged() only if
    // the new value differs from the old one.
    bool m_displayFpsEnabled = false;
};

// Counts how often it was notified. Q_INVOKABLE lets a caller reach the method through the
// meta-object, without knowing this C++ type.
class ContentScaleFactorObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void emitContentScaleFactorValidSignal() { ++notifications; }
    int notifications = 0;
};

// Ends in a slash, so a test appends only the name of its fixture. The macro must expand to a
// string literal, because it is joined to the rest at compile time.
const QString fixtures = QStringLiteral(KELVO_TEST_DATA_DIR "/startup_fixtures/");
constexpr float frameDt = 1.0f / 60;

// Advances the shared director by a fixed step per frame, so results do not depend on the
// machine's speed: 30 frames are half a second of game time, 60 are a full second, and nothing
// waits.
void stepFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        engine::Director::instance().update(frameDt);
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // QtTest runs init() and cleanup() around each test function, and around each row of a
    // data-driven one.
    void init();
    void cleanup();

    void startupLoadsTheDocumentAndSizesTheGameWindow();
    void startupPublishesTheContextProperties();
    // A function with the _data suffix fills the table for the test of the same name, which then
    // runs once per row.
    void startupWarnings_data();
    void startupWarnings();
    void unresolvableMainDocumentKeepsThePreviousOne();
    void renderersCannotBeSwitched();
    void reshapeBeforeLoadChangesNothing();
    void reshapeAfterLoadSizesTheGameWindow();
    void sceneResizedWithTheCurrentSizeDoesNothing();
    void rootObjectResizeFollowsIntoTheEngine();
    void backgroundAndForegroundActOncePerChange();
    void frameTickAdvancesAnimationsByGameTime();
    void frameTickDeliversQueuedCallsAndDeferredDeletions();
    void frameTickLaysOutPositioners();
    void keysSentToTheViewReachTheDocument();
    void quitFromTheDocumentEndsTheEngine();
    void numericLocaleIsC();
    void titleNamesNoFolderOutsideTheDataLocation_data();
    void titleNamesNoFolderOutsideTheDataLocation();
    void launcherLaunchesOnce();
    void launcherTakesTheFirstMainDocumentOfTheResourceTree();

private:
    // The caller owns the result and must keep it while using the view, root object or wrapper
    // taken from it.
    std::unique_ptr<KelvoApplication> start(const QString &gameDirectory);
    // Read once, before a test has changed the working directory.
    QString m_startDirectory;
};

void TestStartup::initTestCase()
{
    // The fixture documents can import StartupFixtures 1.0 only after these registrations. They
    // last for the whole process, so they are made once and not in init().
    qmlRegisterType<GameWindowItem>("StartupFixtures", 1, 0, "GameWindowItem");
    qmlRegisterType<ContentScaleFactorObject>("StartupFixtures", 1, 0, "ContentScaleFactorObject");
    m_startDirectory = QDir::currentPath();
}

void TestStartup::init()
{
    // The reset has to come before the reshape: a size given to the old instance would be lost
    // with it.
    engine::Director::resetInstance();
    // What a host does before launching: the engine window has its size.
    engine::Director::instance().reshape(QSizeF(320, 240));
}

void TestStartup::cleanup()
{
    // The working directory belongs to the process, and a test leaves it changed. QtTest calls
    // cleanup() after a failed check too, so the next test does not start in the wrong place.
    QDir::setCurrent(m_startDirectory);
}

std::unique_ptr<KelvoApplication> TestStartup::start(const QString &gameDirectory)
{
    // The default main document is the relative path qml/main.qml, so the game's directory must be
    // current before the application is constructed.
    QDir::setCurrent(gameDirectory);
    auto application = std::make_unique<KelvoApplication>();
    // A release build keeps the log quiet; the tests read it.
    application->setLogMessagesEnabled(true);
    // Loading is finished when this returns: callers check isStarted() and the root object
    // straight away, without processing events.
    application->startApplication();
    return application;
}

void TestStartup::startupLoadsTheDocumentAndSizesTheGameWindow()
{
    auto application = start(fixtures + QStringLiteral("gamewindow"));
    QVERIFY(application->isStarted());
    QQuickItem *root = application->declarativeView()->rootObject();
    QVERIFY(root);
    // The root takes the size that init() gave the director.
    QCOMPARE(root->size(), QSizeF(320, 240));
    // One completion means that the document was instantiated once, not loaded a second time
    // during startup.
    QCOMPARE(root->property("completions").toInt(), 1);
    // The order matters here: the document sees the scale factor as not yet valid while it loads,
    // and the context property turns true afterwards.
    QCOMPARE(root->property("scaleFactorValidWhileLoading").toBool(), false);
    QCOMPARE(application->declarativeView()->rootContext()->contextProperty(QStringLiteral("contentScaleFactorValid")),
             QVariant(true));
    // findChild() searches the whole object tree, so nesting does not matter. Each observer must
    // be notified exactly once, neither missed nor told twice.
    for (const char *name : {"scaleObject", "deepScaleObject"}) {
        auto *observer = root->findChild<ContentScaleFactorObject *>(QString::fromLatin1(name));
        QVERIFY(observer);
        QCOMPARE(observer->notifications, 1);
    }
    QVERIFY(engine::Director::instance().isDisplayingStats());

    // The engine runs the root scene with the application's layer, and the document is mirrored.
    const engine::ScenePtr &scene = engine::Director::instance().runningScene();
    QVERIFY(scene);
    // The layer is the scene's child with tag 0. The cast gives null for any other node type,
    // which the next check catches.
    auto *layer = dynamic_cast<EngineScene *>(scene->childByTag(0).get());
    QVERIFY(layer);
    // The link is checked in both directions: the layer knows the application's wrapper, and the
    // wrapper returns this same layer as its root node.
    QCOMPARE(layer->wrapper(), application->engineWrapper());
    QCOMPARE(application->engineWrapper()->getRootEngineNode(), layer);
    // The layer sits at the height of the window: y is 240 for 320x240, and becomes 300 when
    // another test resizes the scene to 400x300.
    QCOMPARE(layer->position(), QPointF(0, 240));
    QVERIFY(application->engineWrapper()->getNodeFromObject(root->findChild<QQuickItem *>(QStringLiteral("box"))));
    QVERIFY(application->engineWrapper()->getAppStarted());
    QVERIFY(application->engineApp()->isInForeground());
}

void TestStartup::startupPublishesTheContextProperties()
{
    auto application = start(fixtures + QStringLiteral("plainroot"));
    QQmlContext *context = application->declarativeView()->rootContext();
    // Pointers are compared, so a document must see the application's own objects under these
    // names, not copies or replacements.
    QCOMPARE(context->contextProperty(QStringLiteral("KelvoApplication")).value<QObject *>(), application.get());
    QCOMPARE(context->contextProperty(QStringLiteral("engineWrapper")).value<QObject *>(),
             application->engineWrapper());
    QCOMPARE(context->contextProperty(QStringLiteral("system")).value<QObject *>(), application->system());
    QCOMPARE(context->contextProperty(QStringLiteral("declarativeView")).value<QObject *>(),
             application->declarativeView());
    // For these three only a non-null QObject is required. The name is passed as the failure
    // message to show which one is missing.
    for (const char *name : {"fileUtils", "kelvoScheduler", "translation"})
        QVERIFY2(context->contextProperty(QString::fromLatin1(name)).value<QObject *>(), name);
}

void TestStartup::startupWarnings_data()
{
    QTest::addColumn<QString>("gameDirectory");
    // Critical messages and warnings have separate columns because QTest::ignoreMessage() matches
    // the message type as well as the text.
    QTest::addColumn<QStringList>("criticals");
    QTest::addColumn<QStringList>("warnings");
    const QString noGameWindow = QStringLiteral(
        "WARNING: KelvoApplication: no GameWindow item found, so could not set the rootGameWindow contextProperty as well!");
    const QString noRootSize = QStringLiteral(
        "WARNING: KelvoApplication: the root object was not found, thus the size of it can not be set to the display "
        "size retrieved from engine!");
    QTest::newRow("no main document")
        << QString() // a fresh empty directory
        << QStringList{QStringLiteral("ERROR: KelvoApplication: no QML file found - either create a 'qml/main.qml' "
                                      "file as starting point or call your entry QML file with setMainQmlFileName()")}
        << QStringList{noGameWindow, noRootSize};
    // A root that is no GameWindowItem loads without a critical message, but it gives the same two
    // warnings as a missing document.
    QTest::newRow("no game window") << fixtures + QStringLiteral("plainroot") << QStringList()
                                    << QStringList{noGameWindow, noRootSize};
}

void TestStartup::startupWarnings()
{
    QFETCH(QString, gameDirectory);
    QFETCH(QStringList, criticals);
    QFETCH(QStringList, warnings);
    // Declared before the application, so it is destroyed after it and the directory exists for as
    // long as the game runs. It is created for every row, but used only where the row names no
    // directory.
    QTemporaryDir emptyDirectory;
    if (gameDirectory.isEmpty())
        gameDirectory = emptyDirectory.path();
    // Expected messages must be announced before startup produces them. An announced message that
    // never arrives fails the test, so this also proves that each one was written.
    for (const QString &message : criticals)
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(message));
    for (const QString &message : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));

    auto application = start(gameDirectory);
    // The game still starts: the tree is mirrored from whatever root there is.
    QVERIFY(application->isStarted());
    QVERIFY(application->engineWrapper()->getAppStarted());
}

void TestStartup::unresolvableMainDocumentKeepsThePreviousOne()
{
    QDir::setCurrent(fixtures + QStringLiteral("plainroot"));
    KelvoApplication application;
    application.setLogMessagesEnabled(true);
    const QString before = application.mainQmlFileName();
    QCOMPARE(before, QStringLiteral("qml/main.qml"));
    QTest::ignoreMessage(QtCriticalMsg, "ERROR: the mainQmlFile could not be found! qmlFileName: \"qml/missing.qml\"");
    // The setter itself looks for the file. It reports the failure and keeps the old name, without
    // startApplication() having been called.
    application.setMainQmlFileName(QStringLiteral("qml/missing.qml"));
    QCOMPARE(application.mainQmlFileName(), before);
}

void TestStartup::renderersCannotBeSwitched()
{
    QDir::setCurrent(fixtures + QStringLiteral("plainroot"));
    KelvoApplication application;
    application.setLogMessagesEnabled(true);
    QTest::ignoreMessage(QtWarningMsg,
                         "KelvoApplication: WARNING: disabling the engineRenderer is not possible, because QML renderer "
                         "is also disabled and thus no renderer would be active; enable QML renderer first before "
                         "disabling engine renderer");
    // Refused, because the QML renderer is off and no renderer would be left. Both the application
    // and its system object must still report the engine renderer as active.
    application.setEngineRendererEnabled(false);
    QVERIFY(application.engineRendererEnabled());
    QVERIFY(application.system()->engineRenderer());

    QTest::ignoreMessage(QtWarningMsg, "KelvoApplication: calling setQmlRendererEnabled on a platform where QML "
                                       "renderer is not available! The call has no effect");
    application.setQmlRendererEnabled(true);
    // The pattern needs to match only part of the message. The same refusal shows that the call to
    // setQmlRendererEnabled(true) just before changed nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disabling the engineRenderer is not possible")));
    application.setEngineRendererEnabled(false);
    QVERIFY(application.engineRendererEnabled());
}

void TestStartup::reshapeBeforeLoadChangesNothing()
{
    QDir::setCurrent(fixtures + QStringLiteral("gamewindow"));
    KelvoApplication application;
    // Without a loaded document the call returns false and passes no size on: the director keeps
    // 320x240 instead of taking 200x100.
    QVERIFY(!application.reshape(QSize(200, 100)));
    QVERIFY(!application.isStarted());
    QCOMPARE(engine::Director::instance().windowSize(), QSizeF(320, 240));
}

void TestStartup::reshapeAfterLoadSizesTheGameWindow()
{
    auto application = start(fixtures + QStringLiteral("gamewindow"));
    // Once a document is loaded the same call returns true, and the root object has the new size
    // as soon as it returns.
    QVERIFY(application->reshape(QSize(200, 100)));
    QCOMPARE(application->declarativeView()->rootObject()->size(), QSizeF(200, 100));
}

void TestStartup::sceneResizedWithTheCurrentSizeDoesNothing()
{
    auto application = start(fixtures + QStringLiteral("gamewindow"));
    engine::Node *layer = application->engineWrapper()->getRootEngineNode();
    // A mark that only a window-size change would move.
    layer->setPosition(QPointF(-7, -7));

    // Equal to the current size, so the layer must not be placed again: the mark at (-7, -7)
    // survives.
    application->sceneResized(QSize(320, 240));
    QCOMPARE(layer->position(), QPointF(-7, -7));
    QCOMPARE(engine::Director::instance().windowSize(), QSizeF(320, 240));

    // A real change updates the director and puts the layer at (0, 300), which overwrites the
    // mark.
    application->sceneResized(QSize(400, 300));
    QCOMPARE(engine::Director::instance().windowSize(), QSizeF(400, 300));
    QCOMPARE(layer->position(), QPointF(0, 300));
}

void TestStartup::rootObjectResizeFollowsIntoTheEngine()
{
    auto application = start(fixtures + QStringLiteral("gamewindow"));
    QQuickItem *root = application->declarativeView()->rootObject();
    // Here the size travels the other way, from the document to the director, and arrives before
    // setSize() returns.
    root->setSize(QSizeF(480, 320));
    QCOMPARE(engine::Director::instance().windowSize(), QSizeF(480, 320));
}

void TestStartup::backgroundAndForegroundActOncePerChange()
{
    auto application = start(fixtures + QStringLiteral("plainroot"));
    KelvoEngineApp *engineApp = application->engineApp();
    EngineWrapper *wrapper = application->engineWrapper();
    // The spies are attached after startup, so they count only the changes made below.
    QSignalSpy paused(wrapper, &EngineWrapper::applicationPaused);
    QSignalSpy resumed(wrapper, &EngineWrapper::applicationResumed);
    engine::Director &director = engine::Director::instance();

    // The game is already in the foreground after startup, so this is no change and must not emit
    // applicationResumed.
    engineApp->applicationWillEnterForeground();
    QCOMPARE(resumed.count(), 0);

    // Only the first of the two calls is a change: one applicationPaused signal, with the director
    // both paused and no longer animating. The return to the foreground mirrors this.
    engineApp->applicationDidEnterBackground();
    engineApp->applicationDidEnterBackground();
    QCOMPARE(paused.count(), 1);
    QVERIFY(director.isPaused());
    QVERIFY(!director.isAnimating());
    QVERIFY(!engineApp->isInForeground());

    engineApp->applicationWillEnterForeground();
    engineApp->applicationWillEnterForeground();
    QCOMPARE(resumed.count(), 1);
    QVERIFY(!director.isPaused());
    QVERIFY(director.isAnimating());
    QVERIFY(engineApp->isInForeground());
}

void TestStartup::frameTickAdvancesAnimationsByGameTime()
{
    auto application = start(fixtures + QStringLiteral("gamewindow"));
    auto *box = application->declarativeView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("box"));
    QVERIFY(box);
    // Half a second of game time. The tolerance allows for 30 float steps that need not add up to
    // exactly 0.5 seconds.
    stepFrames(30);
    QVERIFY2(qAbs(box->x() - 40) < 0.5, qPrintable(QString::number(box->x())));
    // After a full second the animation has reached its end value, so the position is compared
    // without that tolerance.
    stepFrames(30);
    QCOMPARE(box->x(), 70.0);
    // The frame's queued position change reached the box's node in the same frame.
    QCOMPARE(application->engineWrapper()->getNodeFromObject(box)->position().x(), 70.0);
}

void TestStartup::frameTickDeliversQueuedCallsAndDeferredDeletions()
{
    auto application = start(fixtures + QStringLiteral("plainroot"));
    bool queuedCallRan = false;
    // A queued call waits in the event queue. As no event loop runs here, it can arrive only if
    // the frame tick delivers posted events.
    QMetaObject::invokeMethod(application.get(), [&] { queuedCallRan = true; }, Qt::QueuedConnection);
    QPointer<QObject> released = new QObject;
    // Qt does not carry out a deferred deletion during ordinary event processing at the same loop
    // level, so the tick has to deliver these events explicitly. The QPointer turns null once the
    // object is gone.
    released->deleteLater();

    stepFrames(1);
    QVERIFY(queuedCallRan);
    QVERIFY(released.isNull());
}

// Qt Quick lays out positioners when it polishes its items, which it would do only when it renders.
void TestStartup::frameTickLaysOutPositioners()
{
    auto application = start(fixtures + QStringLiteral("positioner"));
    QQuickItem *root = application->declarativeView()->rootObject();
    auto *first = root->findChild<QQuickItem *>(QStringLiteral("first"));
    auto *second = root->findChild<QQuickItem *>(QStringLiteral("second"));
    QVERIFY(first && second);
    stepFrames(1);
    QCOMPARE(second->x(), 60.0);

    // Widening the first item only marks the positioner for a new layout; the next frame has to
    // apply it. The second item moves from 60 to 90, and its engine node must follow within that
    // same frame.
    first->setWidth(80);
    stepFrames(1);
    QCOMPARE(second->x(), 90.0);
    QCOMPARE(application->engineWrapper()->getNodeFromObject(second)->position().x(), 90.0);
}

void TestStartup::keysSentToTheViewReachTheDocument()
{
    auto application = start(fixtures + QStringLiteral("keys"));
    QQuickView *view = application->declarativeView();
    // The view is never shown, so the window system gives it no keyboard input. The host must be
    // able to hand it key events directly.
    QVERIFY(!view->isVisible());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and the count can be read on the next line.
    QCoreApplication::sendEvent(view, &press);
    QCOMPARE(view->rootObject()->property("keys").toInt(), 1);
}

void TestStartup::quitFromTheDocumentEndsTheEngine()
{
    auto application = start(fixtures + QStringLiteral("quits"));
    // The document's quit request has not ended the game by the time startup returns; it takes
    // effect within the frames that follow.
    QVERIFY(application->isStarted());
    stepFrames(10);
    QVERIFY(!application->isStarted());
    QVERIFY(!application->engineWrapper()->getAppStarted());
    QVERIFY(engine::Director::instance().hasEnded());
}

void TestStartup::numericLocaleIsC()
{
    // A locale with a decimal comma, where one is installed, shows the difference in the output too.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
        // setlocale() returns null for a locale that is not installed, so the loop stops at the
        // first one it could set. C.UTF-8 comes last because it has no decimal comma.
        if (std::setlocale(LC_NUMERIC, name))
            break;
    }
    QDir::setCurrent(fixtures + QStringLiteral("plainroot"));
    // Constructing the application must be enough to bring the numeric locale back to C; it is not
    // started here.
    KelvoApplication application;
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    char text[16];
    // With a decimal comma this would print "3,5", and strtod() below would stop at the point and
    // return 3.
    std::snprintf(text, sizeof text, "%.1f", 3.5);
    QCOMPARE(QByteArray(text), QByteArray("3.5"));
    QCOMPARE(std::strtod("3.5", nullptr), 3.5);
}

void TestStartup::launcherLaunchesOnce()
{
    QDir::setCurrent(fixtures + QStringLiteral("gamewindow"));
    KelvoLauncher launcher(QStringLiteral("qml/main.qml"));
    int created = 0;
    // Runs when the launcher creates its application, which makes the counter show how many were
    // created over both launches.
    launcher.setCreatedCallback([&](KelvoApplication &application) {
        ++created;
        application.setLogMessagesEnabled(true);
    });
    QVERIFY(launcher.applicationDidFinishLaunching());
    KelvoApplication *application = launcher.application();
    QVERIFY(application && application->isStarted());
    QQuickItem *root = application->declarativeView()->rootObject();

    // A re-created surface launches again: the running game and its document stay.
    QVERIFY(launcher.applicationDidFinishLaunching());
    QCOMPARE(launcher.application(), application);
    QCOMPARE(application->declarativeView()->rootObject(), root);
    QCOMPARE(root->property("completions").toInt(), 1);
    QCOMPARE(created, 1);

    // The launcher passes these on to the engine application, whose foreground flag shows that
    // they arrived.
    launcher.applicationDidEnterBackground();
    QVERIFY(!application->engineApp()->isInForeground());
    launcher.applicationWillEnterForeground();
    QVERIFY(application->engineApp()->isInForeground());
}

void TestStartup::launcherTakesTheFirstMainDocumentOfTheResourceTree()
{
    // The working directory holds no qml/main.qml: the resource tree's main document is the game.
    QTemporaryDir emptyDirectory;
    QDir::setCurrent(emptyDirectory.path());
    KelvoLauncher launcher;
    launcher.setCreatedCallback([](KelvoApplication &application) { application.setLogMessagesEnabled(true); });
    QVERIFY(launcher.applicationDidFinishLaunching());
    // The name differs from the default qml/main.qml in its capital M as well as its resource
    // prefix. The object name checked below proves that this document was really loaded.
    QCOMPARE(launcher.application()->mainQmlFileName(), QStringLiteral(":/qml/Main.qml"));
    QQuickItem *root = launcher.application()->declarativeView()->rootObject();
    QVERIFY(root);
    QCOMPARE(root->objectName(), QStringLiteral("resourceMain"));
}

void TestStartup::titleNamesNoFolderOutsideTheDataLocation_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("folder");
    // Slashes and backslashes become underscores, so "../../etc" turns into the single name
    // ".._.._etc". A title that is just "." or ".." has its dots replaced as well, because it
    // would otherwise name a directory. Dots within a longer name stay, and an empty title stays
    // empty.
    QTest::newRow("plain") << "Space Run 2" << "Space Run 2";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("parent") << ".." << "__";
    QTest::newRow("current") << "." << "_";
    QTest::newRow("climbing path") << "../../etc" << ".._.._etc";
    QTest::newRow("absolute") << "/tmp/x" << "_tmp_x";
    QTest::newRow("backslashes") << "..\\..\\x" << ".._.._x";
    QTest::newRow("dots inside a name stay") << "v1.2..final" << "v1.2..final";
}

void TestStartup::titleNamesNoFolderOutsideTheDataLocation()
{
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QCOMPARE(ConfigurationText::folderNameForTitle(title), folder);
}

// Creates the Qt application object before the tests run. The moc file is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
