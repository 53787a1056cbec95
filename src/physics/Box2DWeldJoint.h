/*
 * Exposes a weld joint to QML as properties whose values live apart from the Box2D joint, so they
 * can be written before it exists. The protected overrides give the base class the validation,
 * creation and spring refresh particular to welds. Setters reach the living joint through weld.
 */
#pragma once

#include "physics/Box2DJoint.h"

// Glues two bodies together, rigidly or, with a frequency, springily.
// referenceAngle is in item degrees (clockwise), read back as written.
class Box2DWeldJoint : public Box2DJoint
{
    Q_OBJECT
    Q_PROPERTY(float referenceAngle READ referenceAngle WRITE setReferenceAngle NOTIFY referenceAngleChanged)
    Q_PROPERTY(float frequencyHz READ frequencyHz WRITE setFrequencyHz NOTIFY frequencyHzChanged)
    Q_PROPERTY(float dampingRatio READ dampingRatio WRITE setDampingRatio NOTIFY dampingRatioChanged)
    Q_PROPERTY(QPointF localAnchorA READ localAnchorA WRITE setLocalAnchorA NOTIFY localAnchorAChanged)
    Q_PROPERTY(QPointF localAnchorB READ localAnchorB WRITE setLocalAnchorB NOTIFY localAnchorBChanged)

public:
    explicit Box2DWeldJoint(QObject *parent = nullptr);

    float referenceAngle() const { return m_referenceAngle; }
    void setReferenceAngle(float angle);
    float frequencyHz() const { return m_frequencyHz; }
    void setFrequencyHz(float frequency);
    float dampingRatio() const { return m_dampingRatio; }
    void setDampingRatio(float ratio);
    // Passes on both the anchor as written, in pixels, and the one last used to create a joint, in
    // meters.
    QPointF localAnchorA() const { return definitionAnchor(m_anchorA, m_def.localAnchorA); }
    void setLocalAnchorA(const QPointF &anchor);
    QPointF localAnchorB() const { return definitionAnchor(m_anchorB, m_def.localAnchorB); }
    void setLocalAnchorB(const QPointF &anchor);

Q_SIGNALS:
    void referenceAngleChanged();
    void frequencyHzChanged();
    void dampingRatioChanged();
    void localAnchorAChanged();
    void localAnchorBChanged();

protected:
    b2Joint *createJoint(b2World *world) override;
    QString invalidValue() const override;
    void massesChanged() override;

private:
    // Null while there is no joint; the cast holds because createJoint makes only b2WeldJoint.
    b2WeldJoint *weld() const { return static_cast<b2WeldJoint *>(joint()); }
    void applySpring(b2WeldJoint *joint) const;

    // Copied for each creation; only the local anchors are written back to it.
    b2WeldJointDef m_def;
    float m_referenceAngle = 0.0f;
    // Tells a written 0 from the default; while false, a new joint takes the bodies' angle at that
    // moment.
    bool m_referenceAngleSet = false;
    float m_frequencyHz = 0.0f;
    float m_dampingRatio = 0.0f;
    Anchor m_anchorA;
    Anchor m_anchorB;
};
