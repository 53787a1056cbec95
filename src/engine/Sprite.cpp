/*
 * Turns a rectangle of a texture into a quad of four vertices in world space. The setters for
 * texture, rectangle and flips call invalidateDrawing(); draw() then rebuilds the quad through
 * localQuad(), which takes its positions from localCorners(). When the node only moved, draw()
 * rewrites the positions and leaves colours and texture coordinates as they are.
 */
#include "Sprite.h"

#include "Director.h"
#include "Renderer.h"

#include <utility>

namespace engine {

SpritePtr Sprite::create(const QString &imagePath)
{
    auto sprite = std::make_shared<Sprite>();
    return sprite->initWithFile(imagePath) ? sprite : nullptr;
}

SpritePtr Sprite::create(const TexturePtr &texture)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(texture);
    return sprite;
}

SpritePtr Sprite::create(const TexturePtr &texture, const QRectF &rect)
{
    auto sprite = std::make_shared<Sprite>();
    // Assigned directly because setTexture() would first size the sprite to the whole texture;
    // setTextureRect() invalidates the drawing anyway.
    sprite->m_texture = texture;
    sprite->setTextureRect(rect);
    return sprite;
}

SpritePtr Sprite::create(const SpriteFramePtr &frame)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->setDisplayFrame(frame);
    return sprite;
}

Sprite::Sprite()
{
    setAnchorPoint({0.5, 0.5});
    keepDrawingWhenMoved();
}

bool Sprite::initWithFile(const QString &imagePath)
{
    // Loaded before any member changes, so a failed load leaves the old picture in place.
    const TexturePtr texture = Director::instance().textureCache().addImage(imagePath);
    if (!texture)
        return false;
    m_frame.reset();
    m_texture = texture;
    invalidateDrawing();
    setTextureRect(QRectF(QPointF(), QSizeF(texture->size())));
    return true;
}

void Sprite::setTexture(const TexturePtr &texture)
{
    m_texture = texture;
    invalidateDrawing();
    if (m_texture && m_rect.isEmpty())
        setTextureRect(QRectF(QPointF(), QSizeF(m_texture->size())));
}

void Sprite::setTextureRect(const QRectF &rect)
{
    setTextureRect(rect, false, QPointF(), rect.size());
}

void Sprite::setTextureRect(const QRectF &rect, bool rotated, const QSizeF &untrimmedSize)
{
    setTextureRect(rect, rotated, QPointF(), untrimmedSize);
}

// The shorter overloads end here. The content size becomes the untrimmed size, from which
// localCorners() works out the margins around the trimmed rectangle.
void Sprite::setTextureRect(const QRectF &rect, bool rotated, const QPointF &frameOffset, const QSizeF &untrimmedSize)
{
    m_rect = rect;
    m_rectRotated = rotated;
    m_frameOffset = frameOffset;
    setContentSize(untrimmedSize);
    invalidateDrawing();
}

// A null frame leaves the sprite as it is. The frame's values are copied into members, so changing
// the frame object later does not alter the drawing until it is set again.
void Sprite::setDisplayFrame(const SpriteFramePtr &frame)
{
    if (!frame)
        return;
    m_frame = frame;
    m_texture = frame->texture();
    invalidateDrawing();
    setTextureRect(frame->rect(), frame->isRotated(), frame->offset(), frame->originalSize());
}

SpriteFramePtr Sprite::displayFrame() const
{
    if (m_frame)
        return m_frame;
    // Built anew on each call, with the content size as the untrimmed size, so two calls return
    // different pointers.
    return SpriteFrame::create(m_texture, m_rect, m_rectRotated, m_frameOffset, contentSize());
}

void Sprite::setFlipX(bool flip)
{
    m_flipX = flip;
    invalidateDrawing();
}

void Sprite::setFlipY(bool flip)
{
    m_flipY = flip;
    invalidateDrawing();
}

// Compares texture, rectangle and rotation, not the pointer, so another frame object with the same
// values counts as displayed.
bool Sprite::isFrameDisplayed(const SpriteFramePtr &frame) const
{
    return frame && frame->texture() == m_texture && frame->rect() == m_rect && frame->isRotated() == m_rectRotated;
}

// In the order bottom-left, bottom-right, top-left, top-right: the trimmed rectangle as shown (a
// rotated one lies on its side in the sheet).
std::array<QPointF, 4> Sprite::localCorners() const
{
    // For a content size of 100x80, a rotated 40x20 rectangle is shown as 20x40. With an offset of
    // (5, -10), left is 40 + 5 = 45 and bottom is 20 - 10 = 10, which puts the top-right corner at
    // (65, 50).
    const QSizeF shown = m_rectRotated ? m_rect.size().transposed() : m_rect.size();
    const QSizeF box = contentSize();
    const qreal left = (box.width() - shown.width()) / 2 + m_frameOffset.x();
    const qreal bottom = (box.height() - shown.height()) / 2 + m_frameOffset.y();
    const qreal right = left + shown.width();
    const qreal top = bottom + shown.height();
    return {{{left, bottom}, {right, bottom}, {left, top}, {right, top}}};
}

Quad Sprite::localQuad(uint8_t displayedOpacity) const
{

    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    // Texture pixels become fractions of the texture's size: on a 200 pixel wide texture, a
    // rectangle from 50 to 90 gives u from 0.25 to 0.45. The check avoids a division by zero and
    // leaves the coordinates at 0.
    if (m_texture && m_texture->width() > 0 && m_texture->height() > 0) {
        uLeft = float(m_rect.left() / m_texture->width());
        uRight = float(m_rect.right() / m_texture->width());
        vTop = float(m_rect.top() / m_texture->height());
        vBottom = float(m_rect.bottom() / m_texture->height());
    }
    struct TexCoord
    {
        float u, v;
    };
    // In the order bottom-left, bottom-right, top-left, top-right of the shown picture. Turned 90
    // degrees clockwise in the sheet, the picture's top-left corner lies at the rectangle's top-right.
    TexCoord coords[4];
    if (m_rectRotated) {
        coords[0] = {uLeft, vTop};
        coords[1] = {uLeft, vBottom};
        coords[2] = {uRight, vTop};
        coords[3] = {uRight, vBottom};
    } else {
        coords[0] = {uLeft, vBottom};
        coords[1] = {uRight, vBottom};
        coords[2] = {uLeft, vTop};
        coords[3] = {uRight, vTop};
    }
    // The rotation is already resolved here, so the indices mean corners of the shown picture and
    // the same swaps serve rotated and upright frames.
    if (m_flipX) {
        std::swap(coords[0], coords[1]);
        std::swap(coords[2], coords[3]);
    }
    if (m_flipY) {
        std::swap(coords[0], coords[2]);
        std::swap(coords[1], coords[3]);
    }

    const Color3B tint = color();
    // Integer division rounds down: a channel of 200 at opacity 128 becomes 100.
    const auto premultiply = [displayedOpacity](uint8_t channel) { return uint8_t(channel * displayedOpacity / 255); };
    const Color4B vertexColor{premultiply(tint.r), premultiply(tint.g), premultiply(tint.b), displayedOpacity};
    const std::array<QPointF, 4> positions = localCorners();
    Quad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = Vertex{float(positions[i].x()), float(positions[i].y()), coords[i].u, coords[i].v, vertexColor};
    return quad;
}

// A sprite that neither changed nor moved keeps the quad it wrote in an earlier frame; one that only
// moved rewrites the positions alone.
void Sprite::draw(Renderer &renderer, const DrawState &state)
{
    if (!m_texture)
        return;
    // Texture coordinates are fractions of the texture's size, so a new size makes a kept quad
    // wrong. This has to come before drawStamp() is passed to the renderer.
    if (m_texture->size() != m_drawnTextureSize) {
        m_drawnTextureSize = m_texture->size();
        invalidateDrawing();
    }
    bool positionsOnly = false;
    Quad *quad = renderer.retainMovableQuad(m_texture.get(), m_blend, drawStamp(), state.moved, positionsOnly);
    if (!quad)
        return;
    if (positionsOnly) {
        // The kept positions are already in world space; they go back to local ones here so that
        // the transform below is not applied twice.
        const std::array<QPointF, 4> corners = localCorners();
        for (int i = 0; i < 4; ++i) {
            quad->corners[size_t(i)].x = float(corners[size_t(i)].x());
            quad->corners[size_t(i)].y = float(corners[size_t(i)].y());
        }
    } else {
        *quad = localQuad(state.opacity);
    }
    const QTransform &t = state.nodeToWorld;
    if (projects(t)) {
        for (Vertex &vertex : quad->corners) {
            const QPointF world = t.map(QPointF(vertex.x, vertex.y));
            vertex.x = float(world.x());
            vertex.y = float(world.y());
        }
        return;
    }
    // Almost every node is placed affinely: mapped directly, without QTransform's classification per point.
    for (Vertex &vertex : quad->corners) {
        // Both inputs are copied first, because vertex.x is overwritten before the new y is
        // computed from it.
        const double x = vertex.x;
        const double y = vertex.y;
        vertex.x = float(t.m11() * x + t.m21() * y + t.dx());
        vertex.y = float(t.m12() * x + t.m22() * y + t.dy());
    }
}

} // namespace engine
