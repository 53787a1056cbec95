#pragma once

#include <QImage>
#include <QSize>
#include <memory>

class QOpenGLFramebufferObject;

namespace engine {

// An offscreen framebuffer of a fixed pixel size. Everything drawn between begin() and end() lands in it
// instead of the window; toImage() reads it back. Screenshots, the headless host and pixel tests use it.
class RenderTexture
{
public:
    explicit RenderTexture(const QSize &pixelSize);
    ~RenderTexture();

    RenderTexture(const RenderTexture &) = delete;
    RenderTexture &operator=(const RenderTexture &) = delete;

    QSize pixelSize() const { return m_size; }

    // Makes the framebuffer the drawing target; it is created in the current context on first use.
    // False (with a warning) without a current context or when the framebuffer cannot be made.
    bool begin();
    // Puts back the framebuffer and viewport that were current at begin().
    void end();

    // The pixels, top row first, premultiplied as drawn. Needs the context that drew them to be current.
    QImage toImage() const;
    // GL name of the colour texture, 0 before the first begin().
    unsigned int textureId() const;

private:
    bool ensureFramebuffer();

    QSize m_size;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    int m_previousFramebuffer = 0;
    int m_previousViewport[4] = {0, 0, 0, 0};
    bool m_active = false;
};

} // namespace engine
