/*
 * Keeps a Box2D body and the items bound to it in step. Simulation settings are stored in members
 * and, once a body exists, passed on to it; createBody() copies the stored values into a new body.
 * synchronize() then carries pose and velocities back to the items and applies the lasting force
 * and torque, with m_synchronizing set so that the item changes it causes are not taken for moves
 * from outside. Creation, type and activity changes asked for while the world is locked wait for
 * applyChangesMadeDuringStep(). After cleanup(), initialize() may bind the body again.
 */
#include "physics/Box2DBody.h"

#include "physics/Box2DFixture.h"
#include "physics/Box2DUnits.h"
#include "physics/Box2DWorld.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

#include <cmath>

using Box2DUnits::toDegrees;
using Box2DUnits::toMeters;
using Box2DUnits::toPixels;
using Box2DUnits::toRadians;

namespace {
// In pixels for positions and degrees for angles: a body at 100.0005 against an item at 100 counts
// as unmoved, so rounding between float meters and pixels causes no writes.
constexpr double kPoseTolerance = 0.001;
// In pixels: a mere resize shifts the item by 0 and stays below this, while a move of 0.01 passes.
constexpr double kExternalMoveTolerance = 0.00001;
}

Box2DBody::Box2DBody(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The item's (x, y) is the Box2D body's origin, so it turns about it.
    setTransformOrigin(TopLeft);
}

Box2DBody::~Box2DBody()
{
    // Goes first, so that the fixtures forget their Box2D parts before the body owning those is
    // destroyed.
    cleanup();
    for (Box2DFixture *fixture : std::as_const(m_fixtures))
        fixture->detachFromBody();
}

// Like the setters below, this works before the body exists: createBody() later reads the member
// into the definition.
void Box2DBody::setLinearDamping(float damping)
{
    if (m_linearDamping == damping)
        return;
    m_linearDamping = damping;
    if (m_body)
        m_body->SetLinearDamping(damping);
    Q_EMIT linearDampingChanged();
}

void Box2DBody::setAngularDamping(float damping)
{
    if (m_angularDamping == damping)
        return;
    m_angularDamping = damping;
    if (m_body)
        m_body->SetAngularDamping(damping);
    Q_EMIT angularDampingChanged();
}

void Box2DBody::setBodyType(int type)
{
    if (m_bodyType == type)
        return;
    // The number is cast to b2BodyType below, so an unknown one such as 7 is dropped: the old type
    // stays and no signal is sent.
    if (type != Static && type != Kinematic && type != Dynamic) {
        qWarning() << "Box2DBody: WARNING: unknown body type" << type << "ignored";
        return;
    }
    m_bodyType = BodyType(type);
    if (m_body && !deferredWhileLocked())
        m_body->SetType(b2BodyType(type));
    Q_EMIT bodyTypeChanged();
}

void Box2DBody::setBullet(bool bullet)
{
    if (m_bullet == bullet)
        return;
    m_bullet = bullet;
    if (m_body)
        m_body->SetBullet(bullet);
    Q_EMIT bulletChanged();
}

void Box2DBody::setSleepingAllowed(bool allowed)
{
    if (m_sleepingAllowed == allowed)
        return;
    m_sleepingAllowed = allowed;
    if (m_body)
        m_body->SetSleepingAllowed(allowed);
    Q_EMIT sleepingAllowedChanged();
}

// This also matters for a target: with fixed rotation synchronizePose() no longer passes rotations
// between target and body.
void Box2DBody::setFixedRotation(bool fixed)
{
    if (m_fixedRotation == fixed)
        return;
    m_fixedRotation = fixed;
    if (m_body)
        m_body->SetFixedRotation(fixed);
    Q_EMIT fixedRotationChanged();
}

void Box2DBody::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (m_body && !deferredWhileLocked()) {
        m_body->SetEnabled(active);
        // synchronize() leaves the pose of an inactive body alone, so a target moved in the
        // meantime is caught up with here.
        if (active)
            synchronize();
    }
    Q_EMIT activeChanged();
}

void Box2DBody::setLinearVelocity(const QPointF &velocity)
{
    if (m_linearVelocity == velocity)
        return;
    m_linearVelocity = velocity;
    // The value synchronisation reads back already is Box2D's; writing it
    // again would wake the body and keep it from ever falling asleep.
    if (m_body && !m_synchronizing)
        m_body->SetLinearVelocity(toMeters(velocity));
    Q_EMIT linearVelocityChanged();
}

// There is no unit conversion as for linearVelocity: the property holds Box2D's own radians per
// second.
void Box2DBody::setAngularVelocity(float velocity)
{
    if (m_angularVelocity == velocity)
        return;
    m_angularVelocity = velocity;
    if (m_body && !m_synchronizing)
        m_body->SetAngularVelocity(velocity);
    Q_EMIT angularVelocityChanged();
}

QQmlListProperty<Box2DFixture> Box2DBody::fixtures()
{
    // The last argument is the clear function: without one, QML can add fixtures but not empty the
    // list.
    return QQmlListProperty<Box2DFixture>(this, nullptr, &Box2DBody::appendFixture,
                                          &Box2DBody::fixtureCount, &Box2DBody::fixtureAt, nullptr);
}

void Box2DBody::appendFixture(QQmlListProperty<Box2DFixture> *list, Box2DFixture *fixture)
{
    auto *body = static_cast<Box2DBody *>(list->object);
    // Keeps nulls and duplicates out of m_fixtures, which the loops over it and the single
    // removeOne() in removeFixture() rely on.
    if (!fixture || body->m_fixtures.contains(fixture))
        return;
    // A fixture belongs to one body: one that moves leaves its first body's list.
    if (Box2DBody *previous = fixture->getBody())
        previous->removeFixture(fixture);
    fixture->setParentItem(body);
    fixture->attachToBody(body);
    body->m_fixtures.append(fixture);
}

qsizetype Box2DBody::fixtureCount(QQmlListProperty<Box2DFixture> *list)
{
    return static_cast<Box2DBody *>(list->object)->m_fixtures.size();
}

Box2DFixture *Box2DBody::fixtureAt(QQmlListProperty<Box2DFixture> *list, qsizetype index)
{
    // An index out of range gives a null pointer.
    return static_cast<Box2DBody *>(list->object)->m_fixtures.value(index);
}

// Unlists the fixture and passes its Box2D part, if it has one, to the world for destruction; the
// fixture item itself is not deleted.
void Box2DBody::removeFixture(Box2DFixture *fixture)
{
    m_fixtures.removeOne(fixture);
    b2Fixture *b2fixture = fixture->fixture();
    if (!b2fixture)
        return;
    fixture->forgetFixture();
    // Contacts the destruction ends must not name the item that is going.
    b2fixture->GetUserData().pointer = 0;
    if (m_world)
        m_world->destroyFixture(b2fixture, fixture);
}

void Box2DBody::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    // onTargetDestroyed() clears the current target without asking who sent the signal, so an old
    // target left connected would wipe out the new one when it dies.
    if (m_target && !disconnect(m_target, &QObject::destroyed, this, &Box2DBody::onTargetDestroyed)) {
        qWarning() << "Box2DBody: WARNING: disconnecting the old target" << m_target.data()
                   << "from its destroyed signal failed";
    }
    if (target)
        connect(target, &QObject::destroyed, this, &Box2DBody::onTargetDestroyed);
    m_target = target;
    Q_EMIT targetChanged();
}

// The QPointer is already null by now; what this adds is the signal that tells bindings the target
// has gone.
void Box2DBody::onTargetDestroyed()
{
    m_target = nullptr;
    Q_EMIT targetChanged();
}

void Box2DBody::setCollisionTestingOnlyMode(bool enabled)
{
    if (m_collisionTestingOnlyMode == enabled)
        return;
    m_collisionTestingOnlyMode = enabled;
    // Up to now the items led and the body followed. It is put at their pose once more, or the
    // next synchronize() could write an older body pose onto them.
    if (!enabled && m_body && !m_body->GetWorld()->IsLocked())
        m_body->SetTransform(toMeters(getPositionWithTarget()), toRadians(getRotationWithTarget()));
    Q_EMIT collisionTestingOnlyModeChanged();
}

// Only stored here; applyContinuousForces() uses it. A force other than zero also gets a sleeping
// body past restsAsLastWritten(), so that it is woken.
void Box2DBody::setForce(const QPointF &force)
{
    if (m_force == force)
        return;
    m_force = force;
    Q_EMIT forceChanged();
}

void Box2DBody::setTorque(float torque)
{
    if (m_torque == torque)
        return;
    m_torque = torque;
    Q_EMIT torqueChanged();
}

void Box2DBody::setGravityScale(float scale)
{
    if (m_gravityScale == scale)
        return;
    m_gravityScale = scale;
    if (m_body)
        m_body->SetGravityScale(scale);
    Q_EMIT gravityScaleChanged();
}

// A single push at a world point in pixels, which wakes a sleeping body. Without a body it is
// lost, as nothing is stored for later.
void Box2DBody::applyForce(const QPointF &force, const QPointF &point)
{
    if (m_body)
        m_body->ApplyForce(toMeters(force), toMeters(point), true);
}

void Box2DBody::applyLinearImpulse(const QPointF &impulse, const QPointF &point)
{
    if (m_body)
        m_body->ApplyLinearImpulse(toMeters(impulse), toMeters(point), true);
}

void Box2DBody::applyTorque(qreal torque)
{
    // Items turn clockwise for positive values and Box2D counterclockwise, hence the sign.
    if (m_body)
        m_body->ApplyTorque(-float(torque), true);
}

// Gives (0, 0) when there is no body, which a caller cannot tell from a centre at the origin.
QPointF Box2DBody::getWorldCenter() const
{
    return m_body ? toPixels(m_body->GetWorldCenter()) : QPointF();
}

QPointF Box2DBody::getWorldVector(const QPointF &localVector) const
{
    return m_body ? toPixels(m_body->GetWorldVector(toMeters(localVector))) : QPointF();
}

Box2DWorld *Box2DBody::world() const
{
    return m_world;
}

// The body stands at the sum of both positions: an item at (20, 30) with its target at (100, 50)
// means a body at (120, 80).
QPointF Box2DBody::getPositionWithTarget() const
{
    return m_target ? position() + m_target->position() : position();
}

float Box2DBody::getRotationWithTarget() const
{
    return float(m_target ? rotation() + m_target->rotation() : rotation());
}

void Box2DBody::componentComplete()
{
    // Must come first: it makes isComponentComplete() true, without which an initialize() call
    // made during registration would only be marked as pending.
    QQuickItem::componentComplete();
    if (m_initializePending) {
        createBody();
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    const QVariant world = engine->rootContext()->contextProperty(QStringLiteral("physicsWorld"));
    // The cast gives null if the property is missing or holds something else; the body then stays
    // without a world until initialize() is called.
    if (auto *physicsWorld = qobject_cast<Box2DWorld *>(world.value<QObject *>()))
        physicsWorld->registerBody(this);
}

void Box2DBody::initialize(Box2DWorld *world)
{
    if (m_world || m_body || !world)
        return;
    m_world = world;
    // Before completion QML may not have assigned all properties yet, so a body built now could
    // start from defaults.
    if (!isComponentComplete()) {
        m_initializePending = true;
        return;
    }
    createBody();
}

void Box2DBody::createBody()
{
    m_initializePending = false;
    b2World *world = m_world ? m_world->world() : nullptr;
    // In a locked world this object is queued, and applyChangesMadeDuringStep() comes back here
    // because m_body is still null.
    if (!world || deferredWhileLocked())
        return;
    b2BodyDef def;
    def.type = b2BodyType(m_bodyType);
    def.position = toMeters(getPositionWithTarget());
    def.angle = toRadians(getRotationWithTarget());
    def.linearVelocity = toMeters(m_linearVelocity);
    def.angularVelocity = m_angularVelocity;
    def.linearDamping = m_linearDamping;
    def.angularDamping = m_angularDamping;
    def.allowSleep = m_sleepingAllowed;
    def.awake = true;
    def.fixedRotation = m_fixedRotation;
    def.bullet = m_bullet;
    def.enabled = m_active;
    def.gravityScale = m_gravityScale;
    m_body = world->CreateBody(&def);
    // Fixtures listed before there was a body get their Box2D part now, ahead of bodyCreated().
    for (Box2DFixture *fixture : std::as_const(m_fixtures))
        fixture->createFixture(m_body);
    Q_EMIT bodyCreated();
}

// Box2D takes no changes while it steps (pre-solve handlers run then): such
// changes are made as soon as the step is over.
bool Box2DBody::deferredWhileLocked()
{
    if (!m_world || !m_world->world() || !m_world->world()->IsLocked())
        return false;
    // Queues the object, not the change, so a setter must store its new value in the member before
    // it asks.
    m_world->applyAfterStep(this);
    return true;
}

void Box2DBody::applyChangesMadeDuringStep()
{
    if (!m_world)
        return;
    if (!m_body) {
        createBody();
        return;
    }
    // Compares wanted with actual state, so changes that cancel out do nothing: active set to
    // false and back to true within one step leaves both sides equal.
    if (m_body->GetType() != b2BodyType(m_bodyType))
        m_body->SetType(b2BodyType(m_bodyType));
    if (m_body->IsEnabled() != m_active) {
        m_body->SetEnabled(m_active);
        if (m_active)
            synchronize();
    }
}

// May be called twice: with m_body and m_world null nothing is left to do. If the world went
// first, the body pointer is just dropped.
void Box2DBody::cleanup()
{
    if (m_body) {
        // Box2D destroys a body's fixtures along with it, so the items must let go of their
        // pointers first.
        for (Box2DFixture *fixture : std::as_const(m_fixtures))
            fixture->forgetFixture();
        if (m_world)
            m_world->destroyBody(m_body);
        m_body = nullptr;
    }
    if (m_world)
        m_world->unregisterBody(this);
    m_world = nullptr;
    // If this stayed set, a later componentComplete() would call createBody() without a world
    // instead of looking one up.
    m_initializePending = false;
}

void Box2DBody::synchronize()
{
    if (!m_body)
        return;
    // Read before applyContinuousForces(), which may wake the body: isAwake reports the state the
    // step left behind.
    const bool awake = m_body->IsAwake();
    if (!awake && !m_isAwake && restsAsLastWritten())
        return;
    m_synchronizing = true;
    if (m_isAwake != awake) {
        m_isAwake = awake;
        Q_EMIT isAwakeChanged();
    }
    if (m_active) {
        // The pose goes first because it may turn the body after its target, and the local force
        // must be rotated by the new angle.
        synchronizePose();
        applyContinuousForces();
    }
    setLinearVelocity(toPixels(m_body->GetLinearVelocity()));
    setAngularVelocity(m_body->GetAngularVelocity());
    // Taken last, since synchronizePose() may itself have moved the body.
    m_writtenPosition = m_body->GetPosition();
    m_writtenAngle = m_body->GetAngle();
    m_synchronizing = false;
}

// Box2D moves no sleeping body and zeroes its velocities as it puts it to sleep, and the step that
// did so wrote both onto the item: a body asleep since then has nothing to write, unless it follows a
// target someone else may move, or forces of its own wake it, or native code moved it (which does
// not wake it). Moves of its own item reach the body as they are made.
bool Box2DBody::restsAsLastWritten() const
{
    // Exact comparison works here because the written values are unconverted copies of Box2D's own
    // floats.
    return !m_target && m_force.isNull() && m_torque == 0.0f && m_body->GetPosition() == m_writtenPosition
           && m_body->GetAngle() == m_writtenAngle;
}

void Box2DBody::synchronizePose()
{
    const QPointF bodyPosition = toPixels(m_body->GetPosition());
    const float bodyRotation = toDegrees(m_body->GetAngle());
    const QPointF itemPosition = getPositionWithTarget();
    // With a target and fixed rotation the body's own angle is used for both sides, so turned is
    // false and no rotation is written.
    const float itemRotation = m_target && m_fixedRotation ? bodyRotation : getRotationWithTarget();
    const bool moved = std::fabs(itemPosition.x() - bodyPosition.x()) > kPoseTolerance
                       || std::fabs(itemPosition.y() - bodyPosition.y()) > kPoseTolerance;
    const bool turned = std::fabs(double(itemRotation) - double(bodyRotation)) > kPoseTolerance;

    if (m_collisionTestingOnlyMode) {
        // In this mode the items lead: the body is put where they are and nothing is written back
        // to them.
        if (moved || turned)
            m_body->SetTransform(toMeters(itemPosition), toRadians(itemRotation));
        return;
    }
    if (moved) {
        if (!m_target) {
            setPosition(bodyPosition);
        } else if (m_lastTargetPosition == m_target->position()) {
            // The target gets what is left after the item's own offset: body (120, 80) less item
            // (20, 30) puts it at (100, 50). A target found elsewhere next time was moved by
            // someone else.
            m_lastTargetPosition = bodyPosition - position();
            m_target->setPosition(m_lastTargetPosition);
        } else {
            // Someone else moved the target since the last step: follow it.
            m_lastTargetPosition = m_target->position();
            // If the target was dragged from (100, 50) to (110, 50) and the item is at (20, 30),
            // the body goes to (130, 80).
            moveBodyTo(itemPosition);
        }
    }
    if (turned) {
        if (!m_target) {
            setRotation(bodyRotation);
        } else if (m_lastTargetRotationValid && m_lastTargetRotation == float(m_target->rotation())) {
            // As with the position: a body at 50 degrees and an item at 20 leave 30 for the
            // target.
            m_lastTargetRotation = bodyRotation - float(rotation());
            m_target->setRotation(m_lastTargetRotation);
        } else {
            // The first difference always ends here and turns the body. Without the flag, the
            // initial 0 would pass for a remembered rotation of an unturned target.
            m_lastTargetRotation = float(m_target->rotation());
            m_lastTargetRotationValid = true;
            turnBodyTo(itemRotation);
        }
    }
}

void Box2DBody::applyContinuousForces()
{
    // Box2D by default clears forces after a step, so lasting ones are applied anew in each pass.
    if (!m_force.isNull()) {
        // Turns the force from the body's axes to the world's. Its y changes sign because Box2D
        // counts upwards; unlike in applyForce(), the result is not put through toMeters().
        const QPointF worldForce = getWorldVector(m_force);
        m_body->ApplyForce(b2Vec2(float(worldForce.x()), -float(worldForce.y())), m_body->GetWorldCenter(), true);
    }
    if (m_torque != 0.0f)
        m_body->ApplyTorque(-m_torque, true);
}

// Keeps the angle, as turnBodyTo() keeps the position, so synchronizePose() can call one after the
// other without undoing the first.
void Box2DBody::moveBodyTo(const QPointF &position)
{
    m_body->SetTransform(toMeters(position), m_body->GetAngle());
}

void Box2DBody::turnBodyTo(float rotation)
{
    m_body->SetTransform(m_body->GetPosition(), toRadians(rotation));
}

// Notices moves of this item only; those of a target are found by synchronizePose().
void Box2DBody::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The change may come from synchronize() itself, and SetTransform() is not allowed while the
    // world steps.
    if (m_synchronizing || !m_body || m_body->GetWorld()->IsLocked())
        return;
    // A move from (10, 10) to (10, 25) gives (0, 15) and moves the body.
    const QPointF shift = newGeometry.topLeft() - oldGeometry.topLeft();
    if (std::fabs(shift.x()) > kExternalMoveTolerance || std::fabs(shift.y()) > kExternalMoveTolerance)
        moveBodyTo(getPositionWithTarget());
}

// Rather than a connection to rotationChanged(), which every step would pay for with every body it turns.
void Box2DBody::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemRotationHasChanged)
        followRotation();
}

void Box2DBody::followRotation()
{
    if (m_synchronizing || !m_body || m_body->GetWorld()->IsLocked())
        return;
    // With a target the body's angle is the sum of both rotations, as at
    // creation; the body item's own rotation alone would drop the target's.
    turnBodyTo(getRotationWithTarget());
}
