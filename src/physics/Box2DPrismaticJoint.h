/*
 * Declares the sliding joint's QML properties and the state behind them. The property getters read
 * the stored definition, not the live joint, so they work before a joint exists and show the last
 * value written even if the joint did not take it. The two getJoint functions do ask the live
 * joint.
 */
#pragma once

#include "physics/Box2DJoint.h"
#include "physics/Box2DUnits.h"

// Lets body B slide along an axis fixed in body A, without turning.
class Box2DPrismaticJoint : public Box2DJoint
{
    Q_OBJECT
    Q_PROPERTY(float lowerTranslation READ lowerTranslation WRITE setLowerTranslation NOTIFY lowerTranslationChanged)
    Q_PROPERTY(float upperTranslation READ upperTranslation WRITE setUpperTranslation NOTIFY upperTranslationChanged)
    Q_PROPERTY(float maxMotorForce READ maxMotorForce WRITE setMaxMotorForce NOTIFY maxMotorForceChanged)
    Q_PROPERTY(float motorSpeed READ motorSpeed WRITE setMotorSpeed NOTIFY motorSpeedChanged)
    Q_PROPERTY(bool enableLimit READ enableLimit WRITE setEnableLimit NOTIFY enableLimitChanged)
    Q_PROPERTY(bool enableMotor READ enableMotor WRITE setEnableMotor NOTIFY enableMotorChanged)
    Q_PROPERTY(QPointF axis READ axis WRITE setAxis NOTIFY axisChanged)
    Q_PROPERTY(QPointF localAnchorA READ localAnchorA WRITE setLocalAnchorA NOTIFY localAnchorAChanged)

public:
    explicit Box2DPrismaticJoint(QObject *parent = nullptr);

    // Stored in meters, read in pixels: 2 meters give 64.
    float lowerTranslation() const { return m_def.lowerTranslation * Box2DUnits::kPixelsPerMeter; }
    void setLowerTranslation(float translation);
    float upperTranslation() const { return m_def.upperTranslation * Box2DUnits::kPixelsPerMeter; }
    void setUpperTranslation(float translation);
    // Passed to Box2D without conversion, in newtons.
    float maxMotorForce() const { return m_def.maxMotorForce; }
    void setMaxMotorForce(float force);
    // Not scaled from pixels as the translations are: Box2D takes it in meters per second along
    // the axis.
    float motorSpeed() const { return m_def.motorSpeed; }
    void setMotorSpeed(float speed);
    bool enableLimit() const { return m_def.enableLimit; }
    void setEnableLimit(bool enable);
    bool enableMotor() const { return m_def.enableMotor; }
    void setEnableMotor(bool enable);
    // Turns y back to the item's direction, undoing the flip in setAxis().
    QPointF axis() const { return QPointF(m_axis.x, -m_axis.y); }
    void setAxis(const QPointF &axis);
    QPointF localAnchorA() const { return definitionAnchor(m_anchorA, m_def.localAnchorA); }
    void setLocalAnchorA(const QPointF &anchor);

    // How far body B has moved along the axis, in pixels.
    Q_INVOKABLE float getJointTranslation() const;
    // In Box2D's meters per second, unlike getJointTranslation(); 0 without a joint.
    Q_INVOKABLE float getJointSpeed() const;

Q_SIGNALS:
    void lowerTranslationChanged();
    void upperTranslationChanged();
    void maxMotorForceChanged();
    void motorSpeedChanged();
    void enableLimitChanged();
    void enableMotorChanged();
    void axisChanged();
    void localAnchorAChanged();

protected:
    b2Joint *createJoint(b2World *world) override;
    QString invalidValue() const override;

private:
    // Null while there is no joint, so callers test it first. The cast relies on createJoint()
    // making only prismatic joints.
    b2PrismaticJoint *prismatic() const { return static_cast<b2PrismaticJoint *>(joint()); }
    void applyLimits();

    // Template for each new joint; createJoint() copies it and writes back only localAnchorA.
    b2PrismaticJointDef m_def;
    // In Box2D's y-up direction and not necessarily of unit length; the default points right.
    b2Vec2 m_axis = b2Vec2(1.0f, 0.0f);
    Anchor m_anchorA;
};
