#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "PictureAtlas.h"
#include "Quad.h"

#include <QImage>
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
// the node's opacity. Square corners are plain coloured quads; rounded ones are rasterised once,
// anti-aliased, into the shared picture atlas, and again only when the look or the size changes.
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

    // The rasterised picture of rounded corners (empty for square ones); works without a GL context.
    QImage picture();
    int rasterCount() const { return m_rasterCount; }

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void markDirty();
    qreal drawnRadius() const;
    Color4B colorAt(qreal position) const;
    void drawQuads(Renderer &renderer, const DrawState &state);
    void drawPicture(Renderer &renderer, const DrawState &state);
    void raster();

    Color4B m_fill{255, 255, 255, 255};
    std::vector<GradientStop> m_gradient;
    Orientation m_orientation = Orientation::Vertical;
    qreal m_borderWidth = 0;
    Color4B m_borderColor{0, 0, 0, 255};
    qreal m_radius = 0;
    qreal m_renderScale = 1;
    QImage m_picture;
    PictureAtlas::SlotPtr m_slot;
    TexturePtr m_ownTexture; // a picture too large for the atlas
    bool m_dirty = true;
    int m_rasterCount = 0;
};

} // namespace engine
