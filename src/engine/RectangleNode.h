#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "PictureAtlas.h"
#include "Quad.h"

#include <vector>

namespace engine {

class RectangleNode;
using RectangleNodePtr = std::shared_ptr<RectangleNode>;

struct GradientStop
{
    qreal position = 0; // 0 at the top (or left) edge, 1 at the bottom (or right)
    Color4B color;      // straight, not premultiplied
};

// A filled rectangle of its content size: a colour or a gradient (vertical or horizontal), a border
// drawn inside the edges, and rounded corners. Colours carry their own alpha, which multiplies with
// the node's opacity. Square corners are plain coloured quads. Rounded ones are anti-aliased masks
// (the fill's shape and the border's ring) in the shared picture atlas, tinted by vertex colours:
// every node of one shape shares its masks, and a colour or gradient change costs no new picture.
class RectangleNode : public Node
{
public:
    enum class Orientation { Vertical, Horizontal };

    static RectangleNodePtr create(const QSizeF &size);
    explicit RectangleNode(const QSizeF &size);

    Color4B fillColor() const { return m_fill; }
    void setFillColor(Color4B color);
    // An empty list fills with the colour.
    const std::vector<GradientStop> &gradient() const { return m_gradient; }
    void setGradient(std::vector<GradientStop> stops, Orientation orientation);
    qreal borderWidth() const { return m_borderWidth; }
    Color4B borderColor() const { return m_borderColor; }
    void setBorder(qreal width, Color4B color);
    // Limited to half the shorter side when drawn.
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // Pixels per point of the rasterised picture of rounded corners.
    void setRenderScale(qreal scale);

    void setContentSize(const QSizeF &size) override;

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void markDirty();
    qreal drawnRadius() const;
    Color4B colorAt(qreal position) const;
    void markDrawingChanged();
    void buildQuads(const DrawState &state);
    void buildSquare(const DrawState &state);
    void buildMasked(const DrawState &state);
    void ensureMasks();

    // The quads of the last draw, kept so that a draw that changed nothing (or only landed at another
    // place in the frame) neither computes them again nor, at the same place, writes them.
    struct DrawnQuad
    {
        Texture *texture; // null for plain colour
        Quad quad;
    };

    Color4B m_fill{255, 255, 255, 255};
    std::vector<GradientStop> m_gradient;
    Orientation m_orientation = Orientation::Vertical;
    qreal m_borderWidth = 0;
    Color4B m_borderColor{0, 0, 0, 255};
    qreal m_radius = 0;
    qreal m_renderScale = 1;
    PictureAtlas::SlotPtr m_fillMask;
    PictureAtlas::SlotPtr m_borderMask;
    bool m_masksDirty = true;
    std::vector<DrawnQuad> m_drawn;
    std::vector<uint64_t> m_stamps; // one per drawn quad; the first quad goes by the node's own stamp
};

} // namespace engine
