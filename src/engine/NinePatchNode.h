#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "Quad.h"
#include "Texture.h"

#include <QMarginsF>
#include <QRectF>
#include <vector>

namespace engine {

class NinePatchNode;
using NinePatchNodePtr = std::shared_ptr<NinePatchNode>;

// A picture drawn over the node's content size in nine parts: the corners keep their size, the edges
// stretch along one axis and the middle along both. The edges and the middle can also repeat their
// part of the picture at its own size (the last copy cut) or round it to a whole number of copies
// squeezed to fit. The picture may be a rectangle of a larger texture (an atlas page).
class NinePatchNode : public Node
{
public:
    enum class TileMode { Stretch, Repeat, Round };

    static NinePatchNodePtr create();

    const TexturePtr &texture() const { return m_texture; }
    // `sourceRect` in texture pixels; an empty one takes the whole texture.
    void setTexture(const TexturePtr &texture, const QRectF &sourceRect = QRectF());
    // The parts of the picture, in its pixels, that keep their size at each edge.
    QMarginsF borders() const { return m_borders; }
    void setBorders(const QMarginsF &borders);
    void setTileModes(TileMode horizontal, TileMode vertical);
    void setMirrored(bool horizontally, bool vertically);

    BlendFunc blendFunc() const { return m_blend; }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }

    void setContentSize(const QSizeF &size) override;

    // One piece of the layout along an axis: where it lies in the node (from the left or top edge) and
    // which span of the picture it shows.
    struct Span
    {
        qreal start, end;
        qreal sourceStart, sourceEnd;
    };
    // The pieces along one axis of `length` for a picture `sourceLength` long.
    static std::vector<Span> layOut(qreal length, qreal sourceLength, qreal borderStart, qreal borderEnd,
                                    TileMode mode);
    // The quads to draw, in the node's own space (y up); rebuilt after a change.
    const std::vector<Quad> &localQuads();

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void rebuild();

    TexturePtr m_texture;
    QRectF m_sourceRect;
    QMarginsF m_borders;
    TileMode m_horizontalMode = TileMode::Stretch;
    TileMode m_verticalMode = TileMode::Stretch;
    bool m_mirrorHorizontally = false;
    bool m_mirrorVertically = false;
    BlendFunc m_blend = BlendFunc::premultiplied();
    std::vector<Quad> m_quads;
    std::vector<Quad> m_drawn;
    bool m_dirty = true;
};

} // namespace engine
