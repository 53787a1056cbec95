#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "Quad.h"
#include "SpriteFrame.h"
#include "Texture.h"

#include <array>

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

// A textured rectangle: a texture rectangle (possibly rotated in its sheet, possibly trimmed) drawn
// over the sprite's content size, which is the untrimmed size. The quad is computed in the sprite's
// own space (localQuad()), so a batch can place and draw it as well.
class Sprite : public Node
{
public:
    // Null when the image cannot be loaded.
    static SpritePtr create(const QString &imagePath);
    // The whole texture.
    static SpritePtr create(const TexturePtr &texture);
    static SpritePtr create(const TexturePtr &texture, const QRectF &rect);
    static SpritePtr create(const SpriteFramePtr &frame);
    Sprite();

    // Re-initialises from another file; false (and the sprite unchanged) when it cannot be loaded.
    bool initWithFile(const QString &imagePath);

    const TexturePtr &texture() const { return m_texture; }
    // Keeps the texture rectangle; a sprite without one gets the whole texture.
    void setTexture(const TexturePtr &texture);

    QRectF textureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Sets content size to `untrimmedSize`; the rectangle is centred in it, moved by the offset.
    void setTextureRect(const QRectF &rect);
    void setTextureRect(const QRectF &rect, bool rotated, const QSizeF &untrimmedSize);
    void setTextureRect(const QRectF &rect, bool rotated, const QPointF &frameOffset, const QSizeF &untrimmedSize);
    // The trimmed rectangle's centre minus the content box's centre.
    QPointF frameOffset() const { return m_frameOffset; }

    // Shows a frame: its texture, rectangle, rotation, offset and untrimmed size.
    void setDisplayFrame(const SpriteFramePtr &frame);
    // The frame shown: the one last set, or a new frame of the current texture rectangle.
    SpriteFramePtr displayFrame() const;
    bool isFrameDisplayed(const SpriteFramePtr &frame) const;

    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    void setFlipX(bool flip);
    void setFlipY(bool flip);

    BlendFunc blendFunc() const { return m_blend; }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }

    // Corners in the sprite's own space, with texture coordinates and the colour for an opacity
    // (premultiplied).
    Quad localQuad(uint8_t displayedOpacity) const;

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    std::array<QPointF, 4> localCorners() const;

    TexturePtr m_texture;
    SpriteFramePtr m_frame;
    QRectF m_rect;
    QPointF m_frameOffset;
    BlendFunc m_blend = BlendFunc::premultiplied();
    // The texture coordinates follow the texture's size, which a texture given new pixels may change.
    QSize m_drawnTextureSize;
    bool m_rectRotated = false;
    bool m_flipX = false;
    bool m_flipY = false;
};

} // namespace engine
