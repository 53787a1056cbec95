#include "physics/Box2DDestructionListener.h"

#include "physics/ContactListener.h"

void Box2DDestructionListener::SayGoodbye(b2Joint *)
{
}

void Box2DDestructionListener::SayGoodbye(b2Fixture *fixture)
{
    if (Box2DFixture *item = ContactListener::fixtureItem(fixture))
        Q_EMIT fixtureDestroyed(item);
}
