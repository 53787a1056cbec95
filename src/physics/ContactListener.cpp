#include "physics/ContactListener.h"

#include "physics/Box2DFixture.h"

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
    const QPointer<Box2DFixture> a = fixtureItem(contact->GetFixtureA());
    const QPointer<Box2DFixture> b = fixtureItem(contact->GetFixtureB());
    if (!a || !b)
        return;
    a->emitPreSolve(b);
    // The first handler may have removed either fixture.
    if (a && b && a->fixture() && b->fixture())
        b->emitPreSolve(a);
}

void ContactListener::PostSolve(b2Contact *contact, const b2ContactImpulse *)
{
    append(ContactEvent::PostSolve, contact);
}

QList<ContactEvent> ContactListener::takeEvents()
{
    return std::exchange(m_contactEvents, {});
}

void ContactListener::removeEventsOf(const Box2DFixture *fixture)
{
    for (qsizetype i = m_contactEvents.size() - 1; i >= 0; --i) {
        const ContactEvent &event = m_contactEvents.at(i);
        if (event.fixtureA == fixture || event.fixtureB == fixture)
            m_contactEvents.removeAt(i);
    }
}

void ContactListener::append(int type, b2Contact *contact, const QPointF &normal)
{
    Box2DFixture *a = fixtureItem(contact->GetFixtureA());
    Box2DFixture *b = fixtureItem(contact->GetFixtureB());
    // A fixture whose item is gone carries no user data any more.
    if (!a || !b)
        return;
    m_contactEvents.append(ContactEvent{type, a, b, normal});
}
