/*
 * Redirects GL drawing into an offscreen framebuffer by saving the current binding and viewport in
 * begin() and restoring them in end(). The framebuffer is made lazily, so constructing the object
 * needs no context. The saved values are meaningful only while m_active is set.
 */
#include "RenderTexture.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QtDebug>

namespace engine {

namespace {

// A size without area falls back to 1x1, so m_size is always positive.
QSize usableSize(const QSize &requested)
{
    if (requested.width() > 0 && requested.height() > 0)
        return requested;
    qWarning("RenderTexture: WARNING: invalid size %dx%d, using 1x1", requested.width(), requested.height());
    return QSize(1, 1);
}

} // namespace

RenderTexture::RenderTexture(const QSize &pixelSize) : m_size(usableSize(pixelSize)) {}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::ensureFramebuffer()
{
    if (m_fbo && m_fbo->isValid())
        return true;
    // The stencil takes rotated and polygon clips.
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(m_size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (m_fbo->isValid())
        return true;
    qWarning("RenderTexture: WARNING: the %dx%d framebuffer could not be created", m_size.width(), m_size.height());
    // Dropping the failed object lets the next begin() try again and keeps toImage() and
    // textureId() from using it.
    m_fbo.reset();
    return false;
}

bool RenderTexture::begin()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context) {
        qWarning("RenderTexture: WARNING: begin() without a current OpenGL context");
        return false;
    }
    // A repeated begin() must not overwrite the saved binding with our own. Calls aren't counted:
    // one end() closes them all.
    if (m_active)
        return true;
    // Read before the framebuffer is made: making one changes the binding.
    QOpenGLFunctions *f = context->functions();
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    f->glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    if (!ensureFramebuffer()) {
        // The viewport hasn't been touched yet, so only the binding needs restoring.
        f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
        return false;
    }
    m_fbo->bind();
    f->glViewport(0, 0, m_size.width(), m_size.height());
    m_active = true;
    return true;
}

void RenderTexture::end()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_active || !context)
        return;
    QOpenGLFunctions *f = context->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
    f->glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
    m_active = false;
}

QImage RenderTexture::toImage() const
{
    if (!m_fbo || !QOpenGLContext::currentContext())
        return QImage();
    // The flag flips the rows, since GL stores the bottom one first.
    return m_fbo->toImage(true);
}

unsigned int RenderTexture::textureId() const
{
    return m_fbo ? m_fbo->texture() : 0;
}

} // namespace engine
