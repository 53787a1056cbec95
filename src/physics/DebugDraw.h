#pragma once

#include <box2d/box2d.h>

class Box2DWorld;
class QPainter;

// Paints one debug-drawing pass of a Box2D world with a painter: world
// meters become item pixels (32 per meter, y down). It is installed on the
// world only while the pass runs.
class DebugDraw : public b2Draw
{
public:
    DebugDraw(QPainter *painter, Box2DWorld *world);

    void draw();

    void DrawPolygon(const b2Vec2 *vertices, int32 vertexCount, const b2Color &color) override;
    void DrawSolidPolygon(const b2Vec2 *vertices, int32 vertexCount, const b2Color &color) override;
    void DrawCircle(const b2Vec2 &center, float radius, const b2Color &color) override;
    void DrawSolidCircle(const b2Vec2 &center, float radius, const b2Vec2 &axis, const b2Color &color) override;
    void DrawSegment(const b2Vec2 &p1, const b2Vec2 &p2, const b2Color &color) override;
    void DrawTransform(const b2Transform &xf) override;
    void DrawPoint(const b2Vec2 &p, float size, const b2Color &color) override;

private:
    QPainter *m_painter;
    b2World *m_world;
};
