/*
 * Starts the game and ties the QML view to the engine that draws it. Each constructor runs
 * construct(), prepareQtQuick() and init() in that order; startApplication() then registers the
 * types, creates the engine app and its wrapper, and enters run(). The wrapper's launch signal
 * calls loadQmlFile(), which loads the main document, gives it the engine's size and has the
 * engine tree built from it. m_started is set at the end of that and cleared on quitting;
 * sceneResized() and reshape() do nothing while it is false.
 */
#include "app/KelvoApplication.h"

#include "app/FpsQMLViewer.h"
#include "app/KelvoEngineApp.h"
#include "app/KelvoTypeRegistry.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "frame/FrameAnimationDriver.h"
#include "network/DesktopFacebook.h"
#include "particles/EngineParticleManager.h"
#include "services/ConfigurationText.h"
#include "services/KelvoFileUtils.h"
#include "services/NativeUtils.h"
#include "services/System.h"
#include "storage/KelvoTranslation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <QtQml>
#include <clocale>

void KelvoApplication::prepareEnvironment()
{
    // No Qt Quick frame ever flushes held-back touch updates, so none may be held back.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    // Games read their own files (levels, sprite sheets) with XMLHttpRequest.
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
}

std::unique_ptr<QApplication> KelvoApplication::createApplication(int &argc, char **argv)
{
    // The variables have to be in place before Qt code reads them, so they are set before the
    // application object exists.
    prepareEnvironment();
    return std::make_unique<QApplication>(argc, argv);
}

KelvoApplication::KelvoApplication(QmlApplicationViewer &viewer, QObject *parent)
    : QObject(parent)
{
    construct();
    prepareQtQuick();
    // The viewer stays the caller's property and has to outlive this object, which keeps using it.
    m_view = &viewer;
    init();
}

KelvoApplication::KelvoApplication(QObject *parent)
    : QObject(parent)
{
    construct();
    // Qt Quick wants its graphics API chosen before the first window is constructed, so this comes
    // before the view is created.
    prepareQtQuick();
    m_view = FpsQMLViewer::create();
    m_ownsView = true;
    init();
}

// The application object is made in the initializer list because the view created in the body is a
// window and needs one. QApplication keeps the reference to argc, so argc and argv must stay valid
// as long as it lives.
KelvoApplication::KelvoApplication(int &argc, char **argv, QObject *parent)
    : QObject(parent)
    , m_ownedCoreApplication(createApplication(argc, argv))
{
    construct();
    prepareQtQuick();
    m_view = FpsQMLViewer::create();
    m_ownsView = true;
    init();
}

KelvoApplication::~KelvoApplication()
{
    // The view goes first: its documents still refer to the helper objects set as context
    // properties, which are children of this object and are deleted further down.
    if (m_ownsView)
        delete m_view;
    // The engine app was handed the wrapper, which is one of the children deleted next, so it has
    // to go before them.
    m_engineApp.reset();
    // The singletons go before the application object they live in.
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
    // Last of all, since Qt's GUI objects need the application object while they are being
    // destroyed.
    m_ownedCoreApplication.reset();
}

EngineWrapper *KelvoApplication::engineWrapper() const
{
    return m_engineWrapper;
}

void KelvoApplication::construct()
{
    m_system = new System(this, this);
    // Reads its values through m_system, which therefore has to be created first.
    applyConfiguration();
}

void KelvoApplication::applyConfiguration()
{
    const QString title = m_system->getConfigValue(QStringLiteral("title")).toString();
    const QString folderName = ConfigurationText::folderNameForTitle(title);
    if (folderName != title)
        qWarning().noquote() << "KelvoApplication: WARNING: the title" << title
                             << "cannot name the data folders, using" << folderName;
    // Qt builds its standard data paths from the application name, so it must be usable as a
    // folder name. It is set before the view and the helper objects exist, so they find the final
    // name.
    QCoreApplication::setApplicationName(folderName);
    QCoreApplication::setOrganizationDomain(m_system->getConfigValue(QStringLiteral("identifier")).toString());
    QCoreApplication::setApplicationVersion(m_system->getConfigValue(QStringLiteral("versionname")).toString());
}

void KelvoApplication::prepareQtQuick()
{
    // Qt Quick never draws: the engine does. Without its own GL context and render loop the view
    // cannot compete with the engine, and animations take their time from the engine's frames.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A child of this object, later handed to the engine app as well, so that engine frames can
    // move the animations on.
    m_animationDriver = new FrameAnimationDriver(this);
    m_animationDriver->installFrameClock();
}

void KelvoApplication::init()
{
    setApplicationFont();

    connect(m_view, &QmlApplicationViewer::sceneResized, this, &KelvoApplication::sceneResized);
    // Qt.quit() in a document only emits this signal on the engine; without the connection it
    // would have no effect here.
    connect(m_view->engine(), &QQmlEngine::quit, this, &KelvoApplication::quitApp);
    connect(m_view->engine(), &QQmlEngine::exit, this, &KelvoApplication::exitApp);

    // Context properties are set before any document is loaded, so that bindings find the names at
    // their first evaluation.
    QQmlContext *context = m_view->rootContext();
    m_fileUtils = new KelvoFileUtils(this);
    context->setContextProperty(QStringLiteral("fileUtils"), m_fileUtils);
    context->setContextProperty(QStringLiteral("KelvoApplication"), this);
    m_nativeUtils = new NativeUtils(m_view->engine(), this);
    context->setContextProperty(QStringLiteral("nativeUtils"), m_nativeUtils);
    context->setContextProperty(QStringLiteral("facebook"), new DesktopFacebook(this));

    m_view->setOrientation(QmlApplicationViewer::ScreenOrientation(m_system->screenOrientation()));
    setEngineRendererEnabled(true);
    // Only the default: setMainQmlFileName() can replace it until the document is loaded.
    m_mainQmlFileName = KelvoFileUtils::findFileOrDirectoryIncludingResources(QStringLiteral("qml/main.qml"));

    // Numbers are formatted and parsed with a decimal point, whatever the device's locale.
    std::setlocale(LC_NUMERIC, "C");

    addCustomImportPaths();
}

void KelvoApplication::setApplicationFont()
{
    QFont font;
    font.setPixelSize(14);
    const QString fontFile =
        KelvoFileUtils::findFileOrDirectoryIncludingResources(QStringLiteral("qml/Kelvo/fonts/pts-regular.ttf"));
    // A missing or unreadable font file is no error: the default family is used, still at 14
    // pixels.
    if (!fontFile.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(fontFile);
        // addApplicationFont() answers -1 when it cannot load the file.
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                font.setFamily(families.first());
        }
    }
    QGuiApplication::setFont(font);
}

void KelvoApplication::addCustomImportPaths()
{
    // A folder that is not found leaves an empty entry, which the loop below skips.
    QStringList paths;
    for (const char *name : {"qml", "plugins/android", "plugins/generic"})
        paths.append(KelvoFileUtils::findFileOrDirectoryIncludingResources(QString::fromLatin1(name)));
    const QString resourceRoot = QStringLiteral(":/qml");
    // The lookup of "qml" may already have given the resource folder, and then it is not listed
    // twice.
    if (!paths.contains(resourceRoot))
        paths.append(resourceRoot);
    // Each added path goes in front of the others: adding from the last makes the first win.
    QQmlEngine *engine = m_view->engine();
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        if (!it->isEmpty())
            engine->addImportPath(*it);
    }
}

void KelvoApplication::setMainQmlFileName(const QString &name)
{
    const QString resolved = KelvoFileUtils::findFileOrDirectoryIncludingResources(name);
    // An unknown name changes nothing, so the file found earlier stays the main document.
    if (resolved.isEmpty()) {
        qCritical() << "ERROR: the mainQmlFile could not be found! qmlFileName:" << name;
        return;
    }
    m_mainQmlFileName = resolved;
}

void KelvoApplication::setLogMessagesEnabled(bool enabled)
{
    m_system->setLogOutputEnabled(enabled);
}

void KelvoApplication::setQmlRendererEnabled(bool)
{
    qWarning("KelvoApplication: calling setQmlRendererEnabled on a platform where QML renderer is not available! "
             "The call has no effect");
}

void KelvoApplication::setEngineRendererEnabled(bool enabled)
{
    // One renderer has to stay active, so this request is refused and both the field and the
    // system object keep their value.
    if (!m_qmlRendererEnabled && !enabled) {
        qWarning("KelvoApplication: WARNING: disabling the engineRenderer is not possible, because QML renderer is "
                 "also disabled and thus no renderer would be active; enable QML renderer first before disabling "
                 "engine renderer");
        return;
    }
    m_engineRendererEnabled = enabled;
    m_system->setEngineRendererEnabled(enabled);
}

void KelvoApplication::registerDeclarativeItems()
{
    // Types and the "system" object must be known before the main document loads; GameWindowItem
    // reads "system" as early as classBegin().
    KelvoTypeRegistry::registerAll();
    m_view->rootContext()->setContextProperty(QStringLiteral("system"), m_system);
}

int KelvoApplication::startApplication()
{
    registerDeclarativeItems();

    m_engineApp = std::make_unique<KelvoEngineApp>();
    // A child of this object; the engine app only gets a pointer to it.
    m_engineWrapper = new EngineWrapper(*m_view, this);
    m_engineWrapper->addNodeManager(new EngineParticleManager(*m_engineWrapper, m_engineWrapper));
    m_engineApp->setWrapper(m_engineWrapper);
    m_engineApp->setView(m_view);
    m_engineApp->setAnimationDriver(m_animationDriver);

    auto *translation = new KelvoTranslation(m_view->engine(), this);
    m_view->rootContext()->setContextProperty(QStringLiteral("translation"), translation);

    m_view->rootContext()->setContextProperty(QStringLiteral("engineWrapper"), m_engineWrapper.data());
    // The direct connection runs loadQmlFile() inside the signal, so the document is loaded by the
    // time the emitter goes on. It has to be made before run(), as do the context properties
    // above, which the document may use.
    connect(m_engineWrapper, &EngineWrapper::applicationDidFinishLaunchingSignal, this,
            &KelvoApplication::loadQmlFile, Qt::DirectConnection);

    return m_engineApp->run();
}

QObject *KelvoApplication::findGameWindowItem() const
{
    // Types are matched by class name through the meta-object. The root is tested first, then its
    // QObject descendants, and the first match wins; the result is null without a document or a
    // match.
    QObject *root = m_view->rootObject();
    if (!root)
        return nullptr;
    if (root->inherits("GameWindowItem"))
        return root;
    const QList<QObject *> descendants = root->findChildren<QObject *>();
    for (QObject *object : descendants) {
        if (object->inherits("GameWindowItem"))
            return object;
    }
    return nullptr;
}

void KelvoApplication::announceValidContentScaleFactor(QObject *gameWindow)
{
    // Set before the objects are told, so that a handler of their signal already reads true.
    // Objects created later have missed the signal and can look at this property instead.
    m_view->rootContext()->setContextProperty(QStringLiteral("contentScaleFactorValid"), true);
    if (!gameWindow)
        return;
    const QList<QObject *> descendants = gameWindow->findChildren<QObject *>();
    for (QObject *object : descendants) {
        // The method is called by name, which works because it is marked invokable; renaming it
        // would break this call without a compile error.
        if (object->inherits("ContentScaleFactorObject"))
            QMetaObject::invokeMethod(object, "emitContentScaleFactorValidSignal");
    }
}

QUrl KelvoApplication::mainDocumentUrl() const
{
    // An empty URL stands for having no main document.
    if (m_mainQmlFileName.isEmpty())
        return QUrl();
    if (m_mainQmlFileName.startsWith(QLatin1String(":/")) || m_mainQmlFileName.startsWith(QLatin1String("qrc:/")))
        return KelvoFileUtils::getUrlByAddingSchemeToFilename(m_mainQmlFileName);
    // The lookup may answer with a path relative to the working directory.
    return QUrl::fromLocalFile(QFileInfo(m_mainQmlFileName).absoluteFilePath());
}

// Runs at launch and again for each reload by GameReloader, so every step has to work with a
// started application too.
void KelvoApplication::loadQmlFile()
{
    if (m_mainQmlFileName.isEmpty())
        qCritical("ERROR: KelvoApplication: no QML file found - either create a 'qml/main.qml' file as starting "
                  "point or call your entry QML file with setMainQmlFileName()");

    QQmlContext *context = m_view->rootContext();
    // A reload finds the value true from the load before, so it is put back until the new window
    // has its size.
    context->setContextProperty(QStringLiteral("contentScaleFactorValid"), false);
    // With the document in the resources, relative URLs resolved against the engine's base still
    // lead to the working directory.
    if (m_mainQmlFileName.startsWith(QLatin1String(":/")) || m_mainQmlFileName.startsWith(QLatin1String("qrc:/")))
        m_view->engine()->setBaseUrl(QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/')));
    m_view->setSource(mainDocumentUrl());
    // Keys sent to the never-shown view reach items only through an active focus item.
    if (QQuickItem *root = m_view->rootObject())
        root->forceActiveFocus();

    QObject *gameWindow = findGameWindowItem();
    if (!gameWindow)
        qWarning("WARNING: KelvoApplication: no GameWindow item found, so could not set the rootGameWindow "
                 "contextProperty as well!");

    if (m_engineRendererEnabled) {
        // The engine's size decides once the engine app exists; otherwise the view's own size is
        // used.
        const QSize size = m_engineApp ? m_engineApp->getSize() : m_view->size();
        // A sceneResized() caused by this is harmless: during the first load m_started is still
        // false, and in a reload the engine already has this size.
        m_view->resize(size);
        if (gameWindow) {
            gameWindow->setProperty("width", size.width());
            gameWindow->setProperty("height", size.height());
        } else {
            qWarning("WARNING: KelvoApplication: the root object was not found, thus the size of it can not be set "
                     "to the display size retrieved from engine!");
            // The view is never shown, so its content item would stay empty: a root anchored to it
            // (anchors.fill: parent) takes the engine's size from it.
            m_view->contentItem()->setSize(QSizeF(size));
        }
        // Comes after the size is set, because the waiting objects choose their files by it, and
        // before the engine tree is built from the items.
        announceValidContentScaleFactor(gameWindow);
        if (m_engineWrapper) {
            m_engineWrapper->setTreeBuildingEnabled(true);
            // A window without this property gives an invalid variant, which converts to false.
            if (gameWindow && m_engineApp)
                m_engineApp->setDisplayFps(gameWindow->property("displayFpsEnabled").toBool());
            m_engineWrapper->createEngineTreeFromQmlTree(m_view->rootObject());
        }
    } else {
        announceValidContentScaleFactor(gameWindow);
    }

    if (m_engineWrapper)
        m_engineWrapper->setAppStarted(true);
    // Set last, so that size changes arriving during the first load are ignored.
    m_started = true;
}

void KelvoApplication::resizeEngineTo(const QSize &size)
{
    // The equality test ends the echo between view and engine. If the engine goes from 480x320 to
    // 960x640 and the view follows, the view's own signal comes back with 960x640 and stops here.
    if (!m_engineApp || m_engineApp->getSize() == size)
        return;
    m_engineApp->resize(size.width(), size.height());
    if (m_engineWrapper)
        m_engineWrapper->windowSizeChanged();
}

void KelvoApplication::sceneResized(QSize size)
{
    if (m_started && m_engineRendererEnabled)
        resizeEngineTo(size);
}

void KelvoApplication::updateWindowSize(QSize size)
{
    // Unlike sceneResized(), this does not wait for the document. The engine goes first, so the
    // signal from the view's resize below finds the size already equal.
    if (m_engineRendererEnabled)
        resizeEngineTo(size);
    // Input is sent to the view: it covers the game window.
    m_view->resize(size);
}

bool KelvoApplication::reshape(QSize size)
{
    // False tells the caller that there is no loaded document to lay out yet.
    if (!m_started)
        return false;
    // The engine is not resized here; only the game window and the wrapper are told of the size.
    if (QObject *gameWindow = findGameWindowItem()) {
        gameWindow->setProperty("width", size.width());
        gameWindow->setProperty("height", size.height());
    }
    if (m_engineRendererEnabled && m_engineWrapper)
        m_engineWrapper->windowSizeChanged();
    return true;
}

void KelvoApplication::exitApp(int code)
{
    // Stored before quitting, so the code is in place when the director ends.
    m_exitCode = code;
    quitApp();
}

void KelvoApplication::quitApp()
{
    // Cleared first, so that size changes during the shutdown no longer reach the engine or the
    // game window. The view and the engine app stay alive until the destructor.
    m_started = false;
    if (m_engineWrapper)
        m_engineWrapper->setAppStarted(false);
    engine::Director::instance().end();
}
