/*
 * Stores the settings of a sliding joint in Box2D units and builds the b2PrismaticJoint from them.
 * Limits, motor values and the two switches also reach a joint that is already live; axis and
 * anchor are only read in createJoint(), so a change to them waits for the next joint.
 * invalidValue() names the first setting that cannot make a joint, or returns an empty string.
 * Translations count from the pose the bodies have when the joint is created.
 */
#include "physics/Box2DPrismaticJoint.h"

#include "physics/Box2DUnits.h"

#include <cmath>

namespace {

constexpr qreal kAnchorTolerance = 0.00001;

} // namespace

Box2DPrismaticJoint::Box2DPrismaticJoint(QObject *parent)
    : Box2DJoint(parent)
{
}

void Box2DPrismaticJoint::setLowerTranslation(float translation)
{
    const float meters = Box2DUnits::toMeters(translation);
    if (m_def.lowerTranslation == meters)
        return;
    m_def.lowerTranslation = meters;
    applyLimits();
    Q_EMIT lowerTranslationChanged();
}

void Box2DPrismaticJoint::setUpperTranslation(float translation)
{
    const float meters = Box2DUnits::toMeters(translation);
    if (m_def.upperTranslation == meters)
        return;
    m_def.upperTranslation = meters;
    applyLimits();
    Q_EMIT upperTranslationChanged();
}

void Box2DPrismaticJoint::applyLimits()
{
    b2PrismaticJoint *live = prismatic();
    // Both limits are checked, whichever one changed, because SetLimits() takes them as a pair.
    if (!live || !acceptsLive("lowerTranslation", lowerTranslation())
        || !acceptsLive("upperTranslation", upperTranslation()))
        return;
    // A pair crossed for a moment, while bindings update one limit after the other, waits.
    if (m_def.lowerTranslation > m_def.upperTranslation) {
        warn(QStringLiteral("lowerTranslation %1 is above upperTranslation %2, limits not applied")
                 .arg(double(lowerTranslation())).arg(double(upperTranslation())));
        return;
    }
    live->SetLimits(m_def.lowerTranslation, m_def.upperTranslation);
}

void Box2DPrismaticJoint::setMaxMotorForce(float force)
{
    if (m_def.maxMotorForce == force)
        return;
    m_def.maxMotorForce = force;
    // A value refused here stays stored, so the property reads it back while the live joint keeps
    // its old force.
    if (prismatic() && acceptsLive("maxMotorForce", force))
        prismatic()->SetMaxMotorForce(force);
    Q_EMIT maxMotorForceChanged();
}

void Box2DPrismaticJoint::setMotorSpeed(float speed)
{
    if (m_def.motorSpeed == speed)
        return;
    m_def.motorSpeed = speed;
    if (prismatic() && acceptsLive("motorSpeed", speed))
        prismatic()->SetMotorSpeed(speed);
    Q_EMIT motorSpeedChanged();
}

void Box2DPrismaticJoint::setEnableLimit(bool enable)
{
    if (m_def.enableLimit == enable)
        return;
    m_def.enableLimit = enable;
    if (prismatic())
        prismatic()->EnableLimit(enable);
    Q_EMIT enableLimitChanged();
}

void Box2DPrismaticJoint::setEnableMotor(bool enable)
{
    if (m_def.enableMotor == enable)
        return;
    m_def.enableMotor = enable;
    if (prismatic())
        prismatic()->EnableMotor(enable);
    Q_EMIT enableMotorChanged();
}

void Box2DPrismaticJoint::setAxis(const QPointF &axis)
{
    // Item y points down and Box2D's up, so a downward axis (0, 1) is stored as (0, -1). The
    // length is kept as given.
    const b2Vec2 stored(float(axis.x()), -float(axis.y()));
    if (stored == m_axis)
        return;
    m_axis = stored;
    Q_EMIT axisChanged();
}

void Box2DPrismaticJoint::setLocalAnchorA(const QPointF &anchor)
{
    // An anchor that was not set before is stored whatever its value, since being set matters by
    // itself. After that, a difference of up to the tolerance on both axes counts as no change.
    if (m_anchorA.set && std::fabs(m_anchorA.pixels.x() - anchor.x()) <= kAnchorTolerance
        && std::fabs(m_anchorA.pixels.y() - anchor.y()) <= kAnchorTolerance)
        return;
    m_anchorA = {anchor, true};
    Q_EMIT localAnchorAChanged();
}

float Box2DPrismaticJoint::getJointTranslation() const
{
    // A slide of 1.5 meters reads as 48 pixels; without a joint the result is 0.
    return prismatic() ? prismatic()->GetJointTranslation() * Box2DUnits::kPixelsPerMeter : 0.0f;
}

float Box2DPrismaticJoint::getJointSpeed() const
{
    return prismatic() ? prismatic()->GetJointSpeed() : 0.0f;
}

QString Box2DPrismaticJoint::invalidValue() const
{
    QString invalid = invalidBodiesOrAnchors({{"localAnchorA", &m_anchorA}});
    if (invalid.isEmpty())
        invalid = firstNotFinite({{"lowerTranslation", m_def.lowerTranslation}, {"upperTranslation", m_def.upperTranslation},
                                  {"maxMotorForce", m_def.maxMotorForce}, {"motorSpeed", m_def.motorSpeed},
                                  {"axis.x", m_axis.x}, {"axis.y", m_axis.y}});
    // Crossed limits are refused even while enableLimit is off.
    if (invalid.isEmpty() && m_def.lowerTranslation > m_def.upperTranslation)
        invalid = QStringLiteral("lowerTranslation %1 is above upperTranslation %2")
                      .arg(double(lowerTranslation())).arg(double(upperTranslation()));
    // Normalize() leaves a vector this short as it is, so createJoint() would pass on an axis that
    // is not of unit length.
    if (invalid.isEmpty() && !(m_axis.Length() > b2_epsilon))
        invalid = describe("axis", axis()) + QStringLiteral(" has no direction");
    return invalid;
}

b2Joint *Box2DPrismaticJoint::createJoint(b2World *world)
{
    b2PrismaticJointDef def = m_def;
    b2Vec2 axis = m_axis;
    // Works on a copy, so axis() still returns what was written: (3, 4) is stored as (3, -4) and
    // used as (0.6, -0.8).
    axis.Normalize();
    // Fills in the bodies, both local anchors, the local axis and the reference angle from the
    // current pose, replacing what the copied definition held for them.
    def.Initialize(boxBodyA(), boxBodyB(), worldPoint(boxBodyA(), m_anchorA), axis);
    def.collideConnected = collideConnected();
    // Kept for localAnchorA(), which passes this value to definitionAnchor() along with the
    // written anchor.
    m_def.localAnchorA = def.localAnchorA;
    return world->CreateJoint(&def);
}
