#pragma once

#include "Texture.h"

#include <QHash>
#include <QString>

namespace engine {

// Textures by file path: each path is decoded once (QImage, read through FileAccess) and shared.
// Pictures with alpha are uploaded in the default alpha pixel format in force when they are loaded;
// pictures without alpha as RGB888, or RGB565 when the default is a 16-bit format.
class TextureCache
{
public:
    // Null, with a warning naming the file, when the file is missing or cannot be decoded.
    TexturePtr addImage(const QString &path);
    // Caches an already decoded picture under `name` (a path or any other name); an existing texture
    // of that name is returned as is.
    TexturePtr addImage(const QImage &image, const QString &name);
    TexturePtr textureForKey(const QString &path) const;

    PixelFormat defaultAlphaPixelFormat() const { return m_defaultAlphaFormat; }
    void setDefaultAlphaPixelFormat(PixelFormat format) { m_defaultAlphaFormat = format; }

    // After the GL context was lost: every texture forgets its GL name and uploads again on next use.
    void reloadAll();

    void removeTexture(const TexturePtr &texture);
    void removeTextureForKey(const QString &path);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    int count() const { return m_textures.size(); }

private:
    PixelFormat formatFor(const QImage &image) const;

    QHash<QString, TexturePtr> m_textures;
    PixelFormat m_defaultAlphaFormat = PixelFormat::RGBA8888;
};

} // namespace engine
