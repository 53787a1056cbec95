/*
 * Keeps a decoded picture in memory and brings its GL copy up to date lazily, at draw time.
 * Changes to the picture or the repeat mode only mark the whole texture, or a list of rectangles,
 * as pending; asking for the GL name then uploads what is pending, so that request needs a current
 * context. A full upload passes through a size check and a conversion to the chosen pixel format.
 * It also resets the filters, so sampling has to be applied after the name was fetched.
 */
#include "Texture.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QOpenGLFunctions>
#include <QtDebug>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Four bytes R, G, B, A per pixel in memory; an opaque picture keeps a format without alpha channel so
// that hasAlpha() can tell.
QImage premultipliedCopy(const QImage &image)
{
    if (image.isNull())
        return QImage();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied
                                                         : QImage::Format_RGBX8888);
}

// A GL texture must not be empty: an empty picture becomes one transparent pixel.
QImage uploadablePicture(const QImage &image, int maxSize)
{
    if (image.isNull()) {
        QImage empty(1, 1, QImage::Format_RGBA8888_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    // Both sides are limited and the aspect ratio is kept: with a maximum of 2048, a 4096x1024
    // picture becomes 2048x512. Smooth scaling may return another format, hence the conversion
    // back to the four-byte layout that packing expects.
    if (maxSize > 0 && (image.width() > maxSize || image.height() > maxSize)) {
        qWarning("Texture: WARNING: a %dx%d picture exceeds the maximum texture size %d; it is scaled down",
                 image.width(), image.height(), maxSize);
        return image
            .scaled(qMin(image.width(), maxSize), qMin(image.height(), maxSize), Qt::KeepAspectRatio,
                    Qt::SmoothTransformation)
            .convertToFormat(image.format());
    }
    return image;
}

struct Rgb888
{
    uint8_t c[3];
};
static_assert(sizeof(Rgb888) == 3, "RGB888 rows are tightly packed");

// Pixels ready for upload with the arguments GL needs to read them; the alignment must match how
// the rows are packed.
struct GlPixels
{
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    int alignment = 4;
    std::vector<uint8_t> bytes;
};

// Packs each premultiplied RGBA8888 pixel with `pack` into a T; rows are tightly packed.
template<typename T, typename Pack>
std::vector<uint8_t> packPixels(const QImage &rgba, Pack pack)
{
    // Reads by scan line, four bytes per pixel, and writes without row padding. Three RGB565
    // pixels make a 6-byte row, which GL would take for 8 bytes at an alignment of 4, so the
    // smaller formats set their own alignment.
    const int w = rgba.width();
    const int h = rgba.height();
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * sizeof(T));
    auto *out = reinterpret_cast<T *>(bytes.data());
    for (int y = 0; y < h; ++y) {
        const uchar *in = rgba.constScanLine(y);
        for (int x = 0; x < w; ++x, in += 4)
            *out++ = pack(in[0], in[1], in[2], in[3]);
    }
    return bytes;
}

GlPixels pixelsFor(const QImage &rgba, PixelFormat format)
{
    GlPixels p;
    switch (format) {
    case PixelFormat::RGBA8888:
        // Rows of 32-bit pixels have no padding, so the whole buffer can be copied at once.
        p.bytes.assign(rgba.constBits(), rgba.constBits() + rgba.sizeInBytes());
        break;
    case PixelFormat::RGB888:
        p.format = GL_RGB;
        p.alignment = 1;
        p.bytes = packPixels<Rgb888>(rgba, [](uint8_t r, uint8_t g, uint8_t b, uint8_t) { return Rgb888{{r, g, b}}; });
        break;
    case PixelFormat::RGB565:
        p.format = GL_RGB;
        p.type = GL_UNSIGNED_SHORT_5_6_5;
        p.alignment = 2;
        p.bytes = packPixels<uint16_t>(rgba, [](uint8_t r, uint8_t g, uint8_t b, uint8_t) {
            // Keeps the top 5, 6 and 5 bits: 255, 128, 0 becomes 31, 32, 0, packed as 0xFC00.
            return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        });
        break;
    case PixelFormat::RGBA4444:
        p.type = GL_UNSIGNED_SHORT_4_4_4_4;
        p.alignment = 2;
        p.bytes = packPixels<uint16_t>(rgba, [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            return uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
        });
        break;
    case PixelFormat::RGB5A1:
        p.type = GL_UNSIGNED_SHORT_5_5_5_1;
        p.alignment = 2;
        p.bytes = packPixels<uint16_t>(rgba, [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            // Alpha keeps a single bit: 128 and above becomes 1, lower values 0.
            return uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
        });
        break;
    case PixelFormat::A8:
        p.format = GL_ALPHA;
        p.alignment = 1;
        p.bytes = packPixels<uint8_t>(rgba, [](uint8_t, uint8_t, uint8_t, uint8_t a) { return a; });
        break;
    }
    return p;
}

// Sharing contexts see the same texture names, so a name can be used throughout its owner's share
// group. A null on either side means no.
bool belongsTo(QOpenGLContext *owner, QOpenGLContext *current)
{
    return owner && current && (owner == current || QOpenGLContext::areSharing(owner, current));
}

} // namespace

std::shared_ptr<Texture> Texture::fromImage(const QImage &image, PixelFormat format, const QString &key)
{
    return std::shared_ptr<Texture>(new Texture(image, format, key));
}

Texture::Texture(const QImage &image, PixelFormat format, const QString &key)
    : m_image(premultipliedCopy(image)), m_format(format), m_key(key)
{
}

Texture::~Texture()
{
    // Without its context current the name cannot be deleted here; it goes with the context.
    if (m_glId && belongsTo(m_glContext, QOpenGLContext::currentContext()))
        QOpenGLContext::currentContext()->functions()->glDeleteTextures(1, &m_glId);
}

// The upload format decides first, because it may drop alpha the picture has; otherwise the format
// picked when the picture was stored tells.
bool Texture::hasAlpha() const
{
    switch (m_format) {
    case PixelFormat::RGB888:
    case PixelFormat::RGB565:
        return false;
    case PixelFormat::A8:
        return true;
    default:
        return m_image.hasAlphaChannel();
    }
}

void Texture::setImage(const QImage &image)
{
    // The new picture may have another size, so it is sent whole and rectangles noted for the old
    // one are dropped.
    m_image = premultipliedCopy(image);
    m_dirty = true;
    m_dirtyRegions.clear();
}

void Texture::replaceRegion(const QPoint &at, const QImage &piece)
{
    {
        // The inner scope ends the painter before the picture is used again. Source mode
        // overwrites the old pixels, alpha included, where the default mode would blend the piece
        // over them.
        QPainter painter(&m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, piece);
    }
    // Only the part inside the picture counts: a 16x16 piece at x 250 of a 256-wide picture leaves
    // a 6x16 region. A full upload already pending will carry it anyway.
    const QRect region = QRect(at, piece.size()).intersected(m_image.rect());
    if (m_dirty || region.isEmpty())
        return;
    // uploadRegions() sends RGBA bytes only, so the other formats are uploaded whole.
    if (m_format != PixelFormat::RGBA8888) {
        m_dirty = true;
        return;
    }
    m_dirtyRegions.push_back(region);
}

void Texture::uploadRegions()
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glBindTexture(GL_TEXTURE_2D, m_glId);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const QRect &region : m_dirtyRegions) {
        // Copying makes the region's rows contiguous, as GL expects them. The pixels come from the
        // current picture, so overlapping regions all carry the latest state.
        const QImage piece = m_image.copy(region).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, region.x(), region.y(), region.width(), region.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, piece.constBits());
    }
    m_dirtyRegions.clear();
}

unsigned int Texture::glTextureId()
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (!current) {
        qWarning("Texture: WARNING: a texture was drawn without a current OpenGL context");
        return 0;
    }
    // Must precede the pending checks: forgetting a name from a foreign context marks the texture
    // dirty, so the next step creates a new one. When nothing is pending the texture is not bound
    // here.
    if (m_glId && !belongsTo(m_glContext, current))
        invalidateGlTexture();
    if (m_dirty)
        upload();
    else if (!m_dirtyRegions.empty())
        uploadRegions();
    return m_glId;
}

// The recorded sampling and the pending rectangles may stay, since the full upload this forces
// resets both.
void Texture::invalidateGlTexture()
{
    m_glId = 0;
    m_glContext = nullptr;
    m_dirty = true;
}

void Texture::setRepeated(bool repeated)
{
    if (m_repeated == repeated)
        return;
    // The wrap mode is set in upload() alone, so a change costs a full upload.
    m_repeated = repeated;
    m_dirty = true;
}

void Texture::upload()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    QOpenGLFunctions *gl = context->functions();
    // A later upload keeps the name and only replaces its storage.
    if (!m_glId) {
        gl->glGenTextures(1, &m_glId);
        m_glContext = context;
    }
    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const QImage picture = uploadablePicture(m_image, maxSize);
    const GlPixels pixels = pixelsFor(picture, m_format);

    gl->glBindTexture(GL_TEXTURE_2D, m_glId);
    // No mipmaps are made, so a mipmap filter for minifying would leave the texture incomplete.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = m_repeated ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, pixels.alignment);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(pixels.format), picture.width(), picture.height(), 0, pixels.format,
                     pixels.type, pixels.bytes.data());
    // The alignment is context-wide state; 4 is GL's default.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_glSampling = Sampling::Smooth;
    m_dirty = false;
    m_dirtyRegions.clear();
}

void Texture::applySampling(Sampling sampling)
{
    // Without a GL name the request is not remembered, as the first upload starts out smooth.
    if (sampling == m_glSampling || !m_glId)
        return;
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    const GLint filter = sampling == Sampling::TexelForPixel ? GL_NEAREST : GL_LINEAR;
    gl->glBindTexture(GL_TEXTURE_2D, m_glId);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    m_glSampling = sampling;
}

} // namespace engine
