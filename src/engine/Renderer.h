#pragma once

#include "BlendFunc.h"
#include "PointSprite.h"
#include "Quad.h"
#include "Sampling.h"

#include <QOpenGLFunctions>
#include <QPolygonF>
#include <QRect>
#include <QTransform>
#include <QSize>
#include <memory>
#include <vector>

namespace engine {

class Texture;

// Draws textured quads and triangles with the OpenGL ES 2.0 subset. Consecutive quads and triangles with
// the same texture and blend function go out in one draw call, in the order they were given. Needs a
// current GL context from beginFrame() to endFrame(). Plain colour batches take a program without a
// texture fetch, and those whose every vertex is opaque go out without blending: same pixels, less fill.
//
// The quads of a frame stay in one vertex buffer, on the CPU and in GL, from frame to frame: a node
// whose drawing did not change and that lands on the same place as before (retainQuads()) costs neither
// a vertex write nor an upload; only the quads written anew go to GL.
//
// Clipping is a stack; nested regions intersect. An axis-aligned rectangle clips with the scissor test;
// any other region (a rotated or sheared rectangle, a polygon) with the stencil buffer, which the target
// needs (8 bits; without one such a region clips to its bounding box, with a warning).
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
    // The frame's next quad for a drawer that keeps `stamp` (0 before its first write, and again
    // whenever what it draws changes). Null when that quad still holds what the stamped write left
    // there: nothing to write. Otherwise the quad is the drawer's to fill now, and `stamp` names this
    // write.
    Quad *retainQuad(Texture *texture, BlendFunc blend, uint64_t &stamp, Sampling sampling = Sampling::Smooth);
    // As retainQuad(), for a drawer whose texture coordinates and colours do not follow its place:
    // `moved` says its world transform changed since the stamped write. When the quad still holds
    // that write and only the place changed, it is returned with `positionsOnly` set: the corners'
    // positions are the drawer's to rewrite, the rest stays as the stamped write left it.
    Quad *retainMovableQuad(Texture *texture, BlendFunc blend, uint64_t &stamp, bool moved, bool &positionsOnly,
                            Sampling sampling = Sampling::Smooth);
    // A triangle list: `count` vertices, three per triangle (a trailing incomplete triangle is ignored).
    // `texture` null draws plain coloured triangles. Batched together with quads.
    void drawTriangles(Texture *texture, BlendFunc blend, const Vertex *vertices, int count);
    // Square sprites of one texture as GL points, in one draw call, after what is batched so far. A point
    // larger than maxPointSize() is clamped by GL: draw such sprites as quads.
    void drawPointSprites(Texture *texture, BlendFunc blend, const PointSprite *points, int count);
    // The largest point side in logical pixels the context draws; 0 before the first frame.
    float maxPointSize() const;

    // Clipping regions in logical window coordinates (y up). Every push needs its popClip().
    void pushClip(const QRectF &logicalRect);
    // `rect` in a node's space and that node's node-to-world transform: the scissor while the
    // transform keeps the rectangle axis-aligned, the stencil once it rotates or shears it.
    void pushClip(const QRectF &rect, const QTransform &toWorld);
    // A simple polygon (convex or not, either winding), by the stencil.
    void pushClip(const QPolygonF &logicalPolygon);
    void popClip();
    // The part of the window that drawing can reach now, in logical coordinates: the innermost clip's
    // bounds, or the whole viewport. Lets a node skip what would be cut away anyway.
    QRectF visibleRect() const;
    // Framebuffer pixels per logical unit along x and y in this frame.
    QSizeF pixelsPerUnit() const;

    int drawCallsLastFrame() const { return m_lastDrawCalls; }
    int quadsLastFrame() const { return m_lastQuads; }
    // Of those, the quads whose vertices were written in that frame (not kept from an earlier one).
    int quadsWrittenLastFrame() const { return m_lastQuadsWritten; }
    int trianglesLastFrame() const { return m_lastTriangles; }

    void flush();

private:
    void joinBatch(Texture *texture, BlendFunc blend, Sampling sampling = Sampling::Smooth);

    struct Impl;
    std::unique_ptr<Impl> d;
    int m_drawCalls = 0;
    int m_quads = 0;
    int m_quadsWritten = 0;
    int m_triangles = 0;
    int m_lastDrawCalls = 0;
    int m_lastQuads = 0;
    int m_lastQuadsWritten = 0;
    int m_lastTriangles = 0;
};

} // namespace engine
