/*
 * Declares the rope joint's QML properties and stored state. Each anchor has two forms: the pixels
 * written by the user, and the body-local point in meters last given to Box2D, which is read only
 * while the first is not set.
 */
#pragma once

#include "physics/Box2DJoint.h"

// Keeps two anchor points no farther apart than maxLength; they may come as
// close as they like.
class Box2DRopeJoint : public Box2DJoint
{
    Q_OBJECT
    Q_PROPERTY(float maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)
    Q_PROPERTY(QPointF localAnchorA READ localAnchorA WRITE setLocalAnchorA NOTIFY localAnchorAChanged)
    Q_PROPERTY(QPointF localAnchorB READ localAnchorB WRITE setLocalAnchorB NOTIFY localAnchorBChanged)

public:
    explicit Box2DRopeJoint(QObject *parent = nullptr);

    float maxLength() const;
    void setMaxLength(float length);
    QPointF localAnchorA() const { return anchorPixels(m_anchorA, m_localAnchorA); }
    void setLocalAnchorA(const QPointF &anchor);
    QPointF localAnchorB() const { return anchorPixels(m_anchorB, m_localAnchorB); }
    void setLocalAnchorB(const QPointF &anchor);

Q_SIGNALS:
    void maxLengthChanged();
    void localAnchorAChanged();
    void localAnchorBChanged();
    void frequencyHzChanged();
    void dampingRatioChanged();

protected:
    b2Joint *createJoint(b2World *world) override;
    QString invalidValue() const override;

private:
    // Null without a joint. The type is b2DistanceJoint because that is what createJoint() makes.
    b2DistanceJoint *rope() const { return static_cast<b2DistanceJoint *>(joint()); }
    static QPointF anchorPixels(const Anchor &anchor, const b2Vec2 &localAnchor);
    static b2Vec2 localPoint(const b2Body *body, const Anchor &anchor);

    // In meters, while the property is in pixels.
    float m_maxLength = 0.0f;
    // Only setMaxLength() looks at this; a joint created before any write gets length 0.
    bool m_maxLengthSet = false;
    Anchor m_anchorA;
    Anchor m_anchorB;
    // Before the first joint, unset anchors read as 32 pixels left and right.
    b2Vec2 m_localAnchorA = b2Vec2(-1.0f, 0.0f);
    b2Vec2 m_localAnchorB = b2Vec2(1.0f, 0.0f);
};
