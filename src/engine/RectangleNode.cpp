/*
 * Turns a rectangle's fill, gradient, border and radius into coloured quads and hands them to the
 * renderer. The setters only store values and mark what went stale; the geometry is computed in
 * draw(), and only when the node's stamp is 0. From there buildQuads() takes one of two paths:
 * plain quads for square corners, or quads textured with masks from the atlas when the drawn
 * radius is above zero. Both paths append to m_drawn, which later draws replay, and both split the
 * fill into bands at the gradient stops. Boxes are worked out with y down and flipped to the
 * node's y-up space when corners are mapped.
 */
#include "RectangleNode.h"

#include "Director.h"
#include "Renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

QColor toQColor(Color4B color)
{
    return QColor(color.r, color.g, color.b, color.a);
}

// Opacity scales alpha first, then the reduced alpha scales the channels, so no channel can exceed
// it. Integer division rounds down: {200, 100, 0, 128} at opacity 128 gives alpha 64 and {50, 25,
// 0, 64}.
Color4B premultiplied(Color4B color, uint8_t opacity)
{
    const int alpha = color.a * opacity / 255;
    return {uint8_t(color.r * alpha / 255), uint8_t(color.g * alpha / 255), uint8_t(color.b * alpha / 255),
            uint8_t(alpha)};
}

Color4B mix(Color4B a, Color4B b, qreal t)
{
    // y - x is computed as int, so a falling channel works too: 200 to 100 at t 0.25 gives 175.
    const auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Corners of an axis-aligned rectangle given in item coordinates (y down) of a box `height` tall,
// in the node's y-up space, with one colour per corner.
Quad quadFor(const QTransform &toWorld, const QRectF &rect, qreal height, Color4B topLeft, Color4B topRight,
             Color4B bottomLeft, Color4B bottomRight)
{
    // Corner order is bottom-left, bottom-right, top-left, top-right, which the renderer's index
    // pattern relies on. The flip swaps the edges: in a box 100 tall, a rect from y 10 to 30 spans
    // 70 to 90 in node space.
    const QPointF points[4] = {{rect.left(), height - rect.bottom()},
                               {rect.right(), height - rect.bottom()},
                               {rect.left(), height - rect.top()},
                               {rect.right(), height - rect.top()}};
    const Color4B colors[4] = {bottomLeft, bottomRight, topLeft, topRight};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const QPointF world = toWorld.map(points[i]);
        quad.corners[size_t(i)] = Vertex{float(world.x()), float(world.y()), 0, 0, colors[i]};
    }
    return quad;
}

} // namespace

RectangleNodePtr RectangleNode::create(const QSizeF &size)
{
    return std::make_shared<RectangleNode>(size);
}

RectangleNode::RectangleNode(const QSizeF &size)
{
    Node::setContentSize(size);
    setColor({m_fill.r, m_fill.g, m_fill.b});
}

// Colours only tint the masks; a new shape needs masks of its own.
void RectangleNode::markDirty()
{
    m_masksDirty = true;
    // The kept quads still refer to the old masks, so they have to be rebuilt along with them.
    invalidateDrawing();
}

void RectangleNode::markDrawingChanged()
{
    invalidateDrawing();
}

void RectangleNode::setFillColor(Color4B color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    setColor({color.r, color.g, color.b});
}

void RectangleNode::setGradient(std::vector<GradientStop> stops, Orientation orientation)
{
    // colorAt() walks the stops in ascending order and depends on this sort. Being stable, it
    // leaves stops at the same position in the order given.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop &a, const GradientStop &b) { return a.position < b.position; });
    m_gradient = std::move(stops);
    m_orientation = orientation;
    markDrawingChanged();
}

void RectangleNode::setBorder(qreal width, Color4B color)
{
    // A negative width counts as no border. The width is part of the mask shape, while the colour
    // is only a tint, so a change of colour alone keeps the masks.
    width = std::max<qreal>(0, width);
    if (width != m_borderWidth)
        markDirty();
    else if (color != m_borderColor)
        markDrawingChanged();
    m_borderWidth = width;
    m_borderColor = color;
}

void RectangleNode::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    // Stored unclamped: a radius cut down by a small box comes back in full when the box grows.
    m_radius = radius;
    markDirty();
}

void RectangleNode::setRenderScale(qreal scale)
{
    // A scale of zero or less is ignored and the previous one stays in force.
    if (scale <= 0 || scale == m_renderScale)
        return;
    m_renderScale = scale;
    markDirty();
}

void RectangleNode::setContentSize(const QSizeF &size)
{
    if (size == contentSize())
        return;
    Node::setContentSize(size);
    markDirty();
}

qreal RectangleNode::drawnRadius() const
{
    const QSizeF size = contentSize();
    // A radius of 30 on a 100 x 40 box is drawn as 20, which makes the short ends half circles.
    return std::clamp<qreal>(m_radius, 0, std::min(size.width(), size.height()) / 2);
}

Color4B RectangleNode::colorAt(qreal position) const
{
    if (m_gradient.empty())
        return m_fill;
    // Positions before the first stop take its colour, and those past the last stop fall through
    // to the final return.
    if (position <= m_gradient.front().position)
        return m_gradient.front().color;
    for (size_t i = 1; i < m_gradient.size(); ++i) {
        const GradientStop &before = m_gradient[i - 1];
        const GradientStop &after = m_gradient[i];
        // The first stop at or after the position ends the search. Between stops at 0.2 and 0.6,
        // position 0.3 gives t = 0.1 / 0.4 = 0.25.
        if (position <= after.position) {
            const qreal span = after.position - before.position;
            return span > 0 ? mix(before.color, after.color, (position - before.position) / span) : after.color;
        }
    }
    return m_gradient.back().color;
}

// The node's stamp is reset whenever its transform, opacity or anything it draws from changes; while
// it holds, the quads of the last draw are still right.
void RectangleNode::draw(Renderer &renderer, const DrawState &state)
{
    if (contentSize().isEmpty())
        return;
    if (drawStamp() == 0) {
        m_drawn.clear();
        buildQuads(state);
        // A zero stamp never matches in the renderer, so each rebuilt quad is written at least
        // once.
        m_stamps.assign(m_drawn.size(), 0);
    }
    for (size_t i = 0; i < m_drawn.size(); ++i) {
        const DrawnQuad &drawn = m_drawn[i];
        // Null means the renderer still holds this quad at this place in the frame. Otherwise it
        // has taken a slot that must be filled, and has put a new stamp into the variable passed
        // by reference.
        if (Quad *quad = renderer.retainQuad(drawn.texture, BlendFunc::premultiplied(),
                                             i == 0 ? drawStamp() : m_stamps[i]))
            *quad = drawn.quad;
    }
}

void RectangleNode::buildQuads(const DrawState &state)
{
    if (drawnRadius() > 0)
        buildMasked(state);
    else
        buildSquare(state);
}

void RectangleNode::buildSquare(const DrawState &state)
{
    const QSizeF size = contentSize();
    const qreal h = size.height();
    // Limiting the border to half the shorter side keeps opposite edges from overlapping. A border
    // of 30 on 100 x 40 becomes 20, and the inside is then empty.
    const qreal border = std::min(m_borderWidth, std::min(size.width(), size.height()) / 2);
    const QRectF inner = QRectF(QPointF(), size).adjusted(border, border, -border, -border);
    const uint8_t opacity = state.opacity;

    if (!inner.isEmpty()) {
        // One band per pair of neighbouring stops, so every stop sits exactly where it is placed.
        QVarLengthArray<qreal, 8> cuts{0};
        // Stops at 0 or 1 need no cut because the ends are cuts already; those outside still count
        // through colorAt(). A single stop at 0.25 gives the cuts 0, 0.25, 1 and so two bands.
        for (const GradientStop &stop : m_gradient)
            if (stop.position > 0 && stop.position < 1)
                cuts.push_back(stop.position);
        cuts.push_back(1);
        const bool vertical = m_orientation == Orientation::Vertical;
        for (int i = 1; i < cuts.size(); ++i) {
            const Color4B from = premultiplied(colorAt(cuts[i - 1]), opacity);
            const Color4B to = premultiplied(colorAt(cuts[i]), opacity);
            // A band is dropped only when both ends are clear; with one visible end it is a fade
            // and must be drawn.
            if (from.a == 0 && to.a == 0)
                continue;
            QRectF band = inner;
            if (vertical) {
                band.setTop(inner.top() + inner.height() * cuts[i - 1]);
                band.setBottom(inner.top() + inner.height() * cuts[i]);
                m_drawn.push_back({nullptr, quadFor(state.nodeToWorld, band, h, from, from, to, to)});
            } else {
                band.setLeft(inner.left() + inner.width() * cuts[i - 1]);
                band.setRight(inner.left() + inner.width() * cuts[i]);
                m_drawn.push_back({nullptr, quadFor(state.nodeToWorld, band, h, from, to, from, to)});
            }
        }
    }
    if (border > 0 && m_borderColor.a > 0) {
        const Color4B c = premultiplied(m_borderColor, opacity);
        const qreal w = size.width();
        // The top and bottom strips own the corners and the side strips fit between them, so a
        // translucent border isn't blended twice there. When the border takes up the whole height,
        // the sides have no height and are skipped.
        const QRectF edges[4] = {{0, 0, w, border},
                                 {0, h - border, w, border},
                                 {0, border, border, h - 2 * border},
                                 {w - border, border, border, h - 2 * border}};
        for (const QRectF &edge : edges)
            if (!edge.isEmpty())
                m_drawn.push_back({nullptr, quadFor(state.nodeToWorld, edge, h, c, c, c, c)});
    }
}

namespace {

// Draws a white shape whose alpha is the coverage, so vertex colours can tint it. The fill is the
// inner shape alone; the ring is the outer shape with the inner one erased. Both pictures have the
// size of the whole box, which lets the two use the same texture mapping.
QImage roundedMask(const QSize &pixels, qreal radius, qreal border, bool ring)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the area outside the shape has to be clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRectF outer(0, 0, pixels.width(), pixels.height());
    const QRectF inner = outer.adjusted(border, border, -border, -border);
    // Subtracting the border keeps both curves concentric: radius 12 with border 4 leaves 8. A
    // border wider than the radius gives square inner corners.
    const qreal innerRadius = std::max<qreal>(0, radius - border);
    if (ring) {
        painter.drawRoundedRect(outer, radius, radius);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    }
    // With no inside left, the ring stays solid and the fill mask stays fully clear.
    if (!inner.isEmpty())
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    return image;
}

} // namespace

void RectangleNode::ensureMasks()
{
    if (!m_masksDirty)
        return;
    // Cleared before the atlas is asked, so a shape that gets no mask isn't tried again until
    // markDirty() is called.
    m_masksDirty = false;
    const QSizeF size = contentSize();
    // Rounded up so that the picture never has fewer pixels than the box needs: 10.2 points at
    // scale 1.5 give 16 pixels.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * m_renderScale))),
                       std::max(1, int(std::ceil(size.height() * m_renderScale))));
    const qreal radius = drawnRadius() * m_renderScale;
    const qreal border = std::min(m_borderWidth, std::min(size.width(), size.height()) / 2) * m_renderScale;
    // The key names every value roundedMask() draws from, in pixels, so nodes of different point
    // sizes can still match. The prefix keeps fill and ring apart.
    const QString shape = QStringLiteral("%1x%2 r%3 b%4").arg(pixels.width()).arg(pixels.height()).arg(radius).arg(border);
    PictureAtlas &atlas = Director::instance().pictureAtlas();
    m_fillMask = atlas.shared(QStringLiteral("rounded fill ") + shape,
                              [&] { return roundedMask(pixels, radius, border, false); });
    m_borderMask = border > 0 ? atlas.shared(QStringLiteral("rounded ring ") + shape,
                                             [&] { return roundedMask(pixels, radius, border, true); })
                              : nullptr;
}

void RectangleNode::buildMasked(const DrawState &state)
{
    ensureMasks();
    // A shape larger than an atlas page is drawn with square corners.
    if (!m_fillMask && (!m_borderMask || m_borderWidth <= 0)) {
        buildSquare(state);
        return;
    }
    const QSizeF size = contentSize();
    const qreal w = size.width();
    const qreal h = size.height();
    const uint8_t opacity = state.opacity;
    const auto corner = [&](const PictureAtlas::Slot &mask, qreal x, qreal y, Color4B color) {
        // The fraction of the box picks the same fraction of the mask's place in the atlas. The
        // divisions by w and h rely on draw() having turned empty sizes away.
        const QRectF uv = mask.textureRect();
        const QPointF world = state.nodeToWorld.map(QPointF(x, h - y));
        return Vertex{float(world.x()), float(world.y()), float(uv.left() + uv.width() * x / w),
                      float(uv.top() + uv.height() * y / h), color};
    };
    // Bands of the whole box (x, y down) between gradient cuts, each tinted from its two edges.
    const auto bands = [&](const PictureAtlas::Slot &mask, const auto &colorAtEdge, const auto &cuts, bool vertical) {
        for (int i = 1; i < int(cuts.size()); ++i) {
            const qreal from = cuts[i - 1];
            const qreal to = cuts[i];
            const Color4B a = premultiplied(colorAtEdge(from), opacity);
            const Color4B b = premultiplied(colorAtEdge(to), opacity);
            if (a.a == 0 && b.a == 0)
                continue;
            Quad quad;
            // Here y runs down, so `to` is the lower edge and its colour goes to the two bottom
            // corners, in the same corner order as quadFor().
            if (vertical)
                quad.corners = {corner(mask, 0, to, b), corner(mask, w, to, b), corner(mask, 0, from, a),
                                corner(mask, w, from, a)};
            else
                quad.corners = {corner(mask, from, h, a), corner(mask, to, h, b), corner(mask, from, 0, a),
                                corner(mask, to, 0, b)};
            m_drawn.push_back({mask.texture(), quad});
        }
    };

    const bool vertical = m_orientation == Orientation::Vertical;
    const qreal length = vertical ? h : w;
    const qreal border = std::min(m_borderWidth, std::min(w, h) / 2);
    if (m_fillMask) {
        // Gradient positions run over the inside of the border.
        const qreal inside = std::max<qreal>(0, length - 2 * border);
        QVarLengthArray<qreal, 8> cuts{0};
        if (inside > 0) {
            for (const GradientStop &stop : m_gradient)
                if (stop.position > 0 && stop.position < 1)
                    cuts.push_back(border + inside * stop.position);
        }
        cuts.push_back(length);
        const auto fillAt = [&](qreal along) {
            // The clamp is for the outermost cuts, which lie on the box edges: in that example
            // they come out as -0.125 and 1.125. With no inside there is nothing to divide by.
            return inside > 0 ? colorAt(std::clamp<qreal>((along - border) / inside, 0, 1)) : colorAt(0);
        };
        bands(*m_fillMask, fillAt, cuts, vertical);
    }
    if (m_borderMask && m_borderColor.a > 0) {
        // One colour needs no cuts, so the ring is a single quad over the whole box, placed after
        // the fill.
        const std::array<qreal, 2> whole{0, length};
        bands(*m_borderMask, [this](qreal) { return m_borderColor; }, whole, vertical);
    }
}

} // namespace engine
