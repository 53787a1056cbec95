#pragma once

#include "physics/Box2DFixture.h"

// A rectangle covering the item's own x, y, width and height.
class Box2DBox : public Box2DFixture
{
    Q_OBJECT

public:
    explicit Box2DBox(QQuickItem *parent = nullptr);

protected:
    b2Shape *createShape() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void corners(b2Vec2 *vertices) const;
};
