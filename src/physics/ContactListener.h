#pragma once

#include "physics/ContactEvent.h"

#include <box2d/box2d.h>

#include <QList>

class Box2DFixture;

// Collects Box2D's contact callbacks during a step; only pre-solve is
// delivered at once, since it must act inside the step.
class ContactListener : public b2ContactListener
{
public:
    void BeginContact(b2Contact *contact) override;
    void EndContact(b2Contact *contact) override;
    void PreSolve(b2Contact *contact, const b2Manifold *oldManifold) override;
    void PostSolve(b2Contact *contact, const b2ContactImpulse *impulse) override;

    QList<ContactEvent> takeEvents();
    void removeEventsOf(const Box2DFixture *fixture);

    static Box2DFixture *fixtureItem(b2Fixture *fixture);

private:
    void append(int type, b2Contact *contact, const QPointF &normal = QPointF());

    QList<ContactEvent> m_contactEvents;
};
