#include "physics/Box2DWorld.h"

#include "frame/KelvoScheduler.h"
#include "physics/Box2DBody.h"
#include "physics/Box2DDestructionListener.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DUnits.h"
#include "physics/ContactListener.h"
#include "engine/FrameProfiler.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>
#include <iterator>
#include <cmath>

namespace {

const QString kPhysicsWorldProperty = QStringLiteral("physicsWorld");

constexpr qreal kGravityTolerance = 0.00001;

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
    std::replace(m_synchronizedBodies.begin(), m_synchronizedBodies.end(), body, static_cast<Box2DBody *>(nullptr));
}

void Box2DWorld::destroyBody(b2Body *body)
{
    if (!m_world->IsLocked()) {
        m_world->DestroyBody(body);
        return;
    }
    for (b2Fixture *fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (Box2DFixture *item = ContactListener::fixtureItem(fixture))
            forgetContactsOf(item);
        fixture->GetUserData().pointer = 0;
    }
    m_pendingBodies.append(body);
}

void Box2DWorld::destroyFixture(b2Fixture *fixture, Box2DFixture *item)
{
    forgetContactsOf(item);
    if (m_world->IsLocked())
        m_pendingFixtures.append(fixture);
    else
        fixture->GetBody()->DestroyFixture(fixture);
}

void Box2DWorld::destroyJoint(b2Joint *joint)
{
    if (m_world->IsLocked())
        m_pendingJoints.append(joint);
    else
        m_world->DestroyJoint(joint);
}

void Box2DWorld::applyAfterStep(Box2DBody *body)
{
    if (!m_changedDuringStep.contains(body))
        m_changedDuringStep.append(body);
}

void Box2DWorld::applyChangesMadeDuringStep()
{
    const QList<QPointer<Box2DBody>> changed = std::exchange(m_changedDuringStep, {});
    for (const QPointer<Box2DBody> &body : changed) {
        if (body && body->world() == this)
            body->applyChangesMadeDuringStep();
    }
}

void Box2DWorld::destroyPending()
{
    // Joints first: destroying a body destroys its joints as well.
    for (b2Joint *joint : std::as_const(m_pendingJoints))
        m_world->DestroyJoint(joint);
    m_pendingJoints.clear();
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
    forgetContactsOf(fixture);
}

void Box2DWorld::forgetContactsOf(const Box2DFixture *fixture)
{
    contactReceiversChanged();
    m_contactListener->removeEventsOf(fixture);
    for (ContactEvent &event : m_deliveredEvents) {
        if (event.involves(fixture))
            event.clear();
    }
}

void Box2DWorld::scheduledUpdate(float dt)
{
    if (!m_running || !m_world)
        return;
    Q_EMIT aboutToStep();
    int heard = heardContactSignals();
    stepWorld(dt * m_timeScale, heard);
    destroyPending();
    // Items moved by changes made during the step may have run handlers, which may listen to contacts now.
    if (!m_changedDuringStep.isEmpty()) {
        applyChangesMadeDuringStep();
        heard = heardContactSignals();
    }
    // Handlers run from here on may delete anything, this world included.
    const QPointer<Box2DWorld> self(this);
    heard = deliverContactEvents(heard);
    if (!self)
        return;
    deliverTouchingContacts(heard);
    if (!self)
        return;
    synchronizeBodies();
    if (!self)
        return;
    Q_EMIT stepped();
}

void Box2DWorld::stepWorld(float dt, int heard)
{
    // Box2D calls the listener for every touching contact twice a step (pre- and post-solve). When no
    // receiver hears what it reports, no handler runs before the step's events would be delivered, so
    // none can attach a receiver that would miss them: the step runs without the listener. It is back
    // for the time between steps, so that contacts ended then (a body switched off, say) still reach
    // receivers attached before the next step.
    constexpr int reported = bitOf(ContactSignal::BeginContact) | bitOf(ContactSignal::EndContact)
                             | bitOf(ContactSignal::PreSolve) | bitOf(ContactSignal::PostSolve);
    const bool listened = heard & reported;
    m_contactListener->setPreSolveHeard(heard & bitOf(ContactSignal::PreSolve));
    if (!listened)
        m_world->SetContactListener(nullptr);
    {
        const engine::ProfileScope physics(engine::FramePart::Physics);
        m_world->Step(dt, m_velocityIterations, m_positionIterations);
    }
    if (!listened)
        m_world->SetContactListener(m_contactListener.get());
}

int Box2DWorld::deliverContactEvents(int heard)
{
    // Events that handlers cause (a body switched off, a fixture removed)
    // queue up for the next delivery instead of being lost.
    m_contactListener->takeEvents(m_deliveredEvents);
    const int delivered = bitOf(ContactSignal::BeginContact) | bitOf(ContactSignal::EndContact)
                          | bitOf(ContactSignal::PostSolve);
    if (!(heard & delivered)) {
        m_deliveredEvents.clear();
        return heard;
    }
    deliverEvents();
    // The handlers may have attached others or gone away.
    return heardContactSignals();
}

void Box2DWorld::deliverTouchingContacts(int heard)
{
    if (!(heard & bitOf(ContactSignal::ContactChanged)))
        return;
    // Collected first: a handler destroying a body would free contacts of the
    // list while it is being walked.
    m_deliveredEvents.clear();
    for (b2Contact *contact = m_world->GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching())
            continue;
        Box2DFixture *a = ContactListener::fixtureItem(contact->GetFixtureA());
        Box2DFixture *b = ContactListener::fixtureItem(contact->GetFixtureB());
        if (a && b)
            m_deliveredEvents.push_back(ContactEvent{ContactEvent::Touching, a, b, QPointF()});
    }
    deliverEvents();
}

// With no receiver anywhere no handler can run during a pass, so none can
// attach one either: the pass may be left out without anyone noticing.
int Box2DWorld::heardContactSignals()
{
    if (std::exchange(m_heardSignalsStale, false))
        m_heardSignals = collectHeardContactSignals();
    return m_heardSignals;
}

int Box2DWorld::collectHeardContactSignals() const
{
    constexpr ContactSignal all[] = {ContactSignal::BeginContact, ContactSignal::ContactChanged, ContactSignal::EndContact,
                                     ContactSignal::PreSolve, ContactSignal::PostSolve};
    constexpr int allHeard = (1 << std::size(all)) - 1;
    int heard = 0;
    for (b2Body *body = m_world->GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture *fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            const Box2DFixture *item = ContactListener::fixtureItem(fixture);
            if (!item)
                continue;
            for (ContactSignal signal : all) {
                if (!(heard & bitOf(signal)) && item->isHeard(signal))
                    heard |= bitOf(signal);
            }
            if (heard == allHeard)
                return heard;
        }
    }
    return heard;
}

void Box2DWorld::deliverEvents()
{
    // Walked by index and read afresh after every handler: a handler that
    // removes a fixture clears the events still naming it (forgetContactsOf).
    const QPointer<Box2DWorld> self(this);
    for (std::size_t i = 0; i < m_deliveredEvents.size(); ++i) {
        const ContactEvent event = m_deliveredEvents[i];
        if (event.isCleared())
            continue;
        deliver(event, event.fixtureA, event.fixtureB, event.normal);
        if (!self)
            return;
        if (m_deliveredEvents[i].isCleared())
            continue;
        deliver(event, event.fixtureB, event.fixtureA, -event.normal);
        if (!self)
            return;
    }
    m_deliveredEvents.clear();
}

void Box2DWorld::deliver(const ContactEvent &event, Box2DFixture *to, Box2DFixture *other, const QPointF &normal)
{
    switch (event.type) {
    case ContactEvent::BeginContact:
        to->emitBeginContact(other, normal);
        break;
    case ContactEvent::EndContact:
        to->emitEndContact(other);
        break;
    case ContactEvent::PostSolve:
        to->emitPostSolve(other);
        break;
    case ContactEvent::Touching:
        to->emitContactChanged(other);
        break;
    default:
        break;
    }
}

void Box2DWorld::synchronizeBodies()
{
    // A handler of an item change may delete bodies: unregisterBody clears
    // them from this list, so that they are skipped.
    m_synchronizedBodies.assign(m_bodies.cbegin(), m_bodies.cend());
    const QPointer<Box2DWorld> self(this);
    for (std::size_t i = 0; i < m_synchronizedBodies.size(); ++i) {
        if (Box2DBody *body = m_synchronizedBodies[i])
            body->synchronize();
        if (!self)
            return;
    }
    m_synchronizedBodies.clear();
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
