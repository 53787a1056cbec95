#include "RectangleNode.h"

#include "Director.h"
#include "Renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

QColor toQColor(Color4B color)
{
    return QColor(color.r, color.g, color.b, color.a);
}

Color4B premultiplied(Color4B color, uint8_t opacity)
{
    const int alpha = color.a * opacity / 255;
    return {uint8_t(color.r * alpha / 255), uint8_t(color.g * alpha / 255), uint8_t(color.b * alpha / 255),
            uint8_t(alpha)};
}

Color4B mix(Color4B a, Color4B b, qreal t)
{
    const auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Corners of an axis-aligned rectangle given in item coordinates (y down) of a box `height` tall,
// in the node's y-up space, with one colour per corner.
Quad quadFor(const QTransform &toWorld, const QRectF &rect, qreal height, Color4B topLeft, Color4B topRight,
             Color4B bottomLeft, Color4B bottomRight)
{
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

void RectangleNode::markDirty()
{
    m_dirty = true;
}

void RectangleNode::setFillColor(Color4B color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    setColor({color.r, color.g, color.b});
    markDirty();
}

void RectangleNode::setGradient(std::vector<GradientStop> stops, Orientation orientation)
{
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop &a, const GradientStop &b) { return a.position < b.position; });
    m_gradient = std::move(stops);
    m_orientation = orientation;
    markDirty();
}

void RectangleNode::setBorder(qreal width, Color4B color)
{
    width = std::max<qreal>(0, width);
    if (width == m_borderWidth && color == m_borderColor)
        return;
    m_borderWidth = width;
    m_borderColor = color;
    markDirty();
}

void RectangleNode::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    markDirty();
}

void RectangleNode::setRenderScale(qreal scale)
{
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
    return std::clamp<qreal>(m_radius, 0, std::min(size.width(), size.height()) / 2);
}

Color4B RectangleNode::colorAt(qreal position) const
{
    if (m_gradient.empty())
        return m_fill;
    if (position <= m_gradient.front().position)
        return m_gradient.front().color;
    for (size_t i = 1; i < m_gradient.size(); ++i) {
        const GradientStop &before = m_gradient[i - 1];
        const GradientStop &after = m_gradient[i];
        if (position <= after.position) {
            const qreal span = after.position - before.position;
            return span > 0 ? mix(before.color, after.color, (position - before.position) / span) : after.color;
        }
    }
    return m_gradient.back().color;
}

void RectangleNode::draw(Renderer &renderer, const DrawState &state)
{
    if (contentSize().isEmpty())
        return;
    if (drawnRadius() > 0)
        drawPicture(renderer, state);
    else
        drawQuads(renderer, state);
}

void RectangleNode::drawQuads(Renderer &renderer, const DrawState &state)
{
    const QSizeF size = contentSize();
    const qreal h = size.height();
    const qreal border = std::min(m_borderWidth, std::min(size.width(), size.height()) / 2);
    const QRectF inner = QRectF(QPointF(), size).adjusted(border, border, -border, -border);
    const uint8_t opacity = state.opacity;
    const BlendFunc blend = BlendFunc::premultiplied();
    std::vector<Quad> quads;

    if (!inner.isEmpty()) {
        // One band per pair of neighbouring stops, so every stop sits exactly where it is placed.
        std::vector<qreal> cuts{0};
        for (const GradientStop &stop : m_gradient)
            if (stop.position > 0 && stop.position < 1)
                cuts.push_back(stop.position);
        cuts.push_back(1);
        const bool vertical = m_orientation == Orientation::Vertical;
        for (size_t i = 1; i < cuts.size(); ++i) {
            const Color4B from = premultiplied(colorAt(cuts[i - 1]), opacity);
            const Color4B to = premultiplied(colorAt(cuts[i]), opacity);
            if (from.a == 0 && to.a == 0)
                continue;
            QRectF band = inner;
            if (vertical) {
                band.setTop(inner.top() + inner.height() * cuts[i - 1]);
                band.setBottom(inner.top() + inner.height() * cuts[i]);
                quads.push_back(quadFor(state.nodeToWorld, band, h, from, from, to, to));
            } else {
                band.setLeft(inner.left() + inner.width() * cuts[i - 1]);
                band.setRight(inner.left() + inner.width() * cuts[i]);
                quads.push_back(quadFor(state.nodeToWorld, band, h, from, to, from, to));
            }
        }
    }
    if (border > 0 && m_borderColor.a > 0) {
        const Color4B c = premultiplied(m_borderColor, opacity);
        const qreal w = size.width();
        const QRectF edges[4] = {{0, 0, w, border},
                                 {0, h - border, w, border},
                                 {0, border, border, h - 2 * border},
                                 {w - border, border, border, h - 2 * border}};
        for (const QRectF &edge : edges)
            if (!edge.isEmpty())
                quads.push_back(quadFor(state.nodeToWorld, edge, h, c, c, c, c));
    }
    if (!quads.empty())
        renderer.drawQuads(nullptr, blend, quads.data(), int(quads.size()));
}

void RectangleNode::raster()
{
    m_dirty = false;
    ++m_rasterCount;
    const QSizeF size = contentSize();
    const QSize pixels(std::max(1, int(std::ceil(size.width() * m_renderScale))),
                       std::max(1, int(std::ceil(size.height() * m_renderScale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(m_renderScale, m_renderScale);
        painter.setPen(Qt::NoPen);
        const QRectF outer(QPointF(), size);
        const qreal radius = drawnRadius();
        const qreal border = std::min(m_borderWidth, std::min(size.width(), size.height()) / 2);
        if (border > 0) {
            painter.setBrush(toQColor(m_borderColor));
            painter.drawRoundedRect(outer, radius, radius);
        }
        const QRectF inner = outer.adjusted(border, border, -border, -border);
        if (!inner.isEmpty()) {
            QBrush fill(toQColor(m_fill));
            if (!m_gradient.empty()) {
                QLinearGradient gradient(inner.topLeft(), m_orientation == Orientation::Vertical ? inner.bottomLeft()
                                                                                                 : inner.topRight());
                for (const GradientStop &stop : m_gradient)
                    gradient.setColorAt(std::clamp<qreal>(stop.position, 0, 1), toQColor(stop.color));
                fill = QBrush(gradient);
            }
            // The fill replaces the border below it, so a translucent fill does not show the border through.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setBrush(fill);
            const qreal innerRadius = std::max<qreal>(0, radius - border);
            painter.drawRoundedRect(inner, innerRadius, innerRadius);
        }
    }
    m_picture = image;
    m_slot = Director::instance().pictureAtlas().insert(image);
    if (m_slot)
        m_ownTexture.reset();
    else if (m_ownTexture)
        m_ownTexture->setImage(image);
    else
        m_ownTexture = Texture::fromImage(image);
}

QImage RectangleNode::picture()
{
    if (drawnRadius() <= 0)
        return QImage();
    if (m_dirty)
        raster();
    return m_picture;
}

void RectangleNode::drawPicture(Renderer &renderer, const DrawState &state)
{
    if (m_dirty)
        raster();
    Texture *texture = m_slot ? m_slot->texture() : m_ownTexture.get();
    const QRectF uv = m_slot ? m_slot->textureRect() : QRectF(0, 0, 1, 1);
    const QSizeF size = contentSize();
    const uint8_t o = state.opacity;
    const Color4B tint{o, o, o, o};
    const QPointF points[4] = {{0, 0}, {size.width(), 0}, {0, size.height()}, {size.width(), size.height()}};
    const QPointF coords[4] = {uv.bottomLeft(), uv.bottomRight(), uv.topLeft(), uv.topRight()};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const QPointF world = state.nodeToWorld.map(points[i]);
        quad.corners[size_t(i)] =
            Vertex{float(world.x()), float(world.y()), float(coords[i].x()), float(coords[i].y()), tint};
    }
    renderer.drawQuad(texture, BlendFunc::premultiplied(), quad);
}

} // namespace engine
