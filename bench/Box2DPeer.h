#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

// The same bodies as a physics world of a document, stepped by Box2D alone: no items, no signals, no
// contact delivery.
class Box2DPeer
{
public:
    // Copies every body and fixture of `source` as it stands, with the world's settings.
    Box2DPeer(const b2World &source, float timeStep, int velocityIterations, int positionIterations);

    void step();
    const b2World &world() const { return *m_world; }
    int bodyCount() const { return m_world->GetBodyCount(); }
    int awakeBodyCount() const;
    // Bodies whose pose differs from the same body's in `original`, the world this one was copied from:
    // none when both sides solved the same problem step for step.
    int bodiesApartFrom(const b2World &original) const;

private:
    static void copyBody(const b2Body &source, b2World &into);
    template<typename Element>
    static std::vector<const Element *> fromTail(const Element *head);

    std::unique_ptr<b2World> m_world;
    float m_timeStep;
    int m_velocityIterations;
    int m_positionIterations;
};

// Bodies of `world` that Box2D still simulates (neither asleep nor static).
int awakeDynamicBodies(const b2World &world);
