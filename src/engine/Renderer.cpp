#include "Renderer.h"

#include "ShaderProgram.h"
#include "Texture.h"
#include "Triangulator.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QPointer>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Plain OpenGL ES 2 has 16-bit indices only, which address 65536 vertices: a longer run of quads is split
// there. With 32-bit indices (desktop GL, or the OES_element_index_uint extension) one call takes far more.
constexpr int maxQuadsPerShortDraw = 16384;
constexpr int maxQuadsPerWideDraw = 1 << 20;
constexpr int initialIndexedQuads = 4096;

// Corners: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
template<typename Index>
std::vector<Index> quadIndices(int quads)
{
    std::vector<Index> indices;
    indices.reserve(size_t(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        const Index first = Index(q * 4);
        indices.insert(indices.end(), {first, Index(first + 1), Index(first + 2), Index(first + 2),
                                       Index(first + 1), Index(first + 3)});
    }
    return indices;
}

// Stamps carry their renderer in the high bits, so that a drawer seen by two renderers never mistakes
// one's quads for the other's.
constexpr int stampRendererShift = 40;

uint64_t newRendererSerial()
{
    static std::atomic<uint64_t> serials{0};
    return ++serials << stampRendererShift;
}

TexturePtr whitePixel()
{
    QImage white(1, 1, QImage::Format_RGBA8888_Premultiplied);
    white.fill(Qt::white);
    return Texture::fromImage(white);
}

} // namespace

struct Renderer::Impl
{
    // GL objects of one context, made when a frame first begins in it.
    struct GlResources
    {
        QPointer<QOpenGLContext> context;
        std::unique_ptr<ShaderProgram> program;
        std::unique_ptr<ShaderProgram> colorProgram; // for batches of the white pixel
        std::unique_ptr<ShaderProgram> pointProgram;
        QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
        int bufferQuads = 0; // quads the GL vertex buffer has room for
        QOpenGLBuffer pointBuffer{QOpenGLBuffer::VertexBuffer};
        float maxPointSide = 0; // framebuffer pixels
        QOpenGLBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
        bool wideIndices = false;
        int indexedQuads = 0;
    };

    // One level of the clip stack: the scissor box that holds the region (intersected with the outer
    // levels) and, for a region drawn into the stencil, its triangles and the stencil value inside it.
    struct Clip
    {
        QRectF bounds;
        int stencilLevel = 0;
        std::vector<QPointF> stencilTriangles; // empty for a scissor-only level
    };

    bool ensureResources(QOpenGLContext *current);
    ShaderProgram &programFor(const Texture *texture) const;
    BlendFunc effectiveBatchBlend() const;
    void bindVertexLayout(int firstQuad);
    Quad *place(int count, uint64_t stamp);
    bool holds(uint64_t stamp) const;
    void upload();
    void applyBlend(BlendFunc blend);
    void applyClip();
    void applyScissor(const QRectF &clip);
    void appendTriangles(const Vertex *triangleVertices, int count);
    bool hasStencil();
    void pushBounds(const QRectF &logicalRect);
    void writeStencil(Renderer &renderer, const Clip &clip, GLenum operation, int reference);
    int maxQuadsPerDraw() const;
    void ensureIndexedQuads(int quads);

    std::unique_ptr<GlResources> gl;
    QOpenGLFunctions *f = nullptr;
    TexturePtr white = whitePixel();

    bool inFrame = false;
    QSize framebufferSize;
    QSizeF logicalSize;
    std::vector<Clip> clips;
    int stencilBits = 0;
    bool warnedNoStencil = false;

    // The frame's quads (a triangle is a quad whose last two corners coincide), kept from frame to
    // frame: the GL buffer holds the same except the dirty range. stamps[i] names the write that
    // filled quads[i] (0 for a drawer that keeps none).
    std::vector<Quad> quads;
    std::vector<uint64_t> stamps;
    int cursor = 0;     // quads placed in this frame so far
    int batchStart = 0; // first quad not drawn yet
    int dirtyBegin = INT_MAX;
    int dirtyEnd = 0;
    const uint64_t rendererSerial = newRendererSerial();
    uint64_t lastStamp = rendererSerial;
    Texture *batchTexture = nullptr;
    BlendFunc batchBlend;
    Sampling batchSampling = Sampling::Smooth;

    bool batchPending() const { return cursor > batchStart; }
    bool batchFull(int more) const { return cursor - batchStart + more > maxQuadsPerDraw(); }
};

Quad *Renderer::Impl::place(int count, uint64_t stamp)
{
    const auto end = size_t(cursor + count);
    if (quads.size() < end) {
        quads.resize(end);
        stamps.resize(end);
    }
    std::fill(stamps.begin() + cursor, stamps.begin() + cursor + count, stamp);
    dirtyBegin = std::min(dirtyBegin, cursor);
    dirtyEnd = std::max(dirtyEnd, cursor + count);
    Quad *first = &quads[size_t(cursor)];
    cursor += count;
    return first;
}

bool Renderer::Impl::holds(uint64_t stamp) const
{
    return stamp != 0 && size_t(cursor) < stamps.size() && stamps[size_t(cursor)] == stamp;
}

// Brings the GL buffer up to the CPU copy: the dirty range, or everything once the buffer has to grow.
void Renderer::Impl::upload()
{
    gl->vertexBuffer.bind();
    if (gl->bufferQuads < int(quads.size())) {
        gl->bufferQuads = int(quads.capacity());
        gl->vertexBuffer.allocate(int(size_t(gl->bufferQuads) * sizeof(Quad)));
        gl->vertexBuffer.write(0, quads.data(), int(quads.size() * sizeof(Quad)));
    } else if (dirtyEnd > dirtyBegin) {
        gl->vertexBuffer.write(int(size_t(dirtyBegin) * sizeof(Quad)), &quads[size_t(dirtyBegin)],
                               int(size_t(dirtyEnd - dirtyBegin) * sizeof(Quad)));
    }
    dirtyBegin = INT_MAX;
    dirtyEnd = 0;
}

bool Renderer::Impl::ensureResources(QOpenGLContext *current)
{
    if (gl && gl->context && (gl->context == current || QOpenGLContext::areSharing(gl->context, current)))
        return gl->program != nullptr;

    gl = std::make_unique<GlResources>();
    gl->context = current;
    f = current->functions();
    gl->program = ShaderProgram::createTextureColor();
    if (!gl->program)
        return false;

    gl->colorProgram = ShaderProgram::createColor();
    gl->vertexBuffer.create();
    gl->vertexBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    gl->pointProgram = ShaderProgram::createPointSprite();
    if (gl->pointProgram) {
        gl->pointBuffer.create();
        gl->pointBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
        GLfloat range[2] = {0, 0};
        f->glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        gl->maxPointSide = range[1];
    }
    gl->indexBuffer.create();
    gl->wideIndices = !current->isOpenGLES() || current->hasExtension(QByteArrayLiteral("GL_OES_element_index_uint"));
    ensureIndexedQuads(initialIndexedQuads);
    return true;
}

ShaderProgram &Renderer::Impl::programFor(const Texture *texture) const
{
    return texture == white.get() && gl->colorProgram ? *gl->colorProgram : *gl->program;
}

// Plain colour covering its pixels wholly gives the same result without blending, which saves the
// framebuffer read per pixel. Blends that keep the source as it is over an opaque source qualify.
BlendFunc Renderer::Impl::effectiveBatchBlend() const
{
    const bool sourceAsIs = batchBlend.destination == GL_ONE_MINUS_SRC_ALPHA
                            && (batchBlend.source == GL_ONE || batchBlend.source == GL_SRC_ALPHA);
    if (batchTexture != white.get() || !sourceAsIs)
        return batchBlend;
    const auto opaque = [](const Quad &quad) {
        return std::all_of(quad.corners.begin(), quad.corners.end(),
                           [](const Vertex &corner) { return corner.color.a == 255; });
    };
    const auto first = quads.begin() + batchStart;
    return std::all_of(first, first + (cursor - batchStart), opaque) ? BlendFunc::disabled() : batchBlend;
}

int Renderer::Impl::maxQuadsPerDraw() const
{
    return gl && gl->wideIndices ? maxQuadsPerWideDraw : maxQuadsPerShortDraw;
}

// The index buffer grows with the longest run drawn so far, up to what one call can address.
void Renderer::Impl::ensureIndexedQuads(int quads)
{
    if (quads <= gl->indexedQuads)
        return;
    const int capacity = std::min(std::max(quads, gl->indexedQuads * 2), maxQuadsPerDraw());
    gl->indexBuffer.bind();
    if (gl->wideIndices) {
        const std::vector<quint32> indices = quadIndices<quint32>(capacity);
        gl->indexBuffer.allocate(indices.data(), int(indices.size() * sizeof(quint32)));
    } else {
        const std::vector<quint16> indices = quadIndices<quint16>(capacity);
        gl->indexBuffer.allocate(indices.data(), int(indices.size() * sizeof(quint16)));
    }
    gl->indexedQuads = capacity;
}

// The quad indices count from the batch's first quad: the attributes start there.
void Renderer::Impl::bindVertexLayout(int firstQuad)
{
    gl->vertexBuffer.bind();
    gl->indexBuffer.bind();
    const auto stride = GLsizei(sizeof(Vertex));
    const size_t base = size_t(firstQuad) * sizeof(Quad);
    f->glEnableVertexAttribArray(ShaderProgram::PositionAttribute);
    f->glEnableVertexAttribArray(ShaderProgram::TexCoordAttribute);
    f->glEnableVertexAttribArray(ShaderProgram::ColorAttribute);
    f->glVertexAttribPointer(ShaderProgram::PositionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(base + offsetof(Vertex, x)));
    f->glVertexAttribPointer(ShaderProgram::TexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(base + offsetof(Vertex, u)));
    f->glVertexAttribPointer(ShaderProgram::ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void *>(base + offsetof(Vertex, color)));
}

void Renderer::Impl::applyBlend(BlendFunc blend)
{
    if (blend.isDisabled()) {
        f->glDisable(GL_BLEND);
        return;
    }
    f->glEnable(GL_BLEND);
    f->glBlendFunc(blend.source, blend.destination);
}

void Renderer::Impl::applyClip()
{
    if (clips.empty()) {
        f->glDisable(GL_SCISSOR_TEST);
        f->glDisable(GL_STENCIL_TEST);
        return;
    }
    const Clip &clip = clips.back();
    applyScissor(clip.bounds);
    if (clip.stencilLevel == 0) {
        f->glDisable(GL_STENCIL_TEST);
        return;
    }
    f->glEnable(GL_STENCIL_TEST);
    f->glStencilFunc(GL_EQUAL, clip.stencilLevel, 0xff);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Renderer::Impl::applyScissor(const QRectF &clip)
{
    const double sx = framebufferSize.width() / logicalSize.width();
    const double sy = framebufferSize.height() / logicalSize.height();
    const int left = int(std::lround(clip.left() * sx));
    const int right = int(std::lround(clip.right() * sx));
    const int bottom = int(std::lround(clip.top() * sy)); // y up: the rectangle's top() is its lowest edge
    const int top = int(std::lround(clip.bottom() * sy));
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(left, bottom, qMax(0, right - left), qMax(0, top - bottom));
}

// A triangle goes in as a quad whose last two corners coincide: its second triangle has no area, and
// triangles share the quads' index buffer and batches.
void Renderer::Impl::appendTriangles(const Vertex *triangleVertices, int count)
{
    for (int i = 0; i + 2 < count; i += 3)
        place(1, 0)->corners = {triangleVertices[i], triangleVertices[i + 1], triangleVertices[i + 2], triangleVertices[i + 2]};
}

bool Renderer::Impl::hasStencil()
{
    if (stencilBits > 0)
        return true;
    if (!warnedNoStencil) {
        qWarning("Renderer: WARNING: the target has no stencil buffer; rotated and polygon clips use their "
                 "bounding box");
        warnedNoStencil = true;
    }
    return false;
}

void Renderer::Impl::pushBounds(const QRectF &logicalRect)
{
    Clip clip;
    clip.bounds = clips.empty() ? logicalRect.normalized() : clips.back().bounds.intersected(logicalRect.normalized());
    clip.stencilLevel = clips.empty() ? 0 : clips.back().stencilLevel;
    clips.push_back(std::move(clip));
    applyClip();
}

// Changes the stencil value by `operation` where the region covers a pixel that holds `reference`.
// Colours stay untouched.
void Renderer::Impl::writeStencil(Renderer &renderer, const Clip &clip, GLenum operation, int reference)
{
    applyScissor(clip.bounds);
    f->glEnable(GL_STENCIL_TEST);
    f->glStencilFunc(GL_EQUAL, reference, 0xff);
    f->glStencilOp(GL_KEEP, GL_KEEP, operation);
    f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    std::vector<Vertex> triangleVertices;
    triangleVertices.reserve(clip.stencilTriangles.size());
    for (const QPointF &p : clip.stencilTriangles)
        triangleVertices.push_back({float(p.x()), float(p.y()), 0, 0, {}});
    batchTexture = white.get();
    batchBlend = BlendFunc::disabled();
    appendTriangles(triangleVertices.data(), int(triangleVertices.size()));
    renderer.flush();
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

Renderer::Renderer() : d(std::make_unique<Impl>()) {}

// The GL objects go now if their context is current, otherwise together with their context.
Renderer::~Renderer() = default;

void Renderer::beginFrame(const QSize &framebufferSize, const QSizeF &logicalSize, Color4B clear)
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    d->inFrame = false;
    m_drawCalls = 0;
    m_quads = 0;
    m_quadsWritten = 0;
    m_triangles = 0;
    d->clips.clear();
    d->cursor = 0;
    d->batchStart = 0;
    if (!current) {
        qWarning("Renderer: WARNING: beginFrame without a current OpenGL context; nothing is drawn");
        return;
    }
    if (framebufferSize.isEmpty()) {
        qWarning("Renderer: WARNING: beginFrame with an empty framebuffer %dx%d; nothing is drawn",
                 framebufferSize.width(), framebufferSize.height());
        return;
    }
    if (!d->ensureResources(current))
        return;

    d->inFrame = true;
    d->framebufferSize = framebufferSize;
    d->logicalSize = logicalSize.isEmpty() ? QSizeF(framebufferSize) : logicalSize;

    QOpenGLFunctions *f = d->f;
    f->glViewport(0, 0, framebufferSize.width(), framebufferSize.height());
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_CULL_FACE);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_STENCIL_TEST);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f->glGetIntegerv(GL_STENCIL_BITS, &d->stencilBits);
    f->glClearColor(clear.r / 255.f, clear.g / 255.f, clear.b / 255.f, clear.a / 255.f);
    if (d->stencilBits > 0) {
        // The depth goes with the stencil, though nothing tests it: stencil and depth share one buffer,
        // and clearing all of it is a plain fill where clearing the stencil alone rewrites every pixel.
        f->glStencilMask(0xff);
        f->glClearStencil(0);
        f->glDepthMask(GL_TRUE);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        f->glClear(GL_COLOR_BUFFER_BIT);
    }

    QMatrix4x4 projection;
    projection.ortho(0.f, float(d->logicalSize.width()), 0.f, float(d->logicalSize.height()), -1024.f, 1024.f);
    d->gl->program->bind();
    d->gl->program->setProjection(projection);
    if (d->gl->colorProgram) {
        d->gl->colorProgram->bind();
        d->gl->colorProgram->setProjection(projection);
    }
    if (d->gl->pointProgram) {
        d->gl->pointProgram->bind();
        d->gl->pointProgram->setProjection(projection);
        d->gl->pointProgram->setPointScale(float(framebufferSize.width() / d->logicalSize.width()));
    }
}

void Renderer::endFrame()
{
    if (d->inFrame) {
        flush();
        d->clips.clear();
        d->f->glDisable(GL_SCISSOR_TEST);
        d->f->glDisable(GL_STENCIL_TEST);
        d->f->glEnable(GL_BLEND);
        d->f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    d->inFrame = false;
    m_lastDrawCalls = m_drawCalls;
    m_lastQuads = m_quads;
    m_lastQuadsWritten = m_quadsWritten;
    m_lastTriangles = m_triangles;
}

void Renderer::drawQuad(Texture *texture, BlendFunc blend, const Quad &quad)
{
    drawQuads(texture, blend, &quad, 1);
}

void Renderer::drawQuads(Texture *texture, BlendFunc blend, const Quad *quads, int count)
{
    if (!d->inFrame || count <= 0)
        return;
    joinBatch(texture, blend);
    for (int done = 0; done < count;) {
        if (d->batchFull(1))
            flush();
        const int run = std::min(count - done, d->maxQuadsPerDraw() - (d->cursor - d->batchStart));
        std::copy(quads + done, quads + done + run, d->place(run, 0));
        done += run;
    }
    m_quads += count;
    m_quadsWritten += count;
}

Quad *Renderer::retainQuad(Texture *texture, BlendFunc blend, uint64_t &stamp, Sampling sampling)
{
    bool positionsOnly = false;
    return retainMovableQuad(texture, blend, stamp, false, positionsOnly, sampling);
}

Quad *Renderer::retainMovableQuad(Texture *texture, BlendFunc blend, uint64_t &stamp, bool moved, bool &positionsOnly,
                                  Sampling sampling)
{
    positionsOnly = false;
    if (!d->inFrame)
        return nullptr;
    joinBatch(texture, blend, sampling);
    if (d->batchFull(1))
        flush();
    ++m_quads;
    if (d->holds(stamp)) {
        if (!moved) {
            ++d->cursor;
            return nullptr;
        }
        positionsOnly = true;
        ++m_quadsWritten;
        return d->place(1, stamp);
    }
    stamp = ++d->lastStamp;
    ++m_quadsWritten;
    return d->place(1, stamp);
}

// What is batched goes out first when the texture, its sampling or the blend function changes.
void Renderer::joinBatch(Texture *texture, BlendFunc blend, Sampling sampling)
{
    Texture *source = texture ? texture : d->white.get();
    if (d->batchPending() && (source != d->batchTexture || blend != d->batchBlend || sampling != d->batchSampling))
        flush();
    d->batchTexture = source;
    d->batchBlend = blend;
    d->batchSampling = sampling;
}

void Renderer::drawTriangles(Texture *texture, BlendFunc blend, const Vertex *vertices, int count)
{
    const int usable = count - count % 3;
    if (!d->inFrame || usable <= 0)
        return;
    joinBatch(texture, blend);
    for (int i = 0; i < usable; i += 3) {
        if (d->batchFull(1))
            flush();
        d->appendTriangles(vertices + i, 3);
    }
    m_triangles += usable / 3;
}

QSizeF Renderer::pixelsPerUnit() const
{
    if (d->logicalSize.isEmpty())
        return QSizeF(1, 1);
    return QSizeF(d->framebufferSize.width() / d->logicalSize.width(), d->framebufferSize.height() / d->logicalSize.height());
}

QRectF Renderer::visibleRect() const
{
    return d->clips.empty() ? QRectF(QPointF(), d->logicalSize) : d->clips.back().bounds;
}

void Renderer::pushClip(const QRectF &logicalRect)
{
    if (!d->inFrame)
        return;
    flush();
    d->pushBounds(logicalRect);
}

void Renderer::pushClip(const QRectF &rect, const QTransform &toWorld)
{
    if (toWorld.type() <= QTransform::TxScale)
        pushClip(toWorld.mapRect(rect));
    else
        pushClip(toWorld.map(QPolygonF(rect)));
}

namespace {

// True when every corner of the polygon is a corner of its bounding box and it covers the whole box
// (a bow tie through the four corners covers half of it).
bool isAxisAlignedRectangle(const QPolygonF &polygon, const QRectF &bounds)
{
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) <= 1e-6; };
    double doubleArea = 0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF &p = polygon[i];
        const QPointF &next = polygon[(i + 1) % polygon.size()];
        if (!(near(p.x(), bounds.left()) || near(p.x(), bounds.right()))
            || !(near(p.y(), bounds.top()) || near(p.y(), bounds.bottom())))
            return false;
        doubleArea += p.x() * next.y() - next.x() * p.y();
    }
    return near(std::abs(doubleArea) / 2, bounds.width() * bounds.height());
}

} // namespace

void Renderer::pushClip(const QPolygonF &logicalPolygon)
{
    if (!d->inFrame)
        return;
    flush();
    const QRectF bounds = logicalPolygon.boundingRect();
    if (isAxisAlignedRectangle(logicalPolygon, bounds) || !d->hasStencil()) {
        d->pushBounds(bounds);
        return;
    }
    const int outerLevel = d->clips.empty() ? 0 : d->clips.back().stencilLevel;
    if (outerLevel >= 255) {
        qWarning("Renderer: WARNING: more than 255 nested stencil clips; the innermost use their bounding box");
        d->pushBounds(bounds);
        return;
    }
    Impl::Clip clip;
    clip.bounds = d->clips.empty() ? bounds : d->clips.back().bounds.intersected(bounds);
    clip.stencilLevel = outerLevel + 1;
    clip.stencilTriangles = Triangulator::triangulate(logicalPolygon);
    d->writeStencil(*this, clip, GL_INCR, outerLevel);
    d->clips.push_back(std::move(clip));
    d->applyClip();
}

void Renderer::popClip()
{
    if (!d->inFrame)
        return;
    if (d->clips.empty()) {
        qWarning("Renderer: WARNING: popClip without a matching pushClip");
        return;
    }
    flush();
    const Impl::Clip &clip = d->clips.back();
    if (!clip.stencilTriangles.empty())
        d->writeStencil(*this, clip, GL_DECR, clip.stencilLevel);
    d->clips.pop_back();
    d->applyClip();
}

void Renderer::flush()
{
    if (!d->inFrame || !d->batchPending())
        return;
    const GLuint textureId = d->batchTexture->glTextureId();
    d->batchTexture->applySampling(d->batchSampling);
    QOpenGLFunctions *f = d->f;
    // Binding everything again per call keeps the batches right when other code touched GL in between.
    d->programFor(d->batchTexture).bind();
    d->upload();
    const int quads = d->cursor - d->batchStart;
    d->ensureIndexedQuads(quads);
    d->bindVertexLayout(d->batchStart);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, textureId);
    d->applyBlend(d->effectiveBatchBlend());
    f->glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), d->gl->wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                      nullptr);
    ++m_drawCalls;
    d->batchStart = d->cursor;
}

float Renderer::maxPointSize() const
{
    if (!d->gl || !d->gl->pointProgram || d->logicalSize.isEmpty())
        return 0;
    return float(d->gl->maxPointSide * d->logicalSize.width() / d->framebufferSize.width());
}

void Renderer::drawPointSprites(Texture *texture, BlendFunc blend, const PointSprite *points, int count)
{
    if (!d->inFrame || count <= 0 || !d->gl->pointProgram)
        return;
    flush();
    Texture *source = texture ? texture : d->white.get();
    QOpenGLFunctions *f = d->f;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context->isOpenGLES()) {
        // Desktop GL takes the side from the shader, and a compatibility context gives point coordinates
        // only with point sprites on; both are always so in OpenGL ES.
        f->glEnable(0x8642); // GL_PROGRAM_POINT_SIZE
        if (context->format().profile() != QSurfaceFormat::CoreProfile)
            f->glEnable(0x8861); // GL_POINT_SPRITE
    }
    d->gl->pointProgram->bind();
    d->gl->pointBuffer.bind();
    d->gl->pointBuffer.allocate(points, int(size_t(count) * sizeof(PointSprite)));
    const auto stride = GLsizei(sizeof(PointSprite));
    f->glEnableVertexAttribArray(ShaderProgram::PositionAttribute);
    f->glEnableVertexAttribArray(ShaderProgram::TexCoordAttribute);
    f->glEnableVertexAttribArray(ShaderProgram::ColorAttribute);
    f->glVertexAttribPointer(ShaderProgram::PositionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(offsetof(PointSprite, x)));
    f->glVertexAttribPointer(ShaderProgram::TexCoordAttribute, 1, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(offsetof(PointSprite, size)));
    f->glVertexAttribPointer(ShaderProgram::ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void *>(offsetof(PointSprite, color)));
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, source->glTextureId());
    source->applySampling(Sampling::Smooth);
    d->applyBlend(blend);
    f->glDrawArrays(GL_POINTS, 0, count);
    ++m_drawCalls;
    m_quads += count;
}

} // namespace engine
