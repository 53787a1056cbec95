#include "PictureNode.h"

#include "BlendFunc.h"
#include "Director.h"
#include "Quad.h"
#include "Renderer.h"

namespace engine {

PictureNodePtr PictureNode::create()
{
    return std::make_shared<PictureNode>();
}

void PictureNode::setPicture(const QImage &picture, const QRectF &area)
{
    m_picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_area = area;
    m_slot = Director::instance().pictureAtlas().replace(std::move(m_slot), m_picture);
    invalidateDrawing();
    if (m_slot) {
        m_ownTexture.reset();
    } else if (m_ownTexture) {
        m_ownTexture->setImage(m_picture);
    } else {
        m_ownTexture = Texture::fromImage(m_picture);
    }
}

void PictureNode::clearPicture()
{
    m_picture = QImage();
    m_slot.reset();
    m_ownTexture.reset();
    invalidateDrawing();
}

void PictureNode::draw(Renderer &renderer, const DrawState &state)
{
    Texture *texture = m_slot ? m_slot->texture() : m_ownTexture.get();
    if (!texture || m_area.isEmpty() || state.opacity == 0)
        return;
    // A picture drawn at its own size on whole pixels is read texel for pixel: the same pixels as a
    // filtered read, for a quarter of the texture reads.
    const Sampling sampling = samplingFor(state.nodeToWorld, m_area, m_picture.size(), renderer.pixelsPerUnit());
    // A picture that neither changed nor moved keeps the quad it wrote in an earlier frame.
    Quad *quad = renderer.retainQuad(texture, BlendFunc::premultiplied(), drawStamp(), sampling);
    if (!quad)
        return;
    const uint8_t opacity = state.opacity;
    const Color4B colour{opacity, opacity, opacity, opacity};
    const QRectF uv = m_slot ? m_slot->textureRect() : QRectF(0, 0, 1, 1);
    // Corners bottom-left, bottom-right, top-left, top-right on screen. With y up, the area's smaller y
    // (QRectF's "top") is the bottom edge; v = 0 is the picture's top row.
    const QPointF positions[4] = {m_area.topLeft(), m_area.topRight(), m_area.bottomLeft(), m_area.bottomRight()};
    const QPointF coordinates[4] = {uv.bottomLeft(), uv.bottomRight(), uv.topLeft(), uv.topRight()};
    for (int i = 0; i < 4; ++i) {
        const QPointF world = state.nodeToWorld.map(positions[i]);
        quad->corners[i] = Vertex{float(world.x()), float(world.y()), float(coordinates[i].x()),
                                  float(coordinates[i].y()), colour};
    }
}

} // namespace engine
