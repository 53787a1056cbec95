/*
 * Creates one Box2D joint between two bodies as soon as everything it needs is there. Setters,
 * document completion and the bodies' bodyCreated signal lead to tryCreateJoint, which returns
 * quietly while a condition is still open. m_made, once set, stays set and bars a second creation,
 * while m_joint points to the live Box2D joint or is null. The joint ends through nullifyJoint
 * when Box2D has destroyed it, or through cleanup when this side does; both clear m_joint before
 * anything else can look at it.
 */
#include "physics/Box2DJoint.h"

#include "physics/Box2DBody.h"
#include "physics/Box2DUnits.h"
#include "physics/Box2DWorld.h"

#include <QDebug>

#include <cmath>

Box2DJoint::Box2DJoint(QObject *parent)
    : QObject(parent)
{
}

Box2DJoint::~Box2DJoint()
{
    // Overrides of jointGone in derived classes no longer run from here, so a derived joint must
    // drop its own things in its own destructor.
    cleanup();
}

void Box2DJoint::classBegin()
{
    // The flag starts out true, so a joint built in C++, where no QML engine calls classBegin,
    // need not wait for a document.
    m_complete = false;
}

void Box2DJoint::componentComplete()
{
    m_complete = true;
    tryCreateJoint();
}

void Box2DJoint::setCollideConnected(bool collideConnected)
{
    if (m_collideConnected == collideConnected)
        return;
    m_collideConnected = collideConnected;
    Q_EMIT collideConnectedChanged();
}

void Box2DJoint::setWorld(Box2DWorld *world)
{
    if (m_world == world)
        return;
    // Tests m_made and not m_joint: the world stays fixed even after the joint has gone.
    if (m_made) {
        warn(QStringLiteral("the world of a joint cannot be changed once the joint exists, ignored"));
        return;
    }
    m_world = world;
    Q_EMIT worldChanged();
    tryCreateJoint();
}

void Box2DJoint::setBodyA(Box2DBody *body)
{
    if (attachBody(m_bodyA, body, "bodyA")) {
        Q_EMIT bodyAChanged();
        tryCreateJoint();
    }
}

void Box2DJoint::setBodyB(Box2DBody *body)
{
    if (attachBody(m_bodyB, body, "bodyB")) {
        Q_EMIT bodyBChanged();
        tryCreateJoint();
    }
}

// A joint's bodies cannot be replaced: only the first body given counts.
bool Box2DJoint::attachBody(QPointer<Box2DBody> &slot, Box2DBody *body, const char *property)
{
    if (!body || slot == body)
        return false;
    if (slot) {
        warn(QStringLiteral("%1 cannot be replaced, ignored").arg(QLatin1String(property)));
        return false;
    }
    slot = body;
    // A body whose Box2D body does not exist yet says so when it has one.
    connect(body, &Box2DBody::bodyCreated, this, &Box2DJoint::tryCreateJoint, Qt::UniqueConnection);
    return true;
}

bool Box2DJoint::hasBodies() const
{
    return boxBodyA() && boxBodyB();
}

b2Body *Box2DJoint::boxBodyA() const
{
    return m_bodyA ? m_bodyA->body() : nullptr;
}

b2Body *Box2DJoint::boxBodyB() const
{
    return m_bodyB ? m_bodyB->body() : nullptr;
}

void Box2DJoint::tryCreateJoint()
{
    if (m_made || !m_complete || !m_world || !m_world->world() || !hasBodies())
        return;
    b2World *world = m_world->world();
    if (world->IsLocked()) {
        // Bodies made inside a pre-solve handler: the joint follows after the step.
        QMetaObject::invokeMethod(this, &Box2DJoint::tryCreateJoint, Qt::QueuedConnection);
        return;
    }
    for (Box2DBody *body : {m_bodyA.data(), m_bodyB.data()}) {
        // A body may be null here when a derived joint's hasBodies asks for only one.
        if (body && body->world() != m_world) {
            warn(QStringLiteral("a body belongs to another world, no joint created"));
            // Bodies cannot be replaced, so no later try could succeed; this stops further tries
            // and their repeated warning.
            m_made = true;
            return;
        }
    }
    const QString invalid = invalidValue();
    if (!invalid.isEmpty()) {
        warn(QStringLiteral("%1, no joint created").arg(invalid));
        // m_made stays false, so a later trigger tries again with the values set by then.
        return;
    }
    m_joint = createJoint(world);
    m_made = true;
    if (!m_joint)
        return;
    m_joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    // Remembered for onWorldAboutToStep, which compares them before a step and calls massesChanged
    // only on a difference, so stiffness is not recomputed each time.
    m_massA = m_joint->GetBodyA()->GetMass();
    m_massB = m_joint->GetBodyB()->GetMass();
    connect(m_world, &Box2DWorld::aboutToStep, this, &Box2DJoint::onWorldAboutToStep);
    Q_EMIT createdChanged();
}

void Box2DJoint::onWorldAboutToStep()
{
    if (!m_joint)
        return;
    const float massA = m_joint->GetBodyA()->GetMass();
    const float massB = m_joint->GetBodyB()->GetMass();
    if (massA == m_massA && massB == m_massB)
        return;
    m_massA = massA;
    m_massB = massB;
    massesChanged();
}

void Box2DJoint::nullifyJoint()
{
    if (!m_joint)
        return;
    // Cleared first, so that handlers of the signals below see no joint and the destructor's
    // cleanup does not destroy it again.
    m_joint = nullptr;
    if (m_world)
        disconnect(m_world, &Box2DWorld::aboutToStep, this, &Box2DJoint::onWorldAboutToStep);
    jointGone(true);
    Q_EMIT createdChanged();
    Q_EMIT jointDestroyed();
    // A joint without its body has nothing left to connect.
    deleteLater();
}

void Box2DJoint::cleanup()
{
    if (!m_joint)
        return;
    b2Joint *joint = m_joint;
    m_joint = nullptr;
    // After this, a SayGoodbye for the Box2D joint finds no object to call.
    joint->GetUserData().pointer = 0;
    if (m_world) {
        m_world->destroyJoint(joint);
        jointGone(false);
    }
}

QString Box2DJoint::className() const
{
    // Types derived in documents carry generated names; the native one is what a developer knows.
    const QMetaObject *meta = metaObject();
    // Climbs past the generated classes to the first whose name lacks _QML.
    while (meta->superClass() && QByteArray(meta->className()).contains("_QML"))
        meta = meta->superClass();
    return QString::fromLatin1(meta->className());
}

void Box2DJoint::warn(const QString &message) const
{
    qWarning().noquote() << className() + QStringLiteral(": WARNING: ") + message;
}

bool Box2DJoint::acceptsLive(const char *property, float value) const
{
    // A NaN or infinity given to a live joint would spread through the solver into the bodies'
    // positions.
    if (std::isfinite(value))
        return true;
    warn(describe(property, value) + QStringLiteral(" not applied"));
    return false;
}

bool Box2DJoint::acceptsLive(const char *property, const QPointF &point) const
{
    if (std::isfinite(point.x()) && std::isfinite(point.y()))
        return true;
    warn(describe(property, point) + QStringLiteral(" not applied"));
    return false;
}

// The offset is not turned by the body's angle; an unset anchor means the centre of mass itself.
b2Vec2 Box2DJoint::worldPoint(const b2Body *body, const Anchor &anchor)
{
    const b2Vec2 centre = body->GetWorldCenter();
    if (!anchor.set)
        return centre;
    return centre + Box2DUnits::toMeters(anchor.pixels);
}

QPointF Box2DJoint::definitionAnchor(const Anchor &anchor, const b2Vec2 &localAnchor)
{
    // An anchor that was not written reads as the one in the Box2D definition, converted to
    // pixels.
    return anchor.set ? anchor.pixels : Box2DUnits::toPixels(localAnchor);
}

QString Box2DJoint::describe(const char *property, const QPointF &point)
{
    return QStringLiteral("%1 (%2, %3)").arg(QLatin1String(property)).arg(point.x()).arg(point.y());
}

QString Box2DJoint::describe(const char *property, float value)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(property)).arg(double(value));
}

QString Box2DJoint::invalidBodiesOrAnchors(std::initializer_list<std::pair<const char *, const Anchor *>> anchors) const
{
    // Box2D asserts that a joint's two bodies differ.
    if (m_bodyA == m_bodyB)
        return QStringLiteral("bodyA and bodyB are the same body");
    for (const auto &[name, anchor] : anchors) {
        if (anchor->set && !(std::isfinite(anchor->pixels.x()) && std::isfinite(anchor->pixels.y())))
            return describe(name, anchor->pixels);
    }
    return {};
}

QString Box2DJoint::firstNotFinite(std::initializer_list<std::pair<const char *, float>> values)
{
    for (const auto &[name, value] : values) {
        if (!std::isfinite(value))
            return describe(name, value);
    }
    return {};
}
