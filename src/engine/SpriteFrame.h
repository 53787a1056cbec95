#pragma once

#include "Texture.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>

namespace engine {

class SpriteFrame;
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

// A rectangle of a texture shown as a sprite. `rect` is in texture pixels (origin top-left, y down).
// A rotated frame lies in the sheet turned 90 degrees clockwise: its rect then has the frame's
// height as width. A trimmed frame is smaller than the picture it came from: `offset` is the trimmed
// rectangle's centre minus the untrimmed picture's centre (y up), `originalSize` the untrimmed size.
class SpriteFrame
{
public:
    static SpriteFramePtr create(const TexturePtr &texture, const QRectF &rect);
    static SpriteFramePtr create(const TexturePtr &texture, const QRectF &rect, bool rotated,
                                 const QPointF &offset, const QSizeF &originalSize);

    const TexturePtr &texture() const { return m_texture; }
    void setTexture(const TexturePtr &texture) { m_texture = texture; }
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect) { m_rect = rect; }
    bool isRotated() const { return m_rotated; }
    void setRotated(bool rotated) { m_rotated = rotated; }
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF &offset) { m_offset = offset; }
    QSizeF originalSize() const { return m_originalSize; }
    void setOriginalSize(const QSizeF &size) { m_originalSize = size; }

    SpriteFrame(const TexturePtr &texture, const QRectF &rect, bool rotated, const QPointF &offset,
                const QSizeF &originalSize);

private:
    TexturePtr m_texture;
    QRectF m_rect;
    bool m_rotated;
    QPointF m_offset;
    QSizeF m_originalSize;
};

} // namespace engine
