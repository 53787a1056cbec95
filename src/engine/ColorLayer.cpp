/*
 * Draws an untextured quad in one colour, splitting the given colour into the node's tint and
 * opacity and joining them again at draw time. The corners are transformed here, so the quad is
 * already in world space.
 */
#include "ColorLayer.h"

#include "Renderer.h"

namespace engine {

ColorLayerPtr ColorLayer::create(Color4B color, const QSizeF &size)
{
    return std::make_shared<ColorLayer>(color, size);
}

ColorLayer::ColorLayer(Color4B color, const QSizeF &size)
{
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(size);
}

void ColorLayer::draw(Renderer &renderer, const DrawState &state)
{
    const QSizeF size = contentSize();
    const Color3B tint = color();
    // The default blend expects premultiplied colour. The product is computed as int, so it cannot
    // overflow: 200 at opacity 128 gives 25600 / 255 = 100.
    const auto premultiply = [&state](uint8_t channel) { return uint8_t(channel * state.opacity / 255); };
    const Color4B vertexColor{premultiply(tint.r), premultiply(tint.g), premultiply(tint.b), state.opacity};
    const QPointF corners[4] = {{0, 0}, {size.width(), 0}, {0, size.height()}, {size.width(), size.height()}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const QPointF world = state.nodeToWorld.map(corners[i]);
        quad.corners[i] = Vertex{float(world.x()), float(world.y()), 0, 0, vertexColor};
    }
    renderer.drawQuad(nullptr, m_blend, quad);
}

} // namespace engine
