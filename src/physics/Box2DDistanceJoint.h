/*
 * Presents lengths and anchors in pixels while the Box2D definition beneath holds metres.
 * Frequency and damping ratio are kept apart from that definition, because Box2D takes stiffness
 * and damping, which depend on the bodies' masses and are recomputed by applySpring.
 */
#pragma once

#include "physics/Box2DJoint.h"

// Holds two anchor points at a distance: rigidly, or as a spring when it has
// a frequency.
class Box2DDistanceJoint : public Box2DJoint
{
    Q_OBJECT
    Q_PROPERTY(float length READ length WRITE setLength NOTIFY lengthChanged)
    Q_PROPERTY(float frequencyHz READ frequencyHz WRITE setFrequencyHz NOTIFY frequencyHzChanged)
    Q_PROPERTY(float dampingRatio READ dampingRatio WRITE setDampingRatio NOTIFY dampingRatioChanged)
    Q_PROPERTY(QPointF localAnchorA READ localAnchorA WRITE setLocalAnchorA NOTIFY localAnchorAChanged)
    Q_PROPERTY(QPointF localAnchorB READ localAnchorB WRITE setLocalAnchorB NOTIFY localAnchorBChanged)

public:
    explicit Box2DDistanceJoint(QObject *parent = nullptr);

    float length() const;
    void setLength(float length);
    float frequencyHz() const { return m_frequencyHz; }
    void setFrequencyHz(float frequency);
    float dampingRatio() const { return m_dampingRatio; }
    void setDampingRatio(float ratio);
    QPointF localAnchorA() const { return definitionAnchor(m_anchorA, m_def.localAnchorA); }
    void setLocalAnchorA(const QPointF &anchor);
    QPointF localAnchorB() const { return definitionAnchor(m_anchorB, m_def.localAnchorB); }
    void setLocalAnchorB(const QPointF &anchor);

Q_SIGNALS:
    void lengthChanged();
    void frequencyHzChanged();
    void dampingRatioChanged();
    void localAnchorAChanged();
    void localAnchorBChanged();

protected:
    b2Joint *createJoint(b2World *world) override;
    QString invalidValue() const override;
    void massesChanged() override;

private:
    // Null until the base class has made the joint; the cast holds because createJoint makes
    // nothing but a distance joint.
    b2DistanceJoint *distance() const { return static_cast<b2DistanceJoint *>(joint()); }
    void applySpring(b2DistanceJoint *joint);

    // In metres; creation writes back the local anchors and the length in use.
    b2DistanceJointDef m_def;
    // While false, the length comes from the distance between the anchors at creation.
    bool m_lengthSet = false;
    float m_frequencyHz = 0.0f;
    float m_dampingRatio = 0.0f;
    Anchor m_anchorA;
    Anchor m_anchorB;
};
