/*
 * Keeps the wanted force, spring and target of a drag joint and passes changes on to the live
 * b2MouseJoint when there is one. Setters store first, forward a value that passes the checks,
 * then signal; createJoint() builds from the same stored values. Frequency and damping ratio
 * become Box2D stiffness and damping in applySpring(), which has to run again when either setting
 * or the masses change. createJoint() may make an anchor body of its own, and jointGone() gives it
 * back.
 */
#include "physics/Box2DMouseJoint.h"

#include "physics/Box2DBody.h"
#include "physics/Box2DUnits.h"
#include "physics/Box2DWorld.h"

#include <cmath>

Box2DMouseJoint::Box2DMouseJoint(QObject *parent)
    : Box2DJoint(parent)
{
    connect(this, &Box2DJoint::bodyAChanged, this, &Box2DMouseJoint::collisionBodyChanged);
    connect(this, &Box2DJoint::bodyBChanged, this, &Box2DMouseJoint::movingBodyChanged);
}

Box2DMouseJoint::~Box2DMouseJoint()
{
    // Has to run here: once ~Box2DJoint has started, virtual calls no longer reach this class's
    // jointGone().
    cleanup();
}

void Box2DMouseJoint::setMaxForce(float force)
{
    if (m_def.maxForce == force)
        return;
    m_def.maxForce = force;
    if (mouse() && acceptsLive("maxForce", force) && force >= 0.0f)
        mouse()->SetMaxForce(force);
    Q_EMIT maxForceChanged();
}

void Box2DMouseJoint::setFrequencyHz(float frequency)
{
    if (m_frequencyHz == frequency)
        return;
    m_frequencyHz = frequency;
    if (mouse() && acceptsLive("frequencyHz", frequency) && frequency >= 0.0f)
        applySpring(mouse());
    Q_EMIT frequencyHzChanged();
}

void Box2DMouseJoint::setDampingRatio(float ratio)
{
    if (m_dampingRatio == ratio)
        return;
    m_dampingRatio = ratio;
    if (mouse() && acceptsLive("dampingRatio", ratio) && ratio >= 0.0f)
        applySpring(mouse());
    Q_EMIT dampingRatioChanged();
}

QPointF Box2DMouseJoint::targetPoint() const
{
    return Box2DUnits::toPixels(mouse() ? mouse()->GetTarget() : m_def.target);
}

void Box2DMouseJoint::setTargetPoint(const QPointF &point)
{
    const b2Vec2 target = Box2DUnits::toMeters(point);
    if (target == m_def.target)
        return;
    m_def.target = target;
    // A refused point stays stored, while targetPoint() goes on reporting the live joint's target.
    if (mouse() && acceptsLive("targetPoint", point))
        mouse()->SetTarget(target);
    Q_EMIT targetPointChanged();
}

// Only the moving body is needed; a collision body, when given, must exist too.
bool Box2DMouseJoint::hasBodies() const
{
    // A body A equal to body B counts as absent, the same rule createJoint() uses to choose the
    // anchor.
    return boxBodyB() && (!bodyA() || bodyA() == bodyB() || boxBodyA());
}

QString Box2DMouseJoint::invalidValue() const
{
    QString invalid = firstNotFinite({{"maxForce", m_def.maxForce}, {"frequencyHz", m_frequencyHz},
                                      {"dampingRatio", m_dampingRatio}, {"targetPoint.x", m_def.target.x},
                                      {"targetPoint.y", m_def.target.y}});
    // The finite check comes first because NaN < 0 is false, so this test alone would let NaN
    // pass.
    if (invalid.isEmpty() && (m_def.maxForce < 0.0f || m_frequencyHz < 0.0f || m_dampingRatio < 0.0f))
        invalid = QStringLiteral("maxForce %1, frequencyHz %2 and dampingRatio %3 must not be negative")
                      .arg(double(m_def.maxForce)).arg(double(m_frequencyHz)).arg(double(m_dampingRatio));
    return invalid;
}

b2Joint *Box2DMouseJoint::createJoint(b2World *world)
{
    b2MouseJointDef def = m_def;
    def.bodyB = boxBodyB();
    if (bodyA() && bodyA() != bodyB()) {
        def.bodyA = boxBodyA();
    } else {
        // Box2D needs two different bodies in a joint, so a static one stands in when there is no
        // separate collision body.
        b2BodyDef anchorDef;
        anchorDef.type = b2_staticBody;
        m_anchorBody = world->CreateBody(&anchorDef);
        def.bodyA = m_anchorBody;
    }
    def.collideConnected = collideConnected();
    auto *created = static_cast<b2MouseJoint *>(world->CreateJoint(&def));
    applySpring(created);
    return created;
}

void Box2DMouseJoint::massesChanged()
{
    applySpring(mouse());
}

void Box2DMouseJoint::applySpring(b2MouseJoint *joint) const
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    // For a 2 kg body on a static anchor at 5 Hz and ratio 0.7, omega is 31.4 rad/s, stiffness 2 *
    // 31.4^2 or about 1974, and damping 2 * 2 * 0.7 * 31.4 or about 88.
    b2LinearStiffness(stiffness, damping, m_frequencyHz, m_dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void Box2DMouseJoint::jointGone(bool insideBox2D)
{
    // Clearing the member first makes a second call find no anchor and do nothing.
    b2Body *anchor = std::exchange(m_anchorBody, nullptr);
    if (!anchor || !world())
        return;
    if (insideBox2D)
        world()->destroyBodyLater(anchor);
    else
        world()->destroyBody(anchor);
}
