/*
 * Stores the settings of a hinge joint and builds the b2RevoluteJoint from them. Limits are held
 * twice: in item degrees for the properties, and in Box2D radians in the definition, which
 * applyLimits() derives from the first. Limits, motor values and switches are also forwarded to a
 * live joint, while a new anchor waits for the next createJoint(). Angles count from the pose the
 * bodies have at creation.
 */
#include "physics/Box2DRevoluteJoint.h"

#include "physics/Box2DUnits.h"

#include <cmath>

namespace {

constexpr qreal kAnchorTolerance = 0.00001;

bool sameAnchor(const QPointF &a, const QPointF &b)
{
    // Compares each axis by itself; a NaN coordinate matches nothing, not even itself.
    return std::fabs(a.x() - b.x()) <= kAnchorTolerance && std::fabs(a.y() - b.y()) <= kAnchorTolerance;
}

} // namespace

Box2DRevoluteJoint::Box2DRevoluteJoint(QObject *parent)
    : Box2DJoint(parent)
{
}

void Box2DRevoluteJoint::setLowerAngle(float angle)
{
    if (m_lowerAngle == angle)
        return;
    m_lowerAngle = angle;
    applyLimits();
    Q_EMIT lowerAngleChanged();
}

void Box2DRevoluteJoint::setUpperAngle(float angle)
{
    if (m_upperAngle == angle)
        return;
    m_upperAngle = angle;
    applyLimits();
    Q_EMIT upperAngleChanged();
}

// Item angles turn clockwise, Box2D's counter-clockwise: the item's upper
// limit is Box2D's lower one.
void Box2DRevoluteJoint::applyLimits()
{
    // Changing the sign reverses the order, hence the swap. With lower -30 and upper 90 degrees,
    // Box2D gets lower -1.571 and upper 0.524 radians. This comes before the check for a live
    // joint, so that a later createJoint() finds the limits converted.
    m_def.lowerAngle = Box2DUnits::toRadians(m_upperAngle);
    m_def.upperAngle = Box2DUnits::toRadians(m_lowerAngle);
    b2RevoluteJoint *live = revolute();
    if (!live || !acceptsLive("lowerAngle", m_lowerAngle) || !acceptsLive("upperAngle", m_upperAngle))
        return;
    // Bindings update one limit at a time: a pair that is crossed for a
    // moment waits for the other limit instead of reaching Box2D.
    if (m_def.lowerAngle > m_def.upperAngle) {
        warn(QStringLiteral("lowerAngle %1 is above upperAngle %2, limits not applied")
                 .arg(double(m_lowerAngle)).arg(double(m_upperAngle)));
        return;
    }
    live->SetLimits(m_def.lowerAngle, m_def.upperAngle);
}

void Box2DRevoluteJoint::setMaxMotorTorque(float torque)
{
    if (m_def.maxMotorTorque == torque)
        return;
    m_def.maxMotorTorque = torque;
    // The stored torque changes even when the live joint does not take it.
    if (revolute() && acceptsLive("maxMotorTorque", torque))
        revolute()->SetMaxMotorTorque(torque);
    Q_EMIT maxMotorTorqueChanged();
}

void Box2DRevoluteJoint::setMotorSpeed(float speed)
{
    if (m_def.motorSpeed == speed)
        return;
    m_def.motorSpeed = speed;
    if (revolute() && acceptsLive("motorSpeed", speed))
        revolute()->SetMotorSpeed(speed);
    Q_EMIT motorSpeedChanged();
}

void Box2DRevoluteJoint::setEnableLimit(bool enable)
{
    if (m_def.enableLimit == enable)
        return;
    m_def.enableLimit = enable;
    if (revolute())
        revolute()->EnableLimit(enable);
    Q_EMIT enableLimitChanged();
}

void Box2DRevoluteJoint::setEnableMotor(bool enable)
{
    if (m_def.enableMotor == enable)
        return;
    m_def.enableMotor = enable;
    if (revolute())
        revolute()->EnableMotor(enable);
    Q_EMIT enableMotorChanged();
}

void Box2DRevoluteJoint::setLocalAnchorA(const QPointF &anchor)
{
    // The first write is stored even if it equals the default, because it marks the anchor as set.
    if (m_anchorA.set && sameAnchor(m_anchorA.pixels, anchor))
        return;
    m_anchorA = {anchor, true};
    Q_EMIT localAnchorAChanged();
}

float Box2DRevoluteJoint::getJointAngle() const
{
    // toDegrees() also turns the direction: 0.524 radians counter-clockwise read as about -30
    // degrees.
    return revolute() ? Box2DUnits::toDegrees(revolute()->GetJointAngle()) : 0.0f;
}

float Box2DRevoluteJoint::getJointSpeed() const
{
    return revolute() ? revolute()->GetJointSpeed() : 0.0f;
}

QString Box2DRevoluteJoint::invalidValue() const
{
    QString invalid = invalidBodiesOrAnchors({{"localAnchorA", &m_anchorA}});
    if (invalid.isEmpty())
        invalid = firstNotFinite({{"lowerAngle", m_lowerAngle}, {"upperAngle", m_upperAngle},
                                  {"maxMotorTorque", m_def.maxMotorTorque}, {"motorSpeed", m_def.motorSpeed}});
    // Tested whether or not enableLimit is on. NaN would slip through this comparison, which is
    // why the finite check runs before it.
    if (invalid.isEmpty() && m_lowerAngle > m_upperAngle)
        invalid = QStringLiteral("lowerAngle %1 is above upperAngle %2").arg(double(m_lowerAngle)).arg(double(m_upperAngle));
    return invalid;
}

b2Joint *Box2DRevoluteJoint::createJoint(b2World *world)
{
    b2RevoluteJointDef def = m_def;
    // Takes the bodies, both local anchors and the reference angle from the current pose, so the
    // new joint starts at angle 0.
    def.Initialize(boxBodyA(), boxBodyB(), worldPoint(boxBodyA(), m_anchorA));
    def.collideConnected = collideConnected();
    // Written back for localAnchorA(), which hands it to definitionAnchor(); the rest of the local
    // copy is dropped.
    m_def.localAnchorA = def.localAnchorA;
    return world->CreateJoint(&def);
}
