/*
 * Declares a round fixture whose size comes from its radius alone, not from the item's width and
 * height.
 */
#pragma once

#include "physics/Box2DFixture.h"

// A circle centred on the item's position.
class Box2DCircle : public Box2DFixture
{
    Q_OBJECT
    Q_PROPERTY(float radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit Box2DCircle(QQuickItem *parent = nullptr);

    float radius() const { return m_radius; }
    void setRadius(float radius);

Q_SIGNALS:
    void radiusChanged();

protected:
    b2Shape *createShape() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void applyGeometry(b2CircleShape *shape) const;
    // Updates the present shape in place, if reshapeableShape() offers one.
    void reshape();

    float m_radius = 0.0f;
};
