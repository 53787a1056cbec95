#pragma once

#include "Sampling.h"

#include <QImage>
#include <QRect>
#include <QPointer>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QOpenGLContext;

namespace engine {

// Pixel formats a texture is uploaded in; the decoded picture is converted on upload.
enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444, RGB5A1, A8 };

// A decoded picture and, once drawn with a GL context current, its GL texture.
// Shared through std::shared_ptr: the texture cache and every sprite using it hold one.
class Texture
{
public:
    // The picture is stored premultiplied; `format` decides what reaches the GPU.
    static std::shared_ptr<Texture> fromImage(const QImage &image, PixelFormat format = PixelFormat::RGBA8888,
                                              const QString &key = QString());
    ~Texture();

    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;

    QSize size() const { return m_image.size(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    PixelFormat pixelFormat() const { return m_format; }
    bool hasAlpha() const;
    // The cache key (normally the file path) this texture was loaded under; empty for generated ones.
    const QString &key() const { return m_key; }
    const QImage &image() const { return m_image; }

    // Replaces the picture (re-rendered labels); the GL texture is refreshed on next bind.
    void setImage(const QImage &image);
    // Replaces the pixels of `piece`'s size at `at` (an atlas slot); an uploaded RGBA texture
    // receives only that rectangle on next bind.
    void replaceRegion(const QPoint &at, const QImage &piece);

    // Repeated textures tile beyond texture coordinates 0..1 (filled polygons); others clamp to their edge.
    // Plain OpenGL ES 2 repeats power-of-two pictures only.
    bool isRepeated() const { return m_repeated; }
    void setRepeated(bool repeated);

    // GL name, uploading first if needed. Needs a current context.
    unsigned int glTextureId();
    // Sets how the texture is sampled from now on. GL hears of it only when it changes, and then the
    // texture is bound to the active unit.
    void applySampling(Sampling sampling);
    // Forgets the GL texture without deleting it (the context that owned it is gone).
    void invalidateGlTexture();

private:
    Texture(const QImage &image, PixelFormat format, const QString &key);
    void upload();
    void uploadRegions();

    QImage m_image;
    PixelFormat m_format;
    QString m_key;
    unsigned int m_glId = 0;
    bool m_dirty = true;
    std::vector<QRect> m_dirtyRegions; // pending partial uploads while the rest is current
    bool m_repeated = false;
    Sampling m_glSampling = Sampling::Smooth; // what the GL texture's filters are set to
    QPointer<QOpenGLContext> m_glContext; // the context m_glId lives in; cleared when it is destroyed
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
