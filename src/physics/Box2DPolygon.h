#pragma once

#include "physics/Box2DFixture.h"

#include <QVariantList>

// A convex polygon through 3 to 8 points given relative to the item.
class Box2DPolygon : public Box2DFixture
{
    Q_OBJECT
    Q_PROPERTY(QVariantList vertices READ vertices WRITE setVertices NOTIFY verticesChanged)

public:
    explicit Box2DPolygon(QQuickItem *parent = nullptr);

    QVariantList vertices() const { return m_vertices; }
    void setVertices(const QVariantList &vertices);

Q_SIGNALS:
    void verticesChanged();

protected:
    b2Shape *createShape() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Fills the polygon from the vertex list; false, with a warning, when the
    // list cannot make one.
    bool fill(b2PolygonShape *shape) const;
    void reshape();

    QVariantList m_vertices;
};
