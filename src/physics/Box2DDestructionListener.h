#pragma once

#include <box2d/box2d.h>

#include <QObject>

class Box2DFixture;

// Hears Box2D destroy fixtures and joints implicitly, when their body goes.
class Box2DDestructionListener : public QObject, public b2DestructionListener
{
    Q_OBJECT

public:
    void SayGoodbye(b2Joint *joint) override;
    void SayGoodbye(b2Fixture *fixture) override;

Q_SIGNALS:
    void fixtureDestroyed(Box2DFixture *fixture);
};
