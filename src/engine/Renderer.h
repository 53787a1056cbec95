#pragma once

#include "BlendFunc.h"
#include "Quad.h"

#include <QOpenGLFunctions>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

namespace engine {

class Texture;

// Draws textured quads with the OpenGL ES 2.0 subset. Consecutive quads with the same texture and
// blend function go out in one draw call. Needs a current GL context from beginFrame() to endFrame().
class Renderer
{
public:
    Renderer();
    ~Renderer();

    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Sets the viewport and an orthographic projection of (0,0)-(size) with y up, clears to `clear`.
    void beginFrame(const QSize &framebufferSize, const QSizeF &logicalSize, Color4B clear = {0, 0, 0, 255});
    // Flushes what is batched; the counters then describe the finished frame.
    void endFrame();

    // `texture` null draws a plain coloured quad (the vertices' colours alone).
    void drawQuad(Texture *texture, BlendFunc blend, const Quad &quad);
    void drawQuads(Texture *texture, BlendFunc blend, const Quad *quads, int count);

    // Axis-aligned clipping in logical window coordinates (y up); nested regions intersect.
    void pushClip(const QRectF &logicalRect);
    void popClip();

    int drawCallsLastFrame() const { return m_lastDrawCalls; }
    int quadsLastFrame() const { return m_lastQuads; }

    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_drawCalls = 0;
    int m_quads = 0;
    int m_lastDrawCalls = 0;
    int m_lastQuads = 0;
};

} // namespace engine
