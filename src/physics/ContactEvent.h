#pragma once

#include <QPointF>
#include <QPointer>

class Box2DFixture;

// One contact callback of a step, held until the step is over. The fixtures
// are guarded: a handler of an earlier event may delete them.
struct ContactEvent
{
    enum Type { BeginContact = 0, EndContact = 1, PostSolve = 3 };

    int type = BeginContact;
    QPointer<Box2DFixture> fixtureA;
    QPointer<Box2DFixture> fixtureB;
    QPointF normal;
};
