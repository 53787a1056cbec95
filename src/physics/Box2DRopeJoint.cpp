/*
 * Builds a rope out of a b2DistanceJoint and keeps its length and anchors. A new length also
 * reaches a live joint, whereas new anchors wait for the next createJoint(). Once a joint is made,
 * the local anchors it used are kept, so that an anchor nobody set can still be read.
 */
#include "physics/Box2DRopeJoint.h"

#include "physics/Box2DUnits.h"

Box2DRopeJoint::Box2DRopeJoint(QObject *parent)
    : Box2DJoint(parent)
{
}

float Box2DRopeJoint::maxLength() const
{
    // Asks the live joint first, so a length it did not take is not reported while it exists.
    return (rope() ? rope()->GetMaxLength() : m_maxLength) * Box2DUnits::kPixelsPerMeter;
}

void Box2DRopeJoint::setMaxLength(float length)
{
    const float meters = Box2DUnits::toMeters(length);
    // The flag lets a first write of 0 through, although it equals the initial value, so that it
    // is signalled too.
    if (m_maxLengthSet && m_maxLength == meters)
        return;
    m_maxLength = meters;
    m_maxLengthSet = true;
    if (rope() && acceptsLive("maxLength", length)) {
        // The negative length stays stored, and invalidValue() reports it.
        if (length < 0.0f) {
            warn(describe("maxLength", length) + QStringLiteral(" is negative, not applied"));
        } else {
            qWarning("WARNING: Box2DRopeJoint: changing maxLength during the simulation is not supported, because "
                     "otherwise the joint would react spongy");
            rope()->SetMaxLength(meters);
            // The rest length follows the maximum, as in createJoint(), which gives both the same
            // value.
            rope()->SetLength(meters);
        }
    }
    Q_EMIT maxLengthChanged();
}

void Box2DRopeJoint::setLocalAnchorA(const QPointF &anchor)
{
    if (m_anchorA.set && m_anchorA.pixels == anchor)
        return;
    m_anchorA = {anchor, true};
    Q_EMIT localAnchorAChanged();
}

void Box2DRopeJoint::setLocalAnchorB(const QPointF &anchor)
{
    if (m_anchorB.set && m_anchorB.pixels == anchor)
        return;
    m_anchorB = {anchor, true};
    Q_EMIT localAnchorBChanged();
}

QPointF Box2DRopeJoint::anchorPixels(const Anchor &anchor, const b2Vec2 &localAnchor)
{
    // A set anchor is returned as written; otherwise the local point is converted, so (-1, 0)
    // meters read as (-32, 0) pixels.
    return anchor.set ? anchor.pixels : Box2DUnits::toPixels(localAnchor);
}

// Rope anchors are body-local: offsets from the body's own centre of mass
// that turn with the body.
b2Vec2 Box2DRopeJoint::localPoint(const b2Body *body, const Anchor &anchor)
{
    const b2Vec2 centre = body->GetLocalCenter();
    // With the centre at (0.5, -0.5) meters, an anchor of (32, 0) pixels gives (1.5, -0.5); an
    // unset one gives the centre itself.
    return anchor.set ? centre + Box2DUnits::toMeters(anchor.pixels) : centre;
}

QString Box2DRopeJoint::invalidValue() const
{
    QString invalid = invalidBodiesOrAnchors({{"localAnchorA", &m_anchorA}, {"localAnchorB", &m_anchorB}});
    if (invalid.isEmpty())
        invalid = firstNotFinite({{"maxLength", m_maxLength}});
    if (invalid.isEmpty() && m_maxLength < 0.0f)
        invalid = describe("maxLength", maxLength()) + QStringLiteral(" is negative");
    return invalid;
}

// A distance joint without a spring is slack between its limits: from zero
// to maxLength it is a rope.
b2Joint *Box2DRopeJoint::createJoint(b2World *world)
{
    b2DistanceJointDef def;
    def.bodyA = boxBodyA();
    def.bodyB = boxBodyB();
    def.localAnchorA = localPoint(def.bodyA, m_anchorA);
    def.localAnchorB = localPoint(def.bodyB, m_anchorB);
    def.length = m_maxLength;
    def.minLength = 0.0f;
    def.maxLength = m_maxLength;
    def.collideConnected = collideConnected();
    // From here on an unset anchor reads as the body's centre of mass instead of the initial
    // default.
    m_localAnchorA = def.localAnchorA;
    m_localAnchorB = def.localAnchorB;
    return world->CreateJoint(&def);
}
