#pragma once

#include "EngineNodeItem.h"

#include "engine/PolygonNode.h"

#include <QColor>
#include <QUrl>
#include <QVariantList>

// A polygon through `vertices` (item coordinates), filled or as an outline, plain or textured (the picture
// tiles at its own size). Vertices may be Qt.point values or plain {x, y} objects. `color` tints it; its
// alpha is left out, the item's opacity (with its ancestors') fades it.
class PolygonItem : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl texture READ texture WRITE setTexture NOTIFY textureChanged)
    Q_PROPERTY(QVariantList vertices READ vertices WRITE setVertices NOTIFY verticesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(bool close READ close WRITE setClose NOTIFY closeChanged)

public:
    explicit PolygonItem(QQuickItem *parent = nullptr);

    QUrl texture() const { return m_texture; }
    void setTexture(const QUrl &texture);
    QVariantList vertices() const { return m_vertices; }
    void setVertices(const QVariantList &vertices);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    bool close() const { return m_close; }
    void setClose(bool close);

    // The polygon node, once set up.
    engine::PolygonNodePtr polygonNode() const { return m_polygon; }

Q_SIGNALS:
    void textureChanged();
    void verticesChanged();
    void colorChanged();
    void fillChanged();
    void closeChanged();

protected Q_SLOTS:
    void setup() override;

private Q_SLOTS:
    void itemOpacityChanged();
    void updateVertices();

private:
    void updateOpacity();
    std::vector<QPointF> enginePoints() const;
    engine::TexturePtr loadTexture() const;

    QUrl m_texture;
    QVariantList m_vertices;
    QColor m_color{255, 255, 255, 255};
    bool m_fill = false;
    bool m_close = true;
    double m_opacity = 1;
    engine::PolygonNodePtr m_polygon;
};
