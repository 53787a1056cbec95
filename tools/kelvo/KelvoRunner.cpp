#include "KelvoRunner.h"

#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "services/System.h"
#include "app/LogBrowser.h"
#include "app/FpsQMLViewer.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "host/DesktopHost.h"
#include "host/HeadlessHost.h"
#include "WindowSizeFollower.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QQmlError>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
void printError(const QString &text)
{
    std::fprintf(stderr, "kelvo: %s\n", qPrintable(text));
}
// The window's last frame drawn once more, offscreen, where it can be read back.
QImage grabWindowFrame(DesktopHost &host)
{
    if (!QOpenGLContext::currentContext())
        return QImage();
    engine::Director &director = engine::Director::instance();
    const QSize pixels = host.size() * host.devicePixelRatio();
    engine::RenderTexture target(pixels);
    if (!target.begin())
        return QImage();
    host.renderer().beginFrame(pixels, director.windowSize());
    director.drawScene(host.renderer());
    host.renderer().endFrame();
    target.end();
    return target.toImage();
}
// Quitting would first close every window, and the log window asks before it closes.
void leaveEventLoop()
{
    QCoreApplication::exit(0);
}

// The game's locked orientation turns the default window upright or on its side.
QSize sizeForOrientation(const QSize &size, QmlApplicationViewer::ScreenOrientation orientation)
{
    const bool landscape = size.width() >= size.height();
    if ((orientation == QmlApplicationViewer::ScreenOrientationLockPortrait && landscape)
        || (orientation == QmlApplicationViewer::ScreenOrientationLockLandscape && !landscape))
        return size.transposed();
    return size;
}
// The game's configured title, else the name of its directory or main document.
QString windowTitle(const KelvoApplication &application, const GameLocation &location)
{
    const QString title = application.system()->getConfigValue(QStringLiteral("title")).toString();
    if (!title.isEmpty())
        return title;
    if (!location.gameDirectory().isEmpty())
        return QDir(location.gameDirectory()).dirName();
    return QFileInfo(location.mainDocument()).completeBaseName();
}
} // namespace

KelvoRunner::KelvoRunner(const RunnerOptions &options)
    : m_options(options)
    , m_location(GameLocation::locate(options.target()))
{
    if (!options.screenshotFile().isEmpty())
        m_screenshotPath = QFileInfo(options.screenshotFile()).absoluteFilePath();
}

int KelvoRunner::run()
{
    if (!m_location.isValid()) {
        printError(m_location.error());
        return GameFailed;
    }
    // A game directory is the game's home: its qml/main.qml and qml/config.json are found from there.
    if (!m_location.gameDirectory().isEmpty())
        QDir::setCurrent(m_location.gameDirectory());

    std::unique_ptr<LogBrowser> logBrowser;
    if (m_options.logWindow()) {
        logBrowser = std::make_unique<LogBrowser>();
        logBrowser->installMessageHandler();
    }
    return m_options.headless() ? runHeadless() : runInWindow();
}

void KelvoRunner::applicationCreated(KelvoApplication &application)
{
    m_application = &application;
    // The log was asked for, in the terminal or in its window; a publish build refuses and stays quiet.
    if (m_options.logWindow() || !m_options.quiet())
        application.setLogMessagesEnabled(true);
}

bool KelvoRunner::reportLoadErrors(KelvoApplication &application)
{
    QmlApplicationViewer *view = application.declarativeView();
    if (application.mainQmlFileName().isEmpty()) {
        printError(QStringLiteral("no main document was found"));
        return false;
    }
    if (view->status() != QQuickView::Error)
        return true;
    printError(QStringLiteral("%1 failed to load:").arg(application.mainQmlFileName()));
    const QList<QQmlError> errors = view->errors();
    for (const QQmlError &error : errors)
        std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    return false;
}

int KelvoRunner::gameExitCode() const
{
    return m_application ? m_application->exitCode() : Success;
}

bool KelvoRunner::saveScreenshot(const QImage &image)
{
    if (m_screenshotPath.isEmpty())
        return true;
    if (image.isNull() || !image.save(m_screenshotPath, "PNG")) {
        printError(QStringLiteral("the screenshot could not be written to %1").arg(m_screenshotPath));
        return false;
    }
    return true;
}

int KelvoRunner::runHeadless()
{
    KelvoLauncher launcher(m_location.mainDocument());
    launcher.setCreatedCallback([this](KelvoApplication &application) { applicationCreated(application); });
    launcher.setStartedCallback([this](KelvoApplication &application) {
        m_loadFailed = !reportLoadErrors(application);
    });
    HeadlessHost host(launcher, m_options.windowSize());
    if (!host.start()) {
        printError(QStringLiteral("the engine could not start (no OpenGL context?)"));
        return GameFailed;
    }
    if (m_loadFailed)
        return GameFailed;
    host.step(m_options.frames());
    if (!saveScreenshot(host.grabFrame()))
        return GameFailed;
    return gameExitCode();
}

int KelvoRunner::runInWindow()
{
    KelvoLauncher launcher(m_location.mainDocument());
    DesktopHost host(launcher, m_options.windowSize());
    launcher.setCreatedCallback([this, &host](KelvoApplication &application) {
        applicationCreated(application);
        host.setTitle(windowTitle(application, m_location));
        if (!m_options.windowSizeGiven())
            host.resize(sizeForOrientation(m_options.windowSize(), application.declarativeView()->orientation()));
    });
    int exitCode = Success;
    int framesLeft = m_options.frames();

    launcher.setStartedCallback([&](KelvoApplication &application) {
        if (!reportLoadErrors(application)) {
            exitCode = GameFailed;
            QTimer::singleShot(0, qApp, [] { leaveEventLoop(); });
            return;
        }
        new WindowSizeFollower(host, application);
        if (framesLeft < 0)
            return;
        // Counted per engine frame; the frame is drawn once its tick returns.
        auto *viewer = qobject_cast<FpsQMLViewer *>(application.declarativeView());
        if (!viewer)
            return;
        QObject::connect(viewer, &FpsQMLViewer::paintingFinished, qApp, [&] {
            if (--framesLeft != 0)
                return;
            QTimer::singleShot(0, qApp, [&] {
                if (!saveScreenshot(grabWindowFrame(host)))
                    exitCode = GameFailed;
                leaveEventLoop();
            });
        });
    });
    QObject::connect(&host, &DesktopHost::ended, qApp, [] { leaveEventLoop(); });
    host.start();
    const int loopResult = QApplication::exec();
    if (exitCode != Success)
        return exitCode;
    return loopResult != Success ? loopResult : gameExitCode();
}
