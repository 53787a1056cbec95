#include "Box2DPeer.h"

#include <QtGlobal>

#include <algorithm>

Box2DPeer::Box2DPeer(const b2World &source, float timeStep, int velocityIterations, int positionIterations)
    : m_world(std::make_unique<b2World>(source.GetGravity()))
    , m_timeStep(timeStep)
    , m_velocityIterations(velocityIterations)
    , m_positionIterations(positionIterations)
{
    m_world->SetAllowSleeping(source.GetAllowSleeping());
    m_world->SetWarmStarting(source.GetWarmStarting());
    m_world->SetContinuousPhysics(source.GetContinuousPhysics());
    m_world->SetSubStepping(source.GetSubStepping());
    // Box2D puts a new body (and a body's new fixture) at the head of its list: copying from the tail
    // keeps the lists' order, and with it the order in which contacts are found and solved.
    for (const b2Body *body : fromTail(source.GetBodyList()))
        copyBody(*body, *m_world);
}

template<typename Element>
std::vector<const Element *> Box2DPeer::fromTail(const Element *head)
{
    std::vector<const Element *> elements;
    for (const Element *element = head; element; element = element->GetNext())
        elements.push_back(element);
    std::reverse(elements.begin(), elements.end());
    return elements;
}

void Box2DPeer::copyBody(const b2Body &source, b2World &into)
{
    b2BodyDef def;
    def.type = source.GetType();
    def.position = source.GetPosition();
    def.angle = source.GetAngle();
    def.linearDamping = source.GetLinearDamping();
    def.angularDamping = source.GetAngularDamping();
    def.allowSleep = source.IsSleepingAllowed();
    def.awake = source.IsAwake();
    def.fixedRotation = source.IsFixedRotation();
    def.bullet = source.IsBullet();
    def.enabled = source.IsEnabled();
    def.gravityScale = source.GetGravityScale();
    b2Body *body = into.CreateBody(&def);
    for (const b2Fixture *fixture : fromTail(source.GetFixtureList())) {
        b2FixtureDef fixtureDef;
        // Box2D copies the shape into the new fixture.
        fixtureDef.shape = fixture->GetShape();
        fixtureDef.density = fixture->GetDensity();
        fixtureDef.friction = fixture->GetFriction();
        fixtureDef.restitution = fixture->GetRestitution();
        fixtureDef.restitutionThreshold = fixture->GetRestitutionThreshold();
        fixtureDef.isSensor = fixture->IsSensor();
        fixtureDef.filter = fixture->GetFilterData();
        body->CreateFixture(&fixtureDef);
    }
    // The fixtures' densities give the mass; a mass set by hand overrides it.
    b2MassData mass;
    source.GetMassData(&mass);
    body->SetMassData(&mass);
    // Last: Box2D carries the velocities along when a new mass moves the centre of mass.
    body->SetLinearVelocity(source.GetLinearVelocity());
    body->SetAngularVelocity(source.GetAngularVelocity());
}

void Box2DPeer::step()
{
    m_world->Step(m_timeStep, m_velocityIterations, m_positionIterations);
}

int Box2DPeer::awakeBodyCount() const
{
    return awakeDynamicBodies(*m_world);
}

int Box2DPeer::bodiesApartFrom(const b2World &original) const
{
    if (original.GetBodyCount() != m_world->GetBodyCount())
        return qMax(original.GetBodyCount(), m_world->GetBodyCount());
    int apart = 0;
    for (const b2Body *mine = m_world->GetBodyList(), *theirs = original.GetBodyList(); mine && theirs;
         mine = mine->GetNext(), theirs = theirs->GetNext()) {
        const b2Transform &a = mine->GetTransform();
        const b2Transform &b = theirs->GetTransform();
        if (a.p != b.p || a.q.s != b.q.s || a.q.c != b.q.c)
            ++apart;
    }
    return apart;
}

int awakeDynamicBodies(const b2World &world)
{
    int awake = 0;
    for (const b2Body *body = world.GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() != b2_staticBody && body->IsAwake())
            ++awake;
    }
    return awake;
}
