#pragma once

#include "physics/Box2DJoint.h"

// Pulls a point of the moving body towards a target, as a finger dragging it.
// Without a separate collision body the pull is against a static body of its
// own.
class Box2DMouseJoint : public Box2DJoint
{
    Q_OBJECT
    Q_PROPERTY(float maxForce READ maxForce WRITE setMaxForce NOTIFY maxForceChanged)
    Q_PROPERTY(float frequencyHz READ frequencyHz WRITE setFrequencyHz NOTIFY frequencyHzChanged)
    Q_PROPERTY(float dampingRatio READ dampingRatio WRITE setDampingRatio NOTIFY dampingRatioChanged)
    Q_PROPERTY(QPointF targetPoint READ targetPoint WRITE setTargetPoint NOTIFY targetPointChanged)
    Q_PROPERTY(Box2DBody *collisionBody READ bodyA WRITE setBodyA NOTIFY collisionBodyChanged)
    Q_PROPERTY(Box2DBody *movingBody READ bodyB WRITE setBodyB NOTIFY movingBodyChanged)
    Q_PROPERTY(Box2DBody *targetBody READ bodyB WRITE setBodyB NOTIFY movingBodyChanged)

public:
    explicit Box2DMouseJoint(QObject *parent = nullptr);
    // Ends the joint while its anchor body can still be released.
    ~Box2DMouseJoint() override;

    float maxForce() const { return m_def.maxForce; }
    void setMaxForce(float force);
    float frequencyHz() const { return m_frequencyHz; }
    void setFrequencyHz(float frequency);
    float dampingRatio() const { return m_dampingRatio; }
    void setDampingRatio(float ratio);
    QPointF targetPoint() const;
    void setTargetPoint(const QPointF &point);

Q_SIGNALS:
    void maxForceChanged();
    void frequencyHzChanged();
    void dampingRatioChanged();
    void targetPointChanged();
    void collisionBodyChanged();
    void movingBodyChanged();

protected:
    b2Joint *createJoint(b2World *world) override;
    QString invalidValue() const override;
    bool hasBodies() const override;
    void massesChanged() override;
    void jointGone(bool insideBox2D) override;

private:
    b2MouseJoint *mouse() const { return static_cast<b2MouseJoint *>(joint()); }
    void applySpring(b2MouseJoint *joint) const;

    b2MouseJointDef m_def;
    float m_frequencyHz = 5.0f;
    float m_dampingRatio = 0.7f;
    b2Body *m_anchorBody = nullptr;
};
