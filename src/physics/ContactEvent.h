#pragma once

#include <QPointF>

class Box2DFixture;

// One contact callback of a step, held until the step is over, or one pair
// found touching at its end. The world clears both fixtures of an event whose
// fixture goes before the event is delivered: plain pointers are enough, and
// queueing thousands of events per step allocates nothing.
struct ContactEvent
{
    enum Type { BeginContact = 0, EndContact = 1, PostSolve = 3, Touching = 4 };

    int type = BeginContact;
    Box2DFixture *fixtureA = nullptr;
    Box2DFixture *fixtureB = nullptr;
    QPointF normal;

    bool involves(const Box2DFixture *fixture) const { return fixtureA == fixture || fixtureB == fixture; }
    bool isCleared() const { return !fixtureA; }
    void clear() { fixtureA = fixtureB = nullptr; }
};
