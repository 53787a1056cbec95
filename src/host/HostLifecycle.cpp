/*
 * Tracks whether the application has launched and whether it is in the background, and turns host
 * events into application callbacks. The first renderer initialisation sizes the director and
 * launches; background and foreground calls have no effect until then.
 */
#include "HostLifecycle.h"

#include "engine/Application.h"
#include "engine/Director.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtDebug>

HostLifecycle::HostLifecycle(engine::Application &application) : m_application(application) {}

bool HostLifecycle::rendererInitialized(const QSizeF &windowSize, qreal contentScaleFactor)
{
    ++m_initializations;
    // Comes first, so that both the launch and a texture reload run with the new context's texture
    // limit.
    takeLimitsFromContext();
    engine::Director &director = engine::Director::instance();
    if (m_launched) {
        director.textureCache().reloadAll();
        return true;
    }
    // Scale and size are in place before the launch callback, so the application can build its
    // first scene from them.
    director.setContentScaleFactor(contentScaleFactor);
    director.reshape(windowSize);
    // Set before the callback and kept if it fails, so the application is launched at most once.
    m_launched = true;
    if (!m_application.applicationDidFinishLaunching()) {
        qWarning("HostLifecycle: WARNING: the application did not finish launching");
        return false;
    }
    return true;
}

void HostLifecycle::takeLimitsFromContext()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return;
    GLint maxTextureSize = 0;
    context->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    if (maxTextureSize > 0)
        engine::Director::instance().configuration().setMaxTextureSize(maxTextureSize);
}

void HostLifecycle::enterBackground()
{
    if (!m_launched || m_inBackground)
        return;
    m_inBackground = true;
    m_application.applicationDidEnterBackground();
}

void HostLifecycle::enterForeground()
{
    if (!m_launched || !m_inBackground)
        return;
    m_inBackground = false;
    m_application.applicationWillEnterForeground();
}
