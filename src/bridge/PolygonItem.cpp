/*
 * Turns the item's properties into one polygon node below the item's own engine node. A setter
 * stores its value, pushes the whole state through updateVertices() and then signals; until the
 * node has a parent, that push does nothing and the value just waits. setup() ends in
 * updateOpacity(), which picks up whatever was stored by then and makes the polygon if there is
 * none yet.
 */
#include "PolygonItem.h"

#include "AbstractEngineNodeManager.h"
#include "EngineWrapper.h"
#include "engine/Director.h"

#include <QJSValue>
#include <QQmlContext>
#include <QPointF>
#include <QtDebug>
#include <cmath>

namespace {

// Qt.point values arrive as QPointF; plain {x, y} objects as maps or script values.
bool toPoint(const QVariant &value, QPointF *point)
{
    if (value.canConvert<QJSValue>() && value.value<QJSValue>().isObject()) {
        // A script object without x or y gives NaN here, which the finiteness check at the end
        // turns down.
        const QJSValue object = value.value<QJSValue>();
        *point = QPointF(object.property(QStringLiteral("x")).toNumber(), object.property(QStringLiteral("y")).toNumber());
    } else if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // A missing key would read as 0 and pass the finiteness check, so it has to be caught
        // here.
        if (!map.contains(QStringLiteral("x")) || !map.contains(QStringLiteral("y")))
            return false;
        *point = QPointF(map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble());
    } else if (value.canConvert<QPointF>()) {
        *point = value.toPointF();
    } else {
        return false;
    }
    return std::isfinite(point->x()) && std::isfinite(point->y());
}

uint8_t channel(double value)
{
    // Clamped first, as a value outside 0 to 1 would wrap around in the byte; 0.5 gives 127.5 and
    // rounds to 128.
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

PolygonItem::PolygonItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
}

void PolygonItem::setTexture(const QUrl &texture)
{
    if (m_texture == texture)
        return;
    m_texture = texture;
    updateVertices();
    Q_EMIT textureChanged();
}

void PolygonItem::setVertices(const QVariantList &vertices)
{
    if (m_vertices == vertices)
        return;
    m_vertices = vertices;
    updateVertices();
    Q_EMIT verticesChanged();
}

void PolygonItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    updateVertices();
    Q_EMIT colorChanged();
}

void PolygonItem::setFill(bool fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    updateVertices();
    Q_EMIT fillChanged();
}

void PolygonItem::setClose(bool close)
{
    if (m_close == close)
        return;
    m_close = close;
    updateVertices();
    Q_EMIT closeChanged();
}

void PolygonItem::setup()
{
    createBaseNodeAndAddToParent();
    if (!getEngineNode() || !getEngineNode()->parent()) {
        qWarning("PolygonItem: The node of this item was not available. The function createBaseNodeAndAddToParent() "
                 "may not be called before.");
        return;
    }
    connectOpacityChangedSignals();
    updateOpacity();
}

void PolygonItem::itemOpacityChanged()
{
    updateOpacity();
}

// The effective opacity: a polygon inside a faded parent fades with it, as every other item does.
void PolygonItem::updateOpacity()
{
    m_opacity = AbstractEngineNodeManager::effectiveOpacity(this);
    updateVertices();
}

std::vector<QPointF> PolygonItem::enginePoints() const
{
    std::vector<QPointF> points;
    points.reserve(size_t(m_vertices.size()));
    for (const QVariant &vertex : m_vertices) {
        QPointF point;
        if (!toPoint(vertex, &point)) {
            qWarning() << "PolygonItem: WARNING: a vertex is no point and is left out:" << vertex;
            continue;
        }
        // The sign of y changes between item and engine coordinates: (10, 20) becomes (10, -20).
        points.push_back(QPointF(point.x(), -point.y()));
    }
    return points;
}

engine::TexturePtr PolygonItem::loadTexture() const
{
    if (m_texture.isEmpty())
        return {};
    // A relative address is resolved against the QML context the item was created in; without a
    // context it is passed on as it stands.
    const QQmlContext *context = m_texture.isRelative() ? qmlContext(this) : nullptr;
    const QUrl url = context ? context->resolvedUrl(m_texture) : m_texture;
    return engine::Director::instance().textureCache().addImage(EngineWrapper::getPlatformUrlString(url));
}

void PolygonItem::updateVertices()
{
    const engine::NodePtr node = getEngineNode();
    if (!node || !node->parent())
        return;
    const engine::Color4B color{channel(m_color.redF()), channel(m_color.greenF()), channel(m_color.blueF()),
                                channel(m_opacity)};
    // Once made, the polygon node is kept and updated in place, so pointers handed out by
    // polygonNode() stay current.
    if (m_polygon) {
        m_polygon->setFillColor(color);
        m_polygon->setFilled(m_fill);
        m_polygon->setClosed(m_close);
        m_polygon->setTexture(loadTexture());
        m_polygon->setPoints(enginePoints());
    } else {
        m_polygon = engine::PolygonNode::create(enginePoints(), loadTexture(), color, m_fill, m_close);
        node->addChild(m_polygon);
    }
    // Hides the item's whole node, not just the polygon, so child nodes go with it. It comes back
    // only if the item itself is visible: fading in must not show an item that was hidden on
    // purpose.
    if (m_opacity <= 0.01) {
        if (node->isVisible())
            node->setVisible(false);
    } else if (isVisible() && !node->isVisible()) {
        node->setVisible(true);
    }
}
