/*
 * Declares the hinge joint's QML properties and its stored state. Property getters answer from
 * that state with or without a joint, while getJointAngle() and getJointSpeed() ask the live joint
 * and give 0 when there is none. Only the angles are converted between item and Box2D units.
 */
#pragma once

#include "physics/Box2DJoint.h"

// Lets body B turn about one point of body A. Angles are item degrees
// (clockwise), read back as written.
class Box2DRevoluteJoint : public Box2DJoint
{
    Q_OBJECT
    Q_PROPERTY(float lowerAngle READ lowerAngle WRITE setLowerAngle NOTIFY lowerAngleChanged)
    Q_PROPERTY(float upperAngle READ upperAngle WRITE setUpperAngle NOTIFY upperAngleChanged)
    Q_PROPERTY(float maxMotorTorque READ maxMotorTorque WRITE setMaxMotorTorque NOTIFY maxMotorTorqueChanged)
    Q_PROPERTY(float motorSpeed READ motorSpeed WRITE setMotorSpeed NOTIFY motorSpeedChanged)
    Q_PROPERTY(bool enableLimit READ enableLimit WRITE setEnableLimit NOTIFY enableLimitChanged)
    Q_PROPERTY(bool enableMotor READ enableMotor WRITE setEnableMotor NOTIFY enableMotorChanged)
    Q_PROPERTY(QPointF localAnchorA READ localAnchorA WRITE setLocalAnchorA NOTIFY localAnchorAChanged)

public:
    explicit Box2DRevoluteJoint(QObject *parent = nullptr);

    float lowerAngle() const { return m_lowerAngle; }
    void setLowerAngle(float angle);
    float upperAngle() const { return m_upperAngle; }
    void setUpperAngle(float angle);
    // Passed to Box2D without conversion, in newton meters.
    float maxMotorTorque() const { return m_def.maxMotorTorque; }
    void setMaxMotorTorque(float torque);
    // Goes to Box2D unchanged, in radians per second with positive values counter-clockwise, so
    // neither unit nor direction matches the angle properties.
    float motorSpeed() const { return m_def.motorSpeed; }
    void setMotorSpeed(float speed);
    bool enableLimit() const { return m_def.enableLimit; }
    void setEnableLimit(bool enable);
    bool enableMotor() const { return m_def.enableMotor; }
    void setEnableMotor(bool enable);
    QPointF localAnchorA() const { return definitionAnchor(m_anchorA, m_def.localAnchorA); }
    void setLocalAnchorA(const QPointF &anchor);

    // Box2D's angle of the joint, in item degrees.
    Q_INVOKABLE float getJointAngle() const;
    // In the same unit and direction as motorSpeed.
    Q_INVOKABLE float getJointSpeed() const;

Q_SIGNALS:
    void lowerAngleChanged();
    void upperAngleChanged();
    void maxMotorTorqueChanged();
    void motorSpeedChanged();
    void enableLimitChanged();
    void enableMotorChanged();
    void localAnchorAChanged();

protected:
    b2Joint *createJoint(b2World *world) override;
    QString invalidValue() const override;

private:
    // Null without a joint; the cast holds because createJoint() makes nothing but revolute
    // joints.
    b2RevoluteJoint *revolute() const { return static_cast<b2RevoluteJoint *>(joint()); }
    void applyLimits();

    // Its two angle limits are derived values: change m_lowerAngle or m_upperAngle and call
    // applyLimits() instead of writing them here.
    b2RevoluteJointDef m_def;
    // Kept in degrees so that reading back involves no rounding through radians.
    float m_lowerAngle = 0.0f;
    float m_upperAngle = 0.0f;
    Anchor m_anchorA;
};
