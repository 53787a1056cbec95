#pragma once

#include "physics/ContactEvent.h"

#include <box2d/box2d.h>

#include <vector>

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

    // Hands the queued events over to `batch` (whatever it held is dropped);
    // the queue keeps the batch's storage for the next step.
    void takeEvents(std::vector<ContactEvent> &batch);
    // Pre-solve goes to the fixtures only while someone listens for it.
    void setPreSolveHeard(bool heard) { m_preSolveHeard = heard; }
    void removeEventsOf(const Box2DFixture *fixture);

    static Box2DFixture *fixtureItem(b2Fixture *fixture);

private:
    void append(int type, b2Contact *contact, const QPointF &normal = QPointF());

    std::vector<ContactEvent> m_contactEvents;
    bool m_preSolveHeard = true;
};
