/*
 * Plays one game, in a window or headless, and turns the outcome into an exit code. main() settles
 * help, wrong arguments and new games before an application exists; run() then checks the
 * location, loads a replay and enters runHeadless() or runInWindow(). Both connect a launcher to
 * applicationCreated(), which sets the seed and the profiler, and to reportLoadErrors(), which
 * judges the loaded document. m_recording serves recording and replay alike: its seed has to be
 * set before the game runs, and it is saved after the last frame.
 */
#include "KelvoRunner.h"

#include "GameTemplate.h"
#include "RunnerLog.h"
#include "app/GameReloader.h"
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "services/System.h"
#include "app/LogBrowser.h"
#include "app/FpsQMLViewer.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "host/DesktopHost.h"
#include "host/DesktopNativeHost.h"
#include "host/ScriptedNativeHost.h"
#include "services/NativeUtils.h"
#include "host/HeadlessHost.h"
#include "WindowSizeFollower.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QRandomGenerator>
#include <QQmlError>
#include <QTimer>
#include <cmath>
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
    // Without a current context nothing can be drawn; the null image makes saveScreenshot() report
    // the failure.
    if (!QOpenGLContext::currentContext())
        return QImage();
    engine::Director &director = engine::Director::instance();
    // The target is sized in device pixels: a 480x320 window at a ratio of 2 needs 960x640. The
    // scene keeps its own size, passed separately to beginFrame().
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
    // A 480x320 window with a portrait lock becomes 320x480. A square counts as landscape, and
    // transposing it changes nothing.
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
    // Only the last suffix is dropped, so "my.game.qml" gives "my.game".
    return QFileInfo(location.mainDocument()).completeBaseName();
}
} // namespace

KelvoRunner::KelvoRunner(const RunnerOptions &options)
    : m_options(options)
    , m_location(GameLocation::locate(options.target()))
    , m_windowSize(options.windowSize())
    , m_windowSizeGiven(options.windowSizeGiven())
    , m_frames(options.frames())
{
    // Made absolute now because run() may change the working directory, and a relative name should
    // mean the folder the user started from.
    if (!options.screenshotFile().isEmpty())
        m_screenshotPath = QFileInfo(options.screenshotFile()).absoluteFilePath();
}

int KelvoRunner::main(int argc, char **argv, const QString &builtInGame)
{
    // Read before the application exists: --help, a wrong argument and a new game need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const RunnerOptions options = RunnerOptions::parse(arguments, builtInGame);
    if (options.helpRequested()) {
        std::fputs(qPrintable(RunnerOptions::helpText()), stdout);
        return Success;
    }
    if (!options.isValid()) {
        std::fprintf(stderr, "kelvo: %s\nTry 'kelvo --help'.\n", qPrintable(options.error()));
        return UsageError;
    }
    if (!options.newGame().isEmpty())
        return createGame(options.newGame());
    // Installed before the application is created, so that messages from its creation are filtered
    // too.
    RunnerLog::install(options.quiet()     ? RunnerLog::Detail::Quiet
                       : options.verbose() ? RunnerLog::Detail::Verbose
                                           : RunnerLog::Detail::Normal);
    std::unique_ptr<QApplication> application = KelvoApplication::createApplication(argc, argv);
    // The runner is a temporary that ends with this statement, so it is gone before the
    // application is destroyed.
    return KelvoRunner(options).run();
}

int KelvoRunner::createGame(const QString &directory)
{
    const QString error = GameTemplate::create(directory);
    if (!error.isEmpty()) {
        printError(error);
        return GameFailed;
    }
    std::printf("kelvo: created %s; play it with: kelvo '%s'\n", qPrintable(directory), qPrintable(directory));
    return Success;
}

int KelvoRunner::run()
{
    if (!m_location.isValid()) {
        printError(m_location.error());
        return GameFailed;
    }
    // The replay is loaded before the working directory changes, so a relative file name is still
    // looked up from where the user started. It may also replace the window size and frame count
    // used below.
    if (!m_options.replayFile().isEmpty() && !prepareReplay())
        return GameFailed;
    // A game directory is the game's home: its qml/main.qml and qml/config.json are found from there.
    if (!m_location.gameDirectory().isEmpty())
        QDir::setCurrent(m_location.gameDirectory());

    // Owned here rather than in the run methods, so it outlasts their launcher and host and can
    // still take messages while those shut down.
    std::unique_ptr<LogBrowser> logBrowser;
    if (m_options.logWindow()) {
        logBrowser = std::make_unique<LogBrowser>();
        logBrowser->installMessageHandler();
    }
    return m_options.headless() ? runHeadless() : runInWindow();
}

void KelvoRunner::applicationCreated(KelvoApplication &application)
{
    // Kept for gameExitCode(), which has to be called while the application still exists.
    m_application = &application;
    // A recording draws a new seed and stores it; a replay reuses the stored one. With the same
    // seed the game's random numbers repeat, without which the recorded input would meet a
    // different game.
    if (!m_options.recordFile().isEmpty()) {
        m_recording.setRandomSeed(QRandomGenerator::system()->generate());
        application.system()->setRandomSeed(m_recording.randomSeed());
    } else if (!m_options.replayFile().isEmpty()) {
        application.system()->setRandomSeed(m_recording.randomSeed());
    }
    engine::FrameProfiler &profiler = engine::Director::instance().profiler();
    if (m_options.profile())
        profiler.setOverlayVisible(true);
    if (!m_options.profileFile().isEmpty())
        profiler.setTracing(true);
    // The log was asked for, in the terminal or in its window; a publish build refuses and stays quiet.
    if (m_options.logWindow() || !m_options.quiet())
        application.setLogMessagesEnabled(true);
}

bool KelvoRunner::reportLoadErrors(KelvoApplication &application)
{
    QmlApplicationViewer *view = application.declarativeView();
    // Only the Error status counts as a failed load below, so a missing document needs its own
    // test.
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
    // No path means that no screenshot was asked for, which counts as success. writeProfile() and
    // finishRecording() follow the same rule, so callers need not check the options first.
    if (m_screenshotPath.isEmpty())
        return true;
    if (image.isNull() || !image.save(m_screenshotPath, "PNG")) {
        printError(QStringLiteral("the screenshot could not be written to %1").arg(m_screenshotPath));
        return false;
    }
    return true;
}

QString KelvoRunner::watchedDirectory() const
{
    if (!m_location.gameDirectory().isEmpty())
        return m_location.gameDirectory();
    return QFileInfo(m_location.mainDocument()).absolutePath();
}

bool KelvoRunner::prepareReplay()
{
    QString error;
    if (!InputRecording::load(m_options.replayFile(), &m_recording, &error)) {
        printError(QStringLiteral("%1 cannot be replayed: %2").arg(m_options.replayFile(), error));
        return false;
    }
    // The tolerance absorbs rounding of 1/60. A recording made with 0.02 s differs by about 0.0033
    // and gets the message, but the replay still goes on.
    if (std::abs(m_recording.frameDt() - double(HeadlessHost::FrameDt)) > 1e-6)
        printError(QStringLiteral("%1 was recorded with frames of %2 s; it is replayed with frames of 1/60 s")
                       .arg(m_options.replayFile())
                       .arg(m_recording.frameDt()));
    // A size from the command line wins over the recorded one. Marking the recorded size as given
    // also stops runInWindow() from turning it to match the game's orientation.
    if (!m_windowSizeGiven && m_recording.windowSize().isValid() && !m_recording.windowSize().isEmpty()) {
        m_windowSize = m_recording.windowSize();
        m_windowSizeGiven = true;
    }
    // The recorded length is likewise only a default for a run without a frame count of its own.
    if (!m_options.framesGiven() && m_recording.frames() > 0)
        m_frames = m_recording.frames();
    return true;
}

void KelvoRunner::attachInput(HostInput &input, KelvoLauncher &launcher)
{
    // A recorded resize reaches the game window as the window's own resize would.
    input.setResizeListener([&launcher](const QSizeF &size) {
        // There may be no application yet, in which case the resize is dropped. The listener holds
        // the launcher by reference, so the launcher must outlive the input; both run methods
        // declare it before the host for this reason.
        if (KelvoApplication *application = launcher.application()) {
            application->declarativeView()->resize(size.toSize());
            application->reshape(size.toSize());
        }
    });
    if (!m_options.recordFile().isEmpty()) {
        m_recording.setWindowSize(m_windowSize);
        m_recording.setFrameDt(HeadlessHost::FrameDt);
        // The input writes into the member itself, which finishRecording() later saves, so the
        // runner has to outlive the input's use of it.
        input.setRecording(&m_recording);
    }
}

std::function<void(int)> KelvoRunner::replayListener(HostInput &input)
{
    // An empty function is handed to the host as "no listener". The real one below holds the
    // runner and the input by reference.
    if (m_options.replayFile().isEmpty())
        return {};
    return [this, &input](int frame) { input.replayFrame(m_recording, frame); };
}

bool KelvoRunner::writeProfile()
{
    if (m_options.profileFile().isEmpty())
        return true;
    QString error;
    if (!engine::Director::instance().profiler().writeTrace(m_options.profileFile(), &error)) {
        printError(QStringLiteral("the profile could not be written to %1: %2").arg(m_options.profileFile(), error));
        return false;
    }
    return true;
}

bool KelvoRunner::finishRecording(int frames)
{
    if (m_options.recordFile().isEmpty())
        return true;
    // This count becomes the default length of a later replay, so it should be the number of
    // frames really drawn.
    m_recording.setFrames(frames);
    QString error;
    if (!m_recording.save(m_options.recordFile(), &error)) {
        printError(QStringLiteral("the recording could not be written to %1: %2").arg(m_options.recordFile(), error));
        return false;
    }
    return true;
}

int KelvoRunner::runHeadless()
{
    // Nobody answers dialogs in a headless run: they count as rejected.
    ScriptedNativeHost nativeHost;
    // The document is empty for a game directory; the working directory set in run() leads to
    // qml/main.qml then. Declared after nativeHost, the launcher is destroyed before the host its
    // application points to.
    KelvoLauncher launcher(m_location.mainDocument());
    launcher.setCreatedCallback([this, &nativeHost](KelvoApplication &application) {
        applicationCreated(application);
        application.nativeUtils()->setHost(&nativeHost);
    });
    launcher.setStartedCallback([this](KelvoApplication &application) {
        // Kept in a member because start() only tells whether the engine came up; a document that
        // failed to load is checked separately after it.
        m_loadFailed = !reportLoadErrors(application);
        if (!m_loadFailed && m_options.watch())
            new GameReloader(application, watchedDirectory(), &application);
    });
    HeadlessHost host(launcher, m_windowSize);
    attachInput(host.input(), launcher);
    host.setFrameStartListener(replayListener(host.input()));
    if (!host.start()) {
        printError(QStringLiteral("the engine could not start (no OpenGL context?)"));
        return GameFailed;
    }
    if (m_loadFailed)
        return GameFailed;
    host.step(m_frames);
    // Screenshot, recording and profile are all attempted before any result is judged, so one
    // failed file does not cost the others. writeProfile() stands first in the condition below so
    // that it is not skipped.
    const bool saved = saveScreenshot(host.grabFrame());
    const bool recorded = finishRecording(host.framesDrawn());
    if (!(writeProfile() && recorded && saved))
        return GameFailed;
    return gameExitCode();
}

int KelvoRunner::runInWindow()
{
    // Filled in the created callback, since it needs the host, but declared first so that it
    // outlasts both launcher and host.
    std::unique_ptr<DesktopNativeHost> nativeHost;
    KelvoLauncher launcher(m_location.mainDocument());
    DesktopHost host(launcher, m_windowSize);
    attachInput(host.input(), launcher);
    host.setFrameStartListener(replayListener(host.input()));
    // Recorded and replayed runs advance by whole frames, so the same inputs meet the same frames.
    if (!m_options.recordFile().isEmpty() || !m_options.replayFile().isEmpty())
        host.setFixedFrameDt(HeadlessHost::FrameDt);
    launcher.setCreatedCallback([this, &host, &nativeHost](KelvoApplication &application) {
        applicationCreated(application);
        nativeHost = std::make_unique<DesktopNativeHost>(&host);
        application.nativeUtils()->setHost(nativeHost.get());
        host.setTitle(windowTitle(application, m_location));
        // The orientation is known only once the application exists, so the default size is
        // corrected here. A size from the command line or a replay is kept as it is.
        if (!m_windowSizeGiven)
            host.resize(sizeForOrientation(m_windowSize, application.declarativeView()->orientation()));
    });
    int exitCode = Success;
    // A negative count means no limit: the window then runs until the host reports its end.
    int framesLeft = m_frames;
    int framesRun = -1; // the frames asked for, once they are drawn

    // The callbacks hold this method's locals by reference, which works because exec() below keeps
    // the method on the stack while they run.
    launcher.setStartedCallback([&](KelvoApplication &application) {
        if (!reportLoadErrors(application)) {
            exitCode = GameFailed;
            // Posted rather than called, because exit() has no effect before exec() has begun,
            // while a posted call waits for the loop.
            QTimer::singleShot(0, qApp, [] { leaveEventLoop(); });
            return;
        }
        new WindowSizeFollower(host, application);
        if (m_options.watch())
            new GameReloader(application, watchedDirectory(), &host);
        if (framesLeft < 0)
            return;
        // Counted per engine frame; the frame is drawn once its tick returns.
        auto *viewer = qobject_cast<FpsQMLViewer *>(application.declarativeView());
        if (!viewer)
            return;
        QObject::connect(viewer, &FpsQMLViewer::paintingFinished, qApp, [&] {
            // With two frames asked for, the first painting leaves 1 and the second 0, which ends
            // the run. Later paintings go below zero and are ignored, so the ending is posted
            // once.
            if (--framesLeft != 0)
                return;
            // Fixed at this point because more frames may be drawn before the loop ends. At the
            // second frame framesDrawn() is still 1, giving 2.
            framesRun = host.framesDrawn() + 1; // this frame is drawn once its tick returns
            // The picture waits for the next turn of the event loop, after the tick that is still
            // drawing this frame.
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
    // A run with a frame limit records the count fixed above; one that was closed earlier or had
    // no limit records all frames drawn.
    if (!finishRecording(framesRun >= 0 ? framesRun : host.framesDrawn()) || !writeProfile())
        exitCode = GameFailed;
    // A failure found by the runner comes first, then the event loop's result, and only then the
    // exit code the game chose.
    if (exitCode != Success)
        return exitCode;
    return loopResult != Success ? loopResult : gameExitCode();
}
