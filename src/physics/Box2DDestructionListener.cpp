/*
 * Passes on what Box2D destroys by itself: a joint's object is unlinked and told through
 * nullifyJoint, a fixture's item is announced by signal.
 */
#include "physics/Box2DDestructionListener.h"

#include "physics/Box2DJoint.h"
#include "physics/ContactListener.h"

void Box2DDestructionListener::SayGoodbye(b2Joint *joint)
{
    if (auto *item = reinterpret_cast<Box2DJoint *>(joint->GetUserData().pointer)) {
        joint->GetUserData().pointer = 0;
        item->nullifyJoint();
    }
}

void Box2DDestructionListener::SayGoodbye(b2Fixture *fixture)
{
    if (Box2DFixture *item = ContactListener::fixtureItem(fixture))
        Q_EMIT fixtureDestroyed(item);
}
