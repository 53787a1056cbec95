/*
 * Keeps the settings of a weld and builds a Box2D weld joint from them. The setters record and
 * signal new values whether or not a joint exists, invalidValue reports unusable ones, and
 * createJoint turns them into the joint. Frequency and damping ratio also reach a living joint
 * through applySpring, while anchors and reference angle take effect only in createJoint.
 */
#include "physics/Box2DWeldJoint.h"

#include "physics/Box2DUnits.h"

Box2DWeldJoint::Box2DWeldJoint(QObject *parent)
    : Box2DJoint(parent)
{
}

void Box2DWeldJoint::setReferenceAngle(float angle)
{
    // The flag lets a first write of 0 through although 0 is the default, so that it still
    // overrides the bodies' own angle.
    if (m_referenceAngleSet && m_referenceAngle == angle)
        return;
    m_referenceAngle = angle;
    m_referenceAngleSet = true;
    if (weld())
        qWarning("WARNING: Box2DWeldJoint: setting the referenceAngle after initialization at runtime is not suppported yet");
    Q_EMIT referenceAngleChanged();
}

void Box2DWeldJoint::setFrequencyHz(float frequency)
{
    if (m_frequencyHz == frequency)
        return;
    m_frequencyHz = frequency;
    // A negative frequency is stored and signalled, but does not touch the living joint here.
    if (weld() && acceptsLive("frequencyHz", frequency) && frequency >= 0.0f)
        applySpring(weld());
    Q_EMIT frequencyHzChanged();
}

void Box2DWeldJoint::setDampingRatio(float ratio)
{
    if (m_dampingRatio == ratio)
        return;
    m_dampingRatio = ratio;
    if (weld() && acceptsLive("dampingRatio", ratio) && ratio >= 0.0f)
        applySpring(weld());
    Q_EMIT dampingRatioChanged();
}

void Box2DWeldJoint::setLocalAnchorA(const QPointF &anchor)
{
    if (m_anchorA.set && m_anchorA.pixels == anchor)
        return;
    m_anchorA = {anchor, true};
    Q_EMIT localAnchorAChanged();
}

void Box2DWeldJoint::setLocalAnchorB(const QPointF &anchor)
{
    if (m_anchorB.set && m_anchorB.pixels == anchor)
        return;
    m_anchorB = {anchor, true};
    Q_EMIT localAnchorBChanged();
}

QString Box2DWeldJoint::invalidValue() const
{
    QString invalid = invalidBodiesOrAnchors({{"localAnchorA", &m_anchorA}, {"localAnchorB", &m_anchorB}});
    // Finiteness is tested before the sign, since NaN < 0 is false and would pass the check below.
    if (invalid.isEmpty())
        invalid = firstNotFinite({{"referenceAngle", m_referenceAngle}, {"frequencyHz", m_frequencyHz},
                                  {"dampingRatio", m_dampingRatio}});
    if (invalid.isEmpty() && (m_frequencyHz < 0.0f || m_dampingRatio < 0.0f))
        invalid = QStringLiteral("frequencyHz %1 and dampingRatio %2 must not be negative")
                      .arg(double(m_frequencyHz)).arg(double(m_dampingRatio));
    return invalid;
}

b2Joint *Box2DWeldJoint::createJoint(b2World *world)
{
    b2Body *a = boxBodyA();
    b2Body *b = boxBodyB();
    b2WeldJointDef def = m_def;
    // Initialize sets both bodies, their current relative angle and two anchors from one shared
    // point; the lines below replace what must differ.
    def.Initialize(a, b, worldPoint(a, m_anchorA));
    // Each anchor is its own body's point, so the bodies are held with the
    // two points together.
    def.localAnchorA = a->GetLocalPoint(worldPoint(a, m_anchorA));
    def.localAnchorB = b->GetLocalPoint(worldPoint(b, m_anchorB));
    // A reference angle written before creation is the one wanted, not the
    // bodies' angle at that moment.
    if (m_referenceAngleSet)
        def.referenceAngle = Box2DUnits::toRadians(m_referenceAngle);
    def.collideConnected = collideConnected();
    m_def.localAnchorA = def.localAnchorA;
    m_def.localAnchorB = def.localAnchorB;
    auto *created = static_cast<b2WeldJoint *>(world->CreateJoint(&def));
    applySpring(created);
    return created;
}

void Box2DWeldJoint::massesChanged()
{
    // Stiffness and damping depend on the bodies' inertia, so an unchanged frequency needs new
    // values.
    applySpring(weld());
}

// With body inertias 4 and 4 the effective inertia is 2, so 1 Hz at ratio 0.5 gives a stiffness of
// about 79 and a damping of about 12.6. The joint must not be null.
void Box2DWeldJoint::applySpring(b2WeldJoint *joint) const
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    // At frequency 0 both stay 0, which Box2D treats as a rigid weld whatever the damping ratio.
    if (m_frequencyHz > 0.0f)
        b2AngularStiffness(stiffness, damping, m_frequencyHz, m_dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}
