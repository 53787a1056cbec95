#pragma once

#include "BlendFunc.h"
#include "Layer.h"
#include "Quad.h"

namespace engine {

class ColorLayer;
using ColorLayerPtr = std::shared_ptr<ColorLayer>;

// A plain coloured rectangle of its content size. `color.a` becomes the node's opacity.
class ColorLayer : public Layer
{
public:
    static ColorLayerPtr create(Color4B color, const QSizeF &size);
    ColorLayer(Color4B color, const QSizeF &size);

    BlendFunc blendFunc() const { return m_blend; }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    BlendFunc m_blend = BlendFunc::premultiplied();
};

} // namespace engine
