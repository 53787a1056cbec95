#pragma once

#include "DesktopAccelerometer.h"
#include "HostInput.h"
#include "HostLifecycle.h"

#include "engine/Touch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

class QOpenGLContext;

namespace engine {
class Application;
class Renderer;
class TouchSet;
}

// The engine in a desktop window: an OpenGL surface, the frame loop at the director's animation
// interval, the mouse as touch 0, touch screens as touches, Escape as the back key and Menu or F2 as the
// menu key; F3 shows or hides the frame profiler. While a text field is attached to the input method,
// typed keys edit it instead of reaching the game. The accelerometer follows the machine's sensor, or the
// arrow keys without one. Hiding or minimising the window sends the application to the background.
// All input reaches the engine through input(), which can record it.
class DesktopHost : public QWindow
{
    Q_OBJECT

public:
    // Longest dt a frame is given, so that a stall does not make the game jump.
    static constexpr float MaxFrameDt = 0.1f;

    DesktopHost(engine::Application &application, const QSize &size, QWindow *parent = nullptr);
    ~DesktopHost() override;

    // Sets the storage-location environment and shows the window; the renderer is initialised and the
    // application launched once the window is first exposed.
    void start();

    HostLifecycle &lifecycle() { return m_lifecycle; }
    HostInput &input() { return m_input; }
    // Called at the start of every frame with the number of frames drawn before it.
    void setFrameStartListener(std::function<void(int frame)> listener) { m_frameStart = std::move(listener); }
    // Every frame advances the game by `dt` seconds, however long it took (recording and replay);
    // 0 measures the time.
    void setFixedFrameDt(float dt) { m_fixedFrameDt = dt; }
    const DesktopAccelerometer &accelerometer() const { return m_accelerometer; }
    engine::Renderer &renderer() { return *m_renderer; }
    bool isFrameLoopRunning() const { return m_frameTimer.isActive(); }
    int framesDrawn() const { return m_framesDrawn; }

    // Runs one frame of the loop now (also what the frame timer calls).
    void frameTick();

    // The scene as it stands, drawn once more offscreen at the window's pixel size, top row first
    // (screenshots). Null before the renderer is initialised.
    QImage grabFrame();

Q_SIGNALS:
    // The director ended: the frame loop has stopped for good.
    void ended();

protected:
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void touchEvent(QTouchEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void initializeRenderer();
    void followVisibility(QWindow::Visibility visibility);
    void drawFrame();
    void drawScene();
    QSize framebufferSize() const;
    float measureDt();
    QPointF toEngine(const QPointF &windowPoint) const;
    void dispatchKey(QKeyEvent *event, bool pressed);
    bool feedInputMethod(const QKeyEvent *event, bool pressed);
    void cancelTouches();

    HostLifecycle m_lifecycle;
    HostInput m_input{m_lifecycle};
    std::function<void(int frame)> m_frameStart;
    float m_fixedFrameDt = 0;
    DesktopAccelerometer m_accelerometer;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<engine::Renderer> m_renderer;
    QTimer m_frameTimer;
    QElapsedTimer m_clock;
    bool m_clockRunning = false;
    bool m_inFrame = false;
    int m_framesDrawn = 0;
    engine::TouchPtr m_mouseTouch;
    QHash<int, engine::TouchPtr> m_touches; // by Qt point id
};
