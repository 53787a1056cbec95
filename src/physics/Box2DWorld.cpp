#include "physics/Box2DWorld.h"

#include "app/KelvoScheduler.h"
#include "physics/Box2DBody.h"
#include "physics/Box2DDestructionListener.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DUnits.h"
#include "physics/ContactListener.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

#include <cmath>

namespace {

const QString kPhysicsWorldProperty = QStringLiteral("physicsWorld");

constexpr qreal kGravityTolerance = 0.00001;

using FixturePair = std::pair<QPointer<Box2DFixture>, QPointer<Box2DFixture>>;

// Whether a fixture may still hear of a contact: an earlier handler may have
// deleted it, or removed its Box2D fixture (alone or with its body).
bool isLive(const QPointer<Box2DFixture> &fixture)
{
    return fixture && fixture->fixture();
}

template<typename Deliver>
void deliverToBoth(const QPointer<Box2DFixture> &a, const QPointer<Box2DFixture> &b, Deliver deliver)
{
    if (!isLive(a) || !isLive(b))
        return;
    deliver(a.data(), b.data(), true);
    if (isLive(a) && isLive(b))
        deliver(b.data(), a.data(), false);
}

} // namespace

Box2DWorld::Box2DWorld(QQuickItem *parent)
    : QQuickItem(parent)
    , m_contactListener(std::make_unique<ContactListener>())
    , m_destructionListener(std::make_unique<Box2DDestructionListener>())
{
    connect(m_destructionListener.get(), &Box2DDestructionListener::fixtureDestroyed,
            this, &Box2DWorld::fixtureDestroyed);
}

Box2DWorld::~Box2DWorld()
{
    if (m_scheduler && m_scheduler->isScheduled(this))
        m_scheduler->unschedule(this);
    destroyPending();
    // The bodies belong to their documents (or the entity manager): they only
    // lose their Box2D bodies here and stay behind as plain items.
    const QList<Box2DBody *> bodies = m_bodies;
    for (Box2DBody *body : bodies)
        body->cleanup();
    m_bodies.clear();
    m_world.reset();
    if (m_engine) {
        QQmlContext *root = m_engine->rootContext();
        if (root->contextProperty(kPhysicsWorldProperty).value<QObject *>() == this)
            root->setContextProperty(kPhysicsWorldProperty, static_cast<QObject *>(nullptr));
    }
}

void Box2DWorld::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
    if (!isComponentComplete() || !m_scheduler)
        return;
    if (running) {
        if (!m_scheduler->isScheduled(this))
            m_scheduler->schedule(this, m_timeStep);
        else
            m_scheduler->setPauseState(this, false);
    } else if (m_scheduler->isScheduled(this)) {
        m_scheduler->setPauseState(this, true);
    }
}

void Box2DWorld::setTimeStep(float timeStep)
{
    if (m_timeStep == timeStep)
        return;
    m_timeStep = timeStep;
    if (m_scheduler && m_scheduler->isScheduled(this))
        m_scheduler->setUpdateRate(this, timeStep);
}

void Box2DWorld::setGravity(const QPointF &gravity)
{
    if (std::fabs(gravity.x() - m_gravity.x()) <= kGravityTolerance
        && std::fabs(gravity.y() - m_gravity.y()) <= kGravityTolerance)
        return;
    m_gravity = gravity;
    if (m_world)
        m_world->SetGravity(b2Vec2(float(gravity.x()), float(gravity.y())));
    Q_EMIT gravityChanged();
}

void Box2DWorld::componentComplete()
{
    QQuickItem::componentComplete();
    m_engine = qmlEngine(this);
    if (m_engine)
        m_engine->rootContext()->setContextProperty(kPhysicsWorldProperty, this);
    createWorld();
    registerBodiesInTree();
    findScheduler();
    if (m_running && m_scheduler)
        m_scheduler->schedule(this, m_timeStep);
}

void Box2DWorld::createWorld()
{
    m_world = std::make_unique<b2World>(b2Vec2(float(m_gravity.x()), float(m_gravity.y())));
    m_world->SetAllowSleeping(true);
    m_world->SetContactListener(m_contactListener.get());
    m_world->SetDestructionListener(m_destructionListener.get());
}

void Box2DWorld::registerBodiesInTree()
{
    QQuickItem *top = this;
    while (top->parentItem())
        top = top->parentItem();
    const QList<Box2DBody *> bodies = top->findChildren<Box2DBody *>();
    for (Box2DBody *body : bodies)
        registerBody(body);
}

void Box2DWorld::findScheduler()
{
    if (m_engine) {
        const QVariant value = m_engine->rootContext()->contextProperty(QStringLiteral("kelvoScheduler"));
        m_scheduler = qobject_cast<KelvoScheduler *>(value.value<QObject *>());
    }
    if (!m_scheduler)
        qWarning("Box2DWorld: WARNING: Kelvo Scheduler was not found in Context Property!");
}

void Box2DWorld::registerBody(Box2DBody *body)
{
    if (!m_world || !body || body->world() || m_bodies.contains(body))
        return;
    m_bodies.append(body);
    body->initialize(this);
}

void Box2DWorld::unregisterBody(Box2DBody *body)
{
    m_bodies.removeOne(body);
}

void Box2DWorld::destroyBody(b2Body *body)
{
    if (!m_world->IsLocked()) {
        m_world->DestroyBody(body);
        return;
    }
    for (b2Fixture *fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (Box2DFixture *item = ContactListener::fixtureItem(fixture))
            m_contactListener->removeEventsOf(item);
        fixture->GetUserData().pointer = 0;
    }
    m_pendingBodies.append(body);
}

void Box2DWorld::destroyFixture(b2Fixture *fixture, Box2DFixture *item)
{
    m_contactListener->removeEventsOf(item);
    if (m_world->IsLocked())
        m_pendingFixtures.append(fixture);
    else
        fixture->GetBody()->DestroyFixture(fixture);
}

void Box2DWorld::destroyPending()
{
    for (b2Fixture *fixture : std::as_const(m_pendingFixtures)) {
        if (!m_pendingBodies.contains(fixture->GetBody()))
            fixture->GetBody()->DestroyFixture(fixture);
    }
    m_pendingFixtures.clear();
    for (b2Body *body : std::as_const(m_pendingBodies))
        m_world->DestroyBody(body);
    m_pendingBodies.clear();
}

void Box2DWorld::fixtureDestroyed(Box2DFixture *fixture)
{
    m_contactListener->removeEventsOf(fixture);
}

void Box2DWorld::scheduledUpdate(float dt)
{
    if (!m_running || !m_world)
        return;
    m_world->Step(dt * m_timeScale, m_velocityIterations, m_positionIterations);
    destroyPending();
    // Handlers run from here on may delete anything, this world included.
    const QPointer<Box2DWorld> self(this);
    deliverContactEvents();
    if (!self)
        return;
    deliverTouchingContacts();
    if (!self)
        return;
    synchronizeBodies();
    if (!self)
        return;
    Q_EMIT stepped();
}

void Box2DWorld::deliverContactEvents()
{
    // Events that handlers cause (a body switched off, a fixture removed)
    // queue up for the next delivery instead of being lost.
    const QList<ContactEvent> events = m_contactListener->takeEvents();
    const QPointer<Box2DWorld> self(this);
    for (const ContactEvent &event : events) {
        if (!self)
            return;
        switch (event.type) {
        case ContactEvent::BeginContact:
            deliverToBoth(event.fixtureA, event.fixtureB, [&event](Box2DFixture *to, Box2DFixture *other, bool first) {
                to->emitBeginContact(other, first ? event.normal : -event.normal);
            });
            break;
        case ContactEvent::EndContact:
            deliverToBoth(event.fixtureA, event.fixtureB, [](Box2DFixture *to, Box2DFixture *other, bool) {
                to->emitEndContact(other);
            });
            break;
        case ContactEvent::PostSolve:
            deliverToBoth(event.fixtureA, event.fixtureB, [](Box2DFixture *to, Box2DFixture *other, bool) {
                to->emitPostSolve(other);
            });
            break;
        default:
            break;
        }
    }
}

void Box2DWorld::deliverTouchingContacts()
{
    // Collected first: a handler destroying a body would free contacts of the
    // list while it is being walked.
    QList<FixturePair> touching;
    for (b2Contact *contact = m_world->GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching())
            continue;
        Box2DFixture *a = ContactListener::fixtureItem(contact->GetFixtureA());
        Box2DFixture *b = ContactListener::fixtureItem(contact->GetFixtureB());
        if (a && b)
            touching.append(FixturePair(a, b));
    }
    const QPointer<Box2DWorld> self(this);
    for (const FixturePair &pair : std::as_const(touching)) {
        if (!self)
            return;
        deliverToBoth(pair.first, pair.second, [](Box2DFixture *to, Box2DFixture *other, bool) {
            to->emitContactChanged(other);
        });
    }
}

void Box2DWorld::synchronizeBodies()
{
    QList<QPointer<Box2DBody>> bodies;
    bodies.reserve(m_bodies.size());
    for (Box2DBody *body : std::as_const(m_bodies))
        bodies.append(body);
    const QPointer<Box2DWorld> self(this);
    for (const QPointer<Box2DBody> &body : std::as_const(bodies)) {
        if (!self)
            return;
        if (body)
            body->synchronize();
    }
}

Box2DBody *Box2DWorld::bodyAt(const QPointF &point) const
{
    const b2Vec2 meters = Box2DUnits::toMeters(point);
    for (Box2DBody *body : m_bodies) {
        b2Body *b2body = body->body();
        if (!body->active() || !b2body)
            continue;
        for (b2Fixture *fixture = b2body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            if (ContactListener::fixtureItem(fixture) && fixture->GetShape()->TestPoint(b2body->GetTransform(), meters))
                return body;
        }
    }
    return nullptr;
}
