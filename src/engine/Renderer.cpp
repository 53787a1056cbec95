#include "Renderer.h"

#include "ShaderProgram.h"
#include "Texture.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QPointer>
#include <QtDebug>
#include <algorithm>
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
        QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
        QOpenGLBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
        bool wideIndices = false;
        int indexedQuads = 0;
    };

    bool ensureResources(QOpenGLContext *current);
    void bindVertexLayout();
    void applyBlend(BlendFunc blend);
    void applyScissor();
    int maxQuadsPerDraw() const;
    void ensureIndexedQuads(int quads);

    std::unique_ptr<GlResources> gl;
    QOpenGLFunctions *f = nullptr;
    TexturePtr white = whitePixel();

    bool inFrame = false;
    QSize framebufferSize;
    QSizeF logicalSize;
    std::vector<QRectF> clips;

    std::vector<Vertex> vertices;
    Texture *batchTexture = nullptr;
    BlendFunc batchBlend;
};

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

    gl->vertexBuffer.create();
    gl->vertexBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    gl->indexBuffer.create();
    gl->wideIndices = !current->isOpenGLES() || current->hasExtension(QByteArrayLiteral("GL_OES_element_index_uint"));
    ensureIndexedQuads(initialIndexedQuads);
    return true;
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

void Renderer::Impl::bindVertexLayout()
{
    gl->vertexBuffer.bind();
    gl->indexBuffer.bind();
    const auto stride = GLsizei(sizeof(Vertex));
    f->glEnableVertexAttribArray(ShaderProgram::PositionAttribute);
    f->glEnableVertexAttribArray(ShaderProgram::TexCoordAttribute);
    f->glEnableVertexAttribArray(ShaderProgram::ColorAttribute);
    f->glVertexAttribPointer(ShaderProgram::PositionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(offsetof(Vertex, x)));
    f->glVertexAttribPointer(ShaderProgram::TexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void *>(offsetof(Vertex, u)));
    f->glVertexAttribPointer(ShaderProgram::ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<const void *>(offsetof(Vertex, color)));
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

void Renderer::Impl::applyScissor()
{
    if (clips.empty()) {
        f->glDisable(GL_SCISSOR_TEST);
        return;
    }
    const QRectF &clip = clips.back();
    const double sx = framebufferSize.width() / logicalSize.width();
    const double sy = framebufferSize.height() / logicalSize.height();
    const int left = int(std::lround(clip.left() * sx));
    const int right = int(std::lround(clip.right() * sx));
    const int bottom = int(std::lround(clip.top() * sy)); // y up: the rectangle's top() is its lowest edge
    const int top = int(std::lround(clip.bottom() * sy));
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(left, bottom, qMax(0, right - left), qMax(0, top - bottom));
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
    d->clips.clear();
    d->vertices.clear();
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
    f->glClearColor(clear.r / 255.f, clear.g / 255.f, clear.b / 255.f, clear.a / 255.f);
    f->glClear(GL_COLOR_BUFFER_BIT);

    QMatrix4x4 projection;
    projection.ortho(0.f, float(d->logicalSize.width()), 0.f, float(d->logicalSize.height()), -1024.f, 1024.f);
    d->gl->program->bind();
    d->gl->program->setProjection(projection);
}

void Renderer::endFrame()
{
    if (d->inFrame) {
        flush();
        d->clips.clear();
        d->f->glDisable(GL_SCISSOR_TEST);
        d->f->glEnable(GL_BLEND);
        d->f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    d->inFrame = false;
    m_lastDrawCalls = m_drawCalls;
    m_lastQuads = m_quads;
}

void Renderer::drawQuad(Texture *texture, BlendFunc blend, const Quad &quad)
{
    drawQuads(texture, blend, &quad, 1);
}

void Renderer::drawQuads(Texture *texture, BlendFunc blend, const Quad *quads, int count)
{
    if (!d->inFrame || count <= 0)
        return;
    Texture *source = texture ? texture : d->white.get();
    if (!d->vertices.empty() && (source != d->batchTexture || blend != d->batchBlend))
        flush();
    d->batchTexture = source;
    d->batchBlend = blend;
    for (int i = 0; i < count; ++i) {
        if (d->vertices.size() == size_t(d->maxQuadsPerDraw()) * 4)
            flush();
        d->vertices.insert(d->vertices.end(), quads[i].corners.begin(), quads[i].corners.end());
    }
    m_quads += count;
}

void Renderer::pushClip(const QRectF &logicalRect)
{
    if (!d->inFrame)
        return;
    flush();
    const QRectF clip = d->clips.empty() ? logicalRect.normalized()
                                         : d->clips.back().intersected(logicalRect.normalized());
    d->clips.push_back(clip);
    d->applyScissor();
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
    d->clips.pop_back();
    d->applyScissor();
}

void Renderer::flush()
{
    if (!d->inFrame || d->vertices.empty())
        return;
    const GLuint textureId = d->batchTexture->glTextureId();
    QOpenGLFunctions *f = d->f;
    // Binding everything again per call keeps the batches right when other code touched GL in between.
    d->gl->program->bind();
    d->bindVertexLayout();
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, textureId);
    d->applyBlend(d->batchBlend);
    const int quads = int(d->vertices.size() / 4);
    d->ensureIndexedQuads(quads);
    d->gl->vertexBuffer.allocate(d->vertices.data(), int(d->vertices.size() * sizeof(Vertex)));
    f->glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), d->gl->wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                      nullptr);
    ++m_drawCalls;
    d->vertices.clear();
}

} // namespace engine
