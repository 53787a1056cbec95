/*
 * Stores length, spring and anchors as they are written, and turns them into a Box2D distance
 * joint when the base class calls createJoint, after invalidValue has found nothing to refuse.
 * Length and spring settings reach a live joint through applySpring, which also runs when the
 * bodies' masses change. Anchors are read at creation only, so a later write changes just the
 * stored value.
 */
#include "physics/Box2DDistanceJoint.h"

#include "physics/Box2DUnits.h"

namespace {

// Far beyond any scene, yet finite: Box2D's solver scales the limit by the
// inverse time step.
constexpr float kUnlimitedLength = 1.0e6f;

} // namespace

Box2DDistanceJoint::Box2DDistanceJoint(QObject *parent)
    : Box2DJoint(parent)
{
}

float Box2DDistanceJoint::length() const
{
    return (distance() ? distance()->GetLength() : m_def.length) * Box2DUnits::kPixelsPerMeter;
}

void Box2DDistanceJoint::setLength(float length)
{
    const float meters = Box2DUnits::toMeters(length);
    // Without the m_lengthSet test, a first write equal to the definition's default would be
    // dropped, and creation would take the distance between the anchors instead.
    if (m_lengthSet && m_def.length == meters)
        return;
    m_def.length = meters;
    m_lengthSet = true;
    if (distance() && acceptsLive("length", length)) {
        if (length < 0.0f)
            warn(describe("length", length) + QStringLiteral(" is negative, not applied"));
        else
            applySpring(distance());
    }
    Q_EMIT lengthChanged();
}

void Box2DDistanceJoint::setFrequencyHz(float frequency)
{
    if (m_frequencyHz == frequency)
        return;
    m_frequencyHz = frequency;
    if (distance() && acceptsLive("frequencyHz", frequency) && frequency >= 0.0f)
        applySpring(distance());
    Q_EMIT frequencyHzChanged();
}

void Box2DDistanceJoint::setDampingRatio(float ratio)
{
    if (m_dampingRatio == ratio)
        return;
    m_dampingRatio = ratio;
    if (distance() && acceptsLive("dampingRatio", ratio) && ratio >= 0.0f)
        applySpring(distance());
    Q_EMIT dampingRatioChanged();
}

void Box2DDistanceJoint::setLocalAnchorA(const QPointF &anchor)
{
    if (m_anchorA.set && m_anchorA.pixels == anchor)
        return;
    m_anchorA = {anchor, true};
    Q_EMIT localAnchorAChanged();
}

void Box2DDistanceJoint::setLocalAnchorB(const QPointF &anchor)
{
    if (m_anchorB.set && m_anchorB.pixels == anchor)
        return;
    m_anchorB = {anchor, true};
    Q_EMIT localAnchorBChanged();
}

QString Box2DDistanceJoint::invalidValue() const
{
    QString invalid = invalidBodiesOrAnchors({{"localAnchorA", &m_anchorA}, {"localAnchorB", &m_anchorB}});
    if (invalid.isEmpty())
        invalid = firstNotFinite({{"length", m_def.length}, {"frequencyHz", m_frequencyHz}, {"dampingRatio", m_dampingRatio}});
    if (invalid.isEmpty() && m_lengthSet && m_def.length < 0.0f)
        invalid = describe("length", length()) + QStringLiteral(" is negative");
    if (invalid.isEmpty() && (m_frequencyHz < 0.0f || m_dampingRatio < 0.0f))
        invalid = QStringLiteral("frequencyHz %1 and dampingRatio %2 must not be negative")
                      .arg(double(m_frequencyHz)).arg(double(m_dampingRatio));
    return invalid;
}

b2Joint *Box2DDistanceJoint::createJoint(b2World *world)
{
    b2DistanceJointDef def = m_def;
    // Initialize works out both local anchors and sets the length to the distance between the two
    // world points, so a length that was written must be put back after it.
    def.Initialize(boxBodyA(), boxBodyB(), worldPoint(boxBodyA(), m_anchorA), worldPoint(boxBodyB(), m_anchorB));
    if (m_lengthSet)
        def.length = m_def.length;
    def.collideConnected = collideConnected();
    // Kept so that the getters can report the anchor Box2D was given where none was written.
    m_def.localAnchorA = def.localAnchorA;
    m_def.localAnchorB = def.localAnchorB;
    m_def.length = def.length;
    auto *created = static_cast<b2DistanceJoint *>(world->CreateJoint(&def));
    applySpring(created);
    // Box2D raises a length below its linear slop, so the value in force is read back.
    m_def.length = created->GetLength();
    return created;
}

void Box2DDistanceJoint::massesChanged()
{
    applySpring(distance());
}

// Box2D's distance joint is slack between its two limits unless a spring
// pulls it to its length: a rigid joint pins both limits to the length.
void Box2DDistanceJoint::applySpring(b2DistanceJoint *joint)
{
    const float length = joint->SetLength(m_def.length);
    float stiffness = 0.0f;
    float damping = 0.0f;
    // Widened first: each limit is clamped by the other.
    joint->SetMaxLength(kUnlimitedLength);
    // Stiffness follows from the masses: two 2 kg bodies have a reduced mass of 1 kg, so 2 Hz
    // gives about 158 N/m.
    if (m_frequencyHz > 0.0f) {
        b2LinearStiffness(stiffness, damping, m_frequencyHz, m_dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        joint->SetMinLength(0.0f);
    } else {
        // Shortening from 3 m to 2 m: with the maximum already wide, the minimum drops to 2 and
        // the maximum can follow. Lowered first, the maximum would be held at 3.
        joint->SetMinLength(length);
        joint->SetMaxLength(length);
    }
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}
