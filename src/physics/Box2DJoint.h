#pragma once

#include "physics/Box2DBody.h"
#include "physics/Box2DWorld.h"

#include <box2d/box2d.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlParserStatus>

#include <initializer_list>
#include <utility>

// A connection between two bodies. It waits until its world and both bodies'
// Box2D bodies exist (and, in a document, until the document is complete, so
// that the order in which properties arrive does not matter), then creates
// its Box2D joint once. Whatever ends the Box2D joint (the joint object, either
// body, the world) ends it exactly once.
class Box2DJoint : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool collideConnected READ collideConnected WRITE setCollideConnected NOTIFY collideConnectedChanged)
    Q_PROPERTY(Box2DWorld *world READ world WRITE setWorld NOTIFY worldChanged)
    Q_PROPERTY(Box2DBody *bodyA READ bodyA WRITE setBodyA NOTIFY bodyAChanged)
    Q_PROPERTY(Box2DBody *bodyB READ bodyB WRITE setBodyB NOTIFY bodyBChanged)
    Q_PROPERTY(bool created READ isCreated NOTIFY createdChanged)

public:
    explicit Box2DJoint(QObject *parent = nullptr);
    ~Box2DJoint() override;

    bool collideConnected() const { return m_collideConnected; }
    void setCollideConnected(bool collideConnected);
    Box2DWorld *world() const { return m_world; }
    void setWorld(Box2DWorld *world);
    Box2DBody *bodyA() const { return m_bodyA; }
    void setBodyA(Box2DBody *body);
    Box2DBody *bodyB() const { return m_bodyB; }
    void setBodyB(Box2DBody *body);
    bool isCreated() const { return m_joint != nullptr; }

    b2Joint *joint() const { return m_joint; }

    // Box2D has destroyed the joint together with one of its bodies: forget
    // it, report it, and let the object go.
    void nullifyJoint();
    // Destroys the Box2D joint now (the world is going).
    void cleanup();

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void collideConnectedChanged();
    void worldChanged();
    void bodyAChanged();
    void bodyBChanged();
    void createdChanged();
    // The Box2D joint ended because a body or the world went.
    void jointDestroyed();

protected:
    // Builds the Box2D joint from the stored properties; called once, with
    // both bodies (or, for the mouse joint, the moving one) ready.
    virtual b2Joint *createJoint(b2World *world) = 0;
    // Names the first value Box2D cannot take, with the value, or is empty.
    virtual QString invalidValue() const { return {}; }
    // The bodies' masses changed since the stiffness was computed.
    virtual void massesChanged() {}
    // The Box2D joint is gone; derived joints drop what they made with it.
    // `insideBox2D`: Box2D is destroying a body and nothing may be destroyed now.
    virtual void jointGone(bool insideBox2D) { Q_UNUSED(insideBox2D) }
    // Whether the joint may be made with what is set so far.
    virtual bool hasBodies() const;

    void warn(const QString &message) const;
    // Live values reach Box2D only when finite; otherwise a warning.
    bool acceptsLive(const char *property, float value) const;
    bool acceptsLive(const char *property, const QPointF &point) const;

    b2Body *boxBodyA() const;
    b2Body *boxBodyB() const;
    void tryCreateJoint();

    // An anchor as written in pixels, world-aligned, from the body's centre of mass.
    struct Anchor
    {
        QPointF pixels;
        bool set = false;
    };
    static b2Vec2 worldPoint(const b2Body *body, const Anchor &anchor);
    static QPointF definitionAnchor(const Anchor &anchor, const b2Vec2 &localAnchor);
    static QString describe(const char *property, const QPointF &point);
    static QString describe(const char *property, float value);
    // The first of these problems, or empty: the same body twice, an anchor that is not finite.
    QString invalidBodiesOrAnchors(std::initializer_list<std::pair<const char *, const Anchor *>> anchors) const;
    static QString firstNotFinite(std::initializer_list<std::pair<const char *, float>> values);

private:
    bool attachBody(QPointer<Box2DBody> &slot, Box2DBody *body, const char *property);
    void onWorldAboutToStep();
    QString className() const;

    QPointer<Box2DWorld> m_world;
    QPointer<Box2DBody> m_bodyA;
    QPointer<Box2DBody> m_bodyB;
    bool m_collideConnected = false;
    bool m_complete = true;
    bool m_made = false;
    b2Joint *m_joint = nullptr;
    float m_massA = 0.0f;
    float m_massB = 0.0f;
};
