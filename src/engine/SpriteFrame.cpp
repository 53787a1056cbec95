/*
 * Builds shared frames that describe a picture within a texture, storing the values as given.
 */
#include "SpriteFrame.h"

namespace engine {

SpriteFramePtr SpriteFrame::create(const TexturePtr &texture, const QRectF &rect)
{
    // An untrimmed, upright frame: a 40x20 rectangle gets an original size of 40x20 and no offset.
    return create(texture, rect, false, QPointF(), rect.size());
}

SpriteFramePtr SpriteFrame::create(const TexturePtr &texture, const QRectF &rect, bool rotated,
                                   const QPointF &offset, const QSizeF &originalSize)
{
    return std::make_shared<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame::SpriteFrame(const TexturePtr &texture, const QRectF &rect, bool rotated, const QPointF &offset,
                         const QSizeF &originalSize)
    : m_texture(texture), m_rect(rect), m_rotated(rotated), m_offset(offset), m_originalSize(originalSize)
{
}

} // namespace engine
