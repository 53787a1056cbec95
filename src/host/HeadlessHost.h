#pragma once

#include "HostInput.h"
#include "HostLifecycle.h"

#include "engine/Quad.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

namespace engine {
class Application;
class RenderTexture;
class Renderer;
}

// Runs the engine without a window: an offscreen GL context and framebuffer, frames stepped by the
// caller with a fixed dt, so the same steps give the same pixels. Screenshots and end-to-end runs use it.
class HeadlessHost
{
public:
    static constexpr float FrameDt = 1.0f / 60;

    // `pixelSize` is the framebuffer; the engine's window is pixelSize / contentScaleFactor points.
    HeadlessHost(engine::Application &application, const QSize &pixelSize, qreal contentScaleFactor = 1);
    ~HeadlessHost();

    HeadlessHost(const HeadlessHost &) = delete;
    HeadlessHost &operator=(const HeadlessHost &) = delete;

    // The start-up: storage-location environment, renderer initialisation, launch. False when no GL
    // context can be made or the application fails to launch.
    bool start();
    // Makes a new GL context and framebuffer, as when a device re-creates its surface. The first call
    // launches the application; later ones only reload textures.
    bool initializeRenderer();

    // Each frame: Director::update(FrameDt), then the scene drawn into the framebuffer. Nothing happens
    // while the director's frame loop is stopped or it has ended.
    void step(int frames = 1);
    int framesDrawn() const { return m_framesDrawn; }

    // The last frame, top row first.
    QImage grabFrame();

    QSize pixelSize() const { return m_pixelSize; }
    void setClearColor(engine::Color4B color) { m_clearColor = color; }
    engine::Renderer &renderer() { return *m_renderer; }
    HostLifecycle &lifecycle() { return m_lifecycle; }
    HostInput &input() { return m_input; }
    // Called at the start of every frame with the number of frames drawn before it (replay feeds its
    // inputs there).
    void setFrameStartListener(std::function<void(int frame)> listener) { m_frameStart = std::move(listener); }
    bool makeCurrent();

private:
    bool createContext();
    void drawFrame();

    HostLifecycle m_lifecycle;
    HostInput m_input{m_lifecycle};
    std::function<void(int frame)> m_frameStart;
    QSize m_pixelSize;
    qreal m_contentScaleFactor;
    engine::Color4B m_clearColor{0, 0, 0, 255};
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<engine::RenderTexture> m_framebuffer;
    std::unique_ptr<engine::Renderer> m_renderer;
    int m_framesDrawn = 0;
};
