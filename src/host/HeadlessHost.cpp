/*
 * Steps the engine at a fixed dt and draws into an offscreen framebuffer that can be read back as
 * an image. start() prepares the environment and creates the context, surface and framebuffer
 * before the lifecycle launches the application. After that, step() updates the director and
 * draws, and grabFrame() reads the result. GL work needs the context current, so step(),
 * grabFrame() and the destructor call makeCurrent() first.
 */
#include "HeadlessHost.h"

#include "HostEnvironment.h"

#include "engine/Director.h"
#include "engine/FrameProfiler.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QtDebug>

// QSize::isEmpty() is true when either side is 0 or less, so 0x600 falls back to 480x320 as a
// whole. The warnings in the body test the arguments, as the members already hold the
// replacements.
HeadlessHost::HeadlessHost(engine::Application &application, const QSize &pixelSize, qreal contentScaleFactor)
    : m_lifecycle(application),
      m_pixelSize(pixelSize.isEmpty() ? QSize(480, 320) : pixelSize),
      m_contentScaleFactor(contentScaleFactor > 0 ? contentScaleFactor : 1),
      m_renderer(std::make_unique<engine::Renderer>())
{
    if (pixelSize.isEmpty())
        qWarning("HeadlessHost: WARNING: invalid framebuffer size %dx%d, using 480x320", pixelSize.width(),
                 pixelSize.height());
    if (contentScaleFactor <= 0)
        qWarning("HeadlessHost: WARNING: invalid content scale factor %g, using 1", contentScaleFactor);
}

HeadlessHost::~HeadlessHost()
{
    // The framebuffer and the renderer's GL objects go while their context is still current.
    if (makeCurrent()) {
        m_framebuffer.reset();
        m_renderer.reset();
        m_context->doneCurrent();
    }
}

bool HeadlessHost::start()
{
    // Launching happens inside initializeRenderer(), so the variables must be set before it for
    // application code to find them.
    HostEnvironment::applyStorageLocations();
    return initializeRenderer();
}

bool HeadlessHost::initializeRenderer()
{
    if (!createContext())
        return false;
    // Pixels become points here: 960x640 pixels at a factor of 2 give a 480x320 window.
    const QSizeF windowSize(m_pixelSize.width() / m_contentScaleFactor, m_pixelSize.height() / m_contentScaleFactor);
    return m_lifecycle.rendererInitialized(windowSize, m_contentScaleFactor);
}

bool HeadlessHost::createContext()
{
    if (m_context && m_context->makeCurrent(m_surface.get()))
        m_framebuffer.reset(); // its GL objects belong to the old context
    m_context.reset();
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    if (!m_context->create() || !m_context->makeCurrent(m_surface.get())) {
        qCritical("HeadlessHost: ERROR: no OpenGL context could be made");
        // Without a context makeCurrent() returns false, which turns step() into a no-op and makes
        // grabFrame() return a null image.
        m_context.reset();
        return false;
    }
    m_framebuffer = std::make_unique<engine::RenderTexture>(m_pixelSize);
    return true;
}

bool HeadlessHost::makeCurrent()
{
    return m_context && m_context->makeCurrent(m_surface.get());
}

void HeadlessHost::step(int frames)
{
    if (!makeCurrent())
        return;
    engine::Director &director = engine::Director::instance();
    for (int i = 0; i < frames; ++i) {
        // Tested again before each frame, because the update of one frame can end the director or
        // stop its loop while others are still to be stepped.
        if (director.hasEnded() || !director.isAnimating())
            return;
        // Set before the listener runs, so inputs it feeds in are recorded with the frame about to
        // be drawn.
        m_input.setFrame(m_framesDrawn);
        if (m_frameStart)
            m_frameStart(m_framesDrawn);
        director.profiler().beginFrame();
        director.update(FrameDt);
        drawFrame();
        director.profiler().endFrame(m_renderer.get(), director.runningScene().get(), director.textureCache().count());
    }
}

void HeadlessHost::drawFrame()
{
    engine::Director &director = engine::Director::instance();
    const engine::ProfileScope drawing(engine::FramePart::Drawing);
    // If the framebuffer cannot be bound, the frame is not counted and the next step uses the same
    // frame number.
    if (!m_framebuffer->begin())
        return;
    m_renderer->beginFrame(m_pixelSize, director.windowSize(), m_clearColor);
    director.drawScene(*m_renderer);
    m_renderer->endFrame();
    m_framebuffer->end();
    // Nothing presents an offscreen frame: unless each frame is waited for, the
    // driver keeps frames' commands queued and memory grows with every frame
    // (flushing alone still let it grow by hundreds of bytes a frame).
    m_context->functions()->glFinish();
    ++m_framesDrawn;
    // Inputs that arrive between steps belong to the next frame: after the first frame is drawn
    // they are recorded with 1.
    m_input.setFrame(m_framesDrawn);
}

QImage HeadlessHost::grabFrame()
{
    if (!makeCurrent() || !m_framebuffer)
        return QImage();
    return m_framebuffer->toImage();
}
