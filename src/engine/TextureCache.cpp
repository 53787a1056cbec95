/*
 * Maps full paths to shared textures, so a picture is decoded on the first request and handed out
 * from the map afterwards. Decoded pictures added by name go through the same key function and
 * share that map. Removing an entry only gives up the cache's reference: other holders keep the
 * texture, and the next request for the key creates a second one.
 */
#include "TextureCache.h"

#include "FileAccess.h"

#include <QtDebug>

namespace engine {

PixelFormat TextureCache::formatFor(const QImage &image) const
{
    if (image.hasAlphaChannel())
        return m_defaultAlphaFormat;
    // An opaque picture follows the default only in its depth: RGBA4444 leads to RGB565, RGBA8888
    // to RGB888.
    switch (m_defaultAlphaFormat) {
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        return PixelFormat::RGB565;
    default:
        return PixelFormat::RGB888;
    }
}

TexturePtr TextureCache::addImage(const QString &path)
{
    const QString key = FileAccess::fullPath(path);
    if (const TexturePtr cached = m_textures.value(key))
        return cached;
    bool ok = false;
    const QByteArray bytes = FileAccess::readAll(path, &ok);
    // Failures are not stored, so a later call tries the file again.
    if (!ok)
        return nullptr;
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) {
        qWarning() << "TextureCache: cannot decode image file" << path;
        return nullptr;
    }
    const TexturePtr texture = Texture::fromImage(image, formatFor(image), key);
    m_textures.insert(key, texture);
    return texture;
}

TexturePtr TextureCache::addImage(const QImage &image, const QString &name)
{
    const QString key = FileAccess::fullPath(name);
    if (const TexturePtr cached = m_textures.value(key))
        return cached;
    if (image.isNull()) {
        qWarning() << "TextureCache: empty picture for" << name;
        return nullptr;
    }
    const TexturePtr texture = Texture::fromImage(image, formatFor(image), key);
    m_textures.insert(key, texture);
    return texture;
}

TexturePtr TextureCache::textureForKey(const QString &path) const
{
    return m_textures.value(FileAccess::fullPath(path));
}

void TextureCache::reloadAll()
{
    for (const TexturePtr &texture : std::as_const(m_textures))
        texture->invalidateGlTexture();
}

// Compares textures, not keys, so the whole map is searched.
void TextureCache::removeTexture(const TexturePtr &texture)
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it.value() == texture)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const QString &path)
{
    m_textures.remove(FileAccess::fullPath(path));
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of one means the map's own reference is the last. Erasing it destroys the
        // texture, whose GL name is deleted only if a suitable context is current.
        if (it.value().use_count() == 1)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures()
{
    m_textures.clear();
}

} // namespace engine
