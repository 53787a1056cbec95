/*
 * Runs the engine in a desktop window. The first expose makes the OpenGL context and starts the
 * frame timer; each tick then takes the elapsed time, feeds the keyboard's tilt, updates the
 * director, draws and swaps. Mouse, touch and key events become engine touches, text and keypad
 * keys, which go to m_input under the number of the frame they precede. The frame, the grab and
 * the destructor make the context current before they use the renderer.
 */
#include "DesktopHost.h"

#include "HostEnvironment.h"

#include "engine/Director.h"
#include "engine/FrameProfiler.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/TouchSet.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointingDevice>
#include <QScopedValueRollback>
#include <QTouchEvent>
#include <QtDebug>
#include <cmath>

namespace {

// Qt can make mouse events out of touches; touchEvent() handles those fingers itself, so the
// copies would begin a second touch.
bool isSynthesisedFromTouch(const QMouseEvent *event)
{
    const QPointingDevice *device = event->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

int intervalMs(double seconds)
{
    // A 60 Hz interval of 0.01667 s becomes 17 ms. The floor of 1 matters because a QTimer with
    // interval 0 fires whenever the event loop is idle.
    return qMax(1, int(std::lround(seconds * 1000)));
}

} // namespace

DesktopHost::DesktopHost(engine::Application &application, const QSize &size, QWindow *parent)
    : QWindow(parent), m_lifecycle(application), m_renderer(std::make_unique<engine::Renderer>())
{
    setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat surfaceFormat = requestedFormat();
    surfaceFormat.setStencilBufferSize(8); // rotated and polygon clips
    setFormat(surfaceFormat);
    resize(size);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &DesktopHost::frameTick);
    connect(this, &QWindow::visibilityChanged, this, &DesktopHost::followVisibility);
}

DesktopHost::~DesktopHost()
{
    // QWindow's destructor hides the window; that is no trip to the background.
    disconnect(this, &QWindow::visibilityChanged, this, &DesktopHost::followVisibility);
    m_frameTimer.stop();
    // The renderer is destroyed while the context is current, so that OpenGL objects it may hold
    // can be freed.
    if (m_context && m_context->makeCurrent(this)) {
        m_renderer.reset();
        m_context->doneCurrent();
    }
}

void DesktopHost::start()
{
    // Comes before show(), since the first expose already leads to rendererInitialized().
    HostEnvironment::applyStorageLocations();
    show();
}

void DesktopHost::exposeEvent(QExposeEvent *)
{
    // Qt also sends this event when the window stops being exposed.
    if (!isExposed())
        return;
    if (!m_context || !m_context->isValid())
        initializeRenderer();
    // A game that quit while its document loaded has ended before its first frame.
    if (engine::Director::instance().hasEnded()) {
        Q_EMIT ended();
        return;
    }
    // Later exposes find the timer running and change nothing. The direct call draws the first
    // frame without waiting for an interval.
    if (m_context && !m_frameTimer.isActive()) {
        m_frameTimer.start(intervalMs(engine::Director::instance().animationInterval()));
        frameTick();
    }
}

void DesktopHost::initializeRenderer()
{
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(requestedFormat());
    if (!m_context->create() || !m_context->makeCurrent(this)) {
        qCritical("DesktopHost: ERROR: no OpenGL context could be made for the window");
        // Without a context frameTick() returns early, and the next expose tries again.
        m_context.reset();
        return;
    }
    m_lifecycle.rendererInitialized(QSizeF(size()), devicePixelRatio());
}

void DesktopHost::resizeEvent(QResizeEvent *)
{
    // Resizes can arrive before the launch; the size is then handed over by rendererInitialized().
    if (m_lifecycle.hasLaunched())
        m_input.resize(QSizeF(size()));
}

void DesktopHost::followVisibility(QWindow::Visibility visibility)
{
    // A window that merely loses focus stays in the foreground.
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized)
        m_input.enterBackground();
    else
        m_input.enterForeground();
}

void DesktopHost::frameTick()
{
    // The frame's own event processing may deliver an expose or a timer; one frame at a time.
    if (m_inFrame)
        return;
    // Restores the flag on each of the returns below.
    const QScopedValueRollback<bool> inFrame(m_inFrame, true);
    engine::Director &director = engine::Director::instance();
    if (director.hasEnded()) {
        m_frameTimer.stop();
        Q_EMIT ended();
        return;
    }
    if (!director.isAnimating() || !m_context || !isExposed()) {
        m_clockRunning = false; // the next frame starts a fresh measurement
        return;
    }
    const int interval = intervalMs(director.animationInterval());
    // Setting the interval of a running timer restarts it, so doing this on each tick would keep
    // pushing the next one back.
    if (m_frameTimer.interval() != interval)
        m_frameTimer.setInterval(interval);
    if (!m_context->makeCurrent(this)) {
        qWarning("DesktopHost: WARNING: the OpenGL context was lost; it is made again");
        initializeRenderer();
        return;
    }
    // A fixed step replaces the clock, so the game advances by the same amount however long a
    // frame takes.
    const float dt = m_fixedFrameDt > 0 ? m_fixedFrameDt : measureDt();
    // Set before the hook runs, so input the hook sends counts for this frame.
    m_input.setFrame(m_framesDrawn);
    if (m_frameStart)
        m_frameStart(m_framesDrawn);
    director.profiler().beginFrame();
    // Goes out before the update, so the tilt is current when the game advances; it does nothing
    // once the sensor delivers.
    m_accelerometer.deliverKeyboardSample(double(QDateTime::currentMSecsSinceEpoch()) / 1000);
    director.update(dt);
    drawFrame();
}

float DesktopHost::measureDt()
{
    const float nominal = float(engine::Director::instance().animationInterval());
    // The first frame after a start or a pause has nothing to measure from and takes the nominal
    // interval, which keeps the paused time out of the game.
    if (!m_clockRunning) {
        m_clock.start();
        m_clockRunning = true;
        return nominal;
    }
    const float dt = float(m_clock.nsecsElapsed()) / 1e9f;
    m_clock.start();
    // A long stall advances the game by at most MaxFrameDt.
    return qMin(dt, MaxFrameDt);
}

void DesktopHost::drawFrame()
{
    engine::Director &director = engine::Director::instance();
    {
        // The scope closes before endFrame() is called, so the drawing time is complete when the
        // profiler ends the frame.
        const engine::ProfileScope drawing(engine::FramePart::Drawing);
        drawScene();
    }
    // Waiting for the display is no part of the frame's work.
    director.profiler().endFrame(m_renderer.get(), director.runningScene().get(), director.textureCache().count());
    m_context->swapBuffers(this);
    ++m_framesDrawn;
    // Input from now until the next frame is input before that frame.
    m_input.setFrame(m_framesDrawn);
}

void DesktopHost::drawScene()
{
    engine::Director &director = engine::Director::instance();
    m_renderer->beginFrame(framebufferSize(), director.windowSize());
    director.drawScene(*m_renderer);
    m_renderer->endFrame();
}

QSize DesktopHost::framebufferSize() const
{
    // Device pixels: an 800x600 window at a ratio of 2 needs 1600x1200.
    return size() * devicePixelRatio();
}

QImage DesktopHost::grabFrame()
{
    if (!m_context || !m_context->makeCurrent(this))
        return QImage();
    // Draws the current scene once more into a texture, with no update and no swap, so game time
    // and the frame count stay as they are.
    engine::RenderTexture target(framebufferSize());
    if (!target.begin())
        return QImage();
    drawScene();
    target.end();
    return target.toImage();
}

QPointF DesktopHost::toEngine(const QPointF &windowPoint) const
{
    // The engine's y axis points up from the bottom edge: in a window 600 high, y = 100 becomes
    // 500.
    return QPointF(windowPoint.x(), height() - windowPoint.y());
}

void DesktopHost::mousePressEvent(QMouseEvent *event)
{
    // The mouse is a single touch, so a second button pressed during a drag does not begin
    // another.
    if (isSynthesisedFromTouch(event) || m_mouseTouch)
        return;
    m_mouseTouch = std::make_shared<engine::Touch>(0, toEngine(event->position()), height());
    m_input.touchesBegan(engine::TouchSet{m_mouseTouch});
}

void DesktopHost::mouseMoveEvent(QMouseEvent *event)
{
    if (isSynthesisedFromTouch(event) || !m_mouseTouch)
        return;
    m_mouseTouch->moveTo(toEngine(event->position()));
    m_input.touchesMoved(engine::TouchSet{m_mouseTouch});
}

void DesktopHost::mouseReleaseEvent(QMouseEvent *event)
{
    // The touch lasts until the last button is up; letting go of one of two held buttons keeps the
    // drag going.
    if (isSynthesisedFromTouch(event) || !m_mouseTouch || event->buttons() != Qt::NoButton)
        return;
    m_mouseTouch->moveTo(toEngine(event->position()));
    // Empties the member before delivery, so a press that arrives while the handlers run can begin
    // a new touch.
    const engine::TouchPtr touch = std::move(m_mouseTouch);
    m_input.touchesEnded(engine::TouchSet{touch});
}

void DesktopHost::touchEvent(QTouchEvent *event)
{
    // An accepted touch keeps its later events coming here and is not turned into mouse events by
    // Qt.
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        cancelTouches();
        return;
    }
    // One event can carry fingers in different states, so they are sorted by phase and each phase
    // is sent as one set. A finger keeps the same Touch object from press to release.
    engine::TouchSet began, moved, ended;
    for (const QEventPoint &point : event->points()) {
        const QPointF location = toEngine(point.position());
        switch (point.state()) {
        case QEventPoint::Pressed: {
            auto touch = std::make_shared<engine::Touch>(point.id(), location, height());
            m_touches.insert(point.id(), touch);
            began.add(touch);
            break;
        }
        case QEventPoint::Updated:
            // A point whose press was not seen here, or was cancelled since, has no entry and is
            // skipped.
            if (const engine::TouchPtr touch = m_touches.value(point.id())) {
                touch->moveTo(location);
                moved.add(touch);
            }
            break;
        case QEventPoint::Released:
            if (const engine::TouchPtr touch = m_touches.take(point.id())) {
                touch->moveTo(location);
                ended.add(touch);
            }
            break;
        default:
            break;
        }
    }
    if (!began.isEmpty())
        m_input.touchesBegan(began);
    if (!moved.isEmpty())
        m_input.touchesMoved(moved);
    if (!ended.isEmpty())
        m_input.touchesEnded(ended);
}

void DesktopHost::cancelTouches()
{
    engine::TouchSet cancelled;
    for (const engine::TouchPtr &touch : std::as_const(m_touches))
        cancelled.add(touch);
    // Cleared before delivery, so later events for these fingers find no touch and are dropped.
    m_touches.clear();
    if (!cancelled.isEmpty())
        m_input.touchesCancelled(cancelled);
}

void DesktopHost::keyPressEvent(QKeyEvent *event)
{
    dispatchKey(event, true);
}

void DesktopHost::keyReleaseEvent(QKeyEvent *event)
{
    dispatchKey(event, false);
}

// Typing, deleting and Enter go to the attached text field, and nowhere else.
bool DesktopHost::feedInputMethod(const QKeyEvent *event, bool pressed)
{
    // The result says whether the key was consumed. Releases of consumed keys return true as well,
    // so the game gets no release for a press it never saw.
    const engine::InputMethod &inputMethod = engine::Director::instance().inputMethod();
    if (!inputMethod.isAttached())
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (pressed)
            m_input.deleteBackward();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (pressed)
            m_input.finishInput();
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Arrows and most control combinations carry no printable text and go on to the game even
    // while a field is attached.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    if (pressed)
        m_input.insertText(text);
    return true;
}

void DesktopHost::dispatchKey(QKeyEvent *event, bool pressed)
{
    // The frame profiler's key belongs to the host, never to the game.
    if (event->key() == Qt::Key_F3) {
        if (pressed && !event->isAutoRepeat())
            engine::Director::instance().profiler().toggleOverlay();
        return;
    }
    if (feedInputMethod(event, pressed))
        return;
    // Does not consume the key: an arrow tilts the device and still reaches the game as a key
    // below.
    m_accelerometer.followKey(*event, pressed);
    switch (event->key()) {
    case Qt::Key_Escape:
        if (pressed && !event->isAutoRepeat())
            m_input.keypad(engine::KeypadKey::Back);
        // Releases and repeats end here too, so the game sees Escape as one Back per press and not
        // as a plain key.
        return;
    case Qt::Key_Menu:
    case Qt::Key_F2:
        if (pressed && !event->isAutoRepeat())
            m_input.keypad(engine::KeypadKey::Menu);
        return;
    default:
        m_input.key({event->key(), event->text(), event->modifiers(), pressed, event->isAutoRepeat()});
    }
}
