#include "physics/ContactListener.h"

#include "physics/Box2DFixture.h"

#include <algorithm>

Box2DFixture *ContactListener::fixtureItem(b2Fixture *fixture)
{
    return reinterpret_cast<Box2DFixture *>(fixture->GetUserData().pointer);
}

void ContactListener::BeginContact(b2Contact *contact)
{
    b2WorldManifold worldManifold;
    b2Fixture *a = contact->GetFixtureA();
    b2Fixture *b = contact->GetFixtureB();
    worldManifold.Initialize(contact->GetManifold(),
                             a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                             b->GetBody()->GetTransform(), b->GetShape()->m_radius);
    append(ContactEvent::BeginContact, contact, QPointF(worldManifold.normal.x, worldManifold.normal.y));
}

void ContactListener::EndContact(b2Contact *contact)
{
    append(ContactEvent::EndContact, contact);
}

void ContactListener::PreSolve(b2Contact *contact, const b2Manifold *)
{
    if (!m_preSolveHeard)
        return;
    Box2DFixture *a = fixtureItem(contact->GetFixtureA());
    Box2DFixture *b = fixtureItem(contact->GetFixtureB());
    if (!a || !b)
        return;
    a->emitPreSolve(b);
    // The first handler may have removed either fixture or its body. Box2D
    // fixtures outlive the step, and an item that loses its fixture clears
    // the fixture's user data, so reading it again tells whether both remain.
    a = fixtureItem(contact->GetFixtureA());
    b = fixtureItem(contact->GetFixtureB());
    if (a && b)
        b->emitPreSolve(a);
}

void ContactListener::PostSolve(b2Contact *contact, const b2ContactImpulse *)
{
    append(ContactEvent::PostSolve, contact);
}

void ContactListener::takeEvents(std::vector<ContactEvent> &batch)
{
    batch.swap(m_contactEvents);
    m_contactEvents.clear();
}

void ContactListener::removeEventsOf(const Box2DFixture *fixture)
{
    m_contactEvents.erase(std::remove_if(m_contactEvents.begin(), m_contactEvents.end(),
                                         [fixture](const ContactEvent &event) { return event.involves(fixture); }),
                          m_contactEvents.end());
}

void ContactListener::append(int type, b2Contact *contact, const QPointF &normal)
{
    Box2DFixture *a = fixtureItem(contact->GetFixtureA());
    Box2DFixture *b = fixtureItem(contact->GetFixtureB());
    // A fixture whose item is gone carries no user data any more.
    if (!a || !b)
        return;
    m_contactEvents.push_back(ContactEvent{type, a, b, normal});
}
