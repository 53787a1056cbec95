/*
 * Exposes a physics body to QML as an item whose properties can be set with or without a body
 * behind them. The members hold the wanted values; the b2Body is built from them once initialize()
 * has given a world and the item is complete, and cleanup() ends that binding. In between,
 * synchronize() brings items and body together after a step, and applyChangesMadeDuringStep()
 * catches up on what a locked world could not take. Fixtures and target are separate objects that
 * this class refers to but does not delete.
 */
#pragma once

#include <box2d/box2d.h>

#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>

class Box2DFixture;
class Box2DWorld;

// One Box2D body bound to items: its own, or a target item such as a game
// entity. After each step the simulated pose is copied onto the items; moves
// of the items from outside move the Box2D body.
class Box2DBody : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(float linearDamping READ linearDamping WRITE setLinearDamping NOTIFY linearDampingChanged)
    Q_PROPERTY(float angularDamping READ angularDamping WRITE setAngularDamping NOTIFY angularDampingChanged)
    Q_PROPERTY(int bodyType READ bodyType WRITE setBodyType NOTIFY bodyTypeChanged)
    Q_PROPERTY(bool bullet READ isBullet WRITE setBullet NOTIFY bulletChanged)
    Q_PROPERTY(bool sleepingAllowed READ sleepingAllowed WRITE setSleepingAllowed NOTIFY sleepingAllowedChanged)
    Q_PROPERTY(bool fixedRotation READ fixedRotation WRITE setFixedRotation NOTIFY fixedRotationChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QPointF linearVelocity READ linearVelocity WRITE setLinearVelocity NOTIFY linearVelocityChanged)
    Q_PROPERTY(float angularVelocity READ angularVelocity WRITE setAngularVelocity NOTIFY angularVelocityChanged)
    Q_PROPERTY(QQmlListProperty<Box2DFixture> fixtures READ fixtures)
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool collisionTestingOnlyMode READ collisionTestingOnlyMode WRITE setCollisionTestingOnlyMode NOTIFY collisionTestingOnlyModeChanged)
    Q_PROPERTY(QPointF force READ force WRITE setForce NOTIFY forceChanged)
    Q_PROPERTY(float torque READ torque WRITE setTorque NOTIFY torqueChanged)
    Q_PROPERTY(float gravityScale READ gravityScale WRITE setGravityScale NOTIFY gravityScaleChanged)
    Q_PROPERTY(bool isAwake READ isAwake NOTIFY isAwakeChanged)

public:
    // The values are Box2D's own, which lets setBodyType() cast a checked number straight to
    // b2BodyType.
    enum BodyType { Static = b2_staticBody, Kinematic = b2_kinematicBody, Dynamic = b2_dynamicBody };
    Q_ENUM(BodyType)

    explicit Box2DBody(QQuickItem *parent = nullptr);
    ~Box2DBody() override;

    float linearDamping() const { return m_linearDamping; }
    void setLinearDamping(float damping);
    float angularDamping() const { return m_angularDamping; }
    void setAngularDamping(float damping);
    // An int, so that documents may write numbers as well as Body.Static.
    int bodyType() const { return m_bodyType; }
    void setBodyType(int type);
    bool isBullet() const { return m_bullet; }
    void setBullet(bool bullet);
    bool sleepingAllowed() const { return m_sleepingAllowed; }
    void setSleepingAllowed(bool allowed);
    bool fixedRotation() const { return m_fixedRotation; }
    void setFixedRotation(bool fixed);
    bool active() const { return m_active; }
    void setActive(bool active);
    QPointF linearVelocity() const { return m_linearVelocity; }
    void setLinearVelocity(const QPointF &velocity);
    float angularVelocity() const { return m_angularVelocity; }
    void setAngularVelocity(float velocity);
    QQmlListProperty<Box2DFixture> fixtures();
    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool collisionTestingOnlyMode() const { return m_collisionTestingOnlyMode; }
    void setCollisionTestingOnlyMode(bool enabled);
    QPointF force() const { return m_force; }
    void setForce(const QPointF &force);
    float torque() const { return m_torque; }
    void setTorque(float torque);
    float gravityScale() const { return m_gravityScale; }
    void setGravityScale(float scale);
    bool isAwake() const { return m_isAwake; }

    Q_INVOKABLE void applyForce(const QPointF &force, const QPointF &point);
    Q_INVOKABLE void applyLinearImpulse(const QPointF &impulse, const QPointF &point);
    Q_INVOKABLE void applyTorque(qreal torque);
    Q_INVOKABLE QPointF getWorldCenter() const;
    Q_INVOKABLE QPointF getWorldVector(const QPointF &localVector) const;

    // Binds the body to a world, creating the Box2D body now or, if the item
    // is not complete yet, when it completes. A body bound to one world
    // ignores every other.
    void initialize(Box2DWorld *world);
    // Destroys the Box2D body and forgets the world.
    void cleanup();
    // Matches the poses, reads the velocities back and applies force and torque. It returns early
    // without a body, or for one that has rested since the last call.
    void synchronize();
    // Makes what was asked while the world stepped.
    void applyChangesMadeDuringStep();

    // Null until createBody() has made the body, and again after cleanup().
    b2Body *body() const { return m_body; }
    Box2DWorld *world() const;
    QList<Box2DFixture *> fixtureList() const { return m_fixtures; }
    // Takes the fixture off the list and has the world destroy its Box2D part. The fixture must
    // not be null.
    void removeFixture(Box2DFixture *fixture);

    // Pixels: the item's position plus the target's, or the item's alone without a target. The
    // body is created at this pose.
    QPointF getPositionWithTarget() const;
    float getRotationWithTarget() const;

Q_SIGNALS:
    void linearDampingChanged();
    void angularDampingChanged();
    void bodyTypeChanged();
    void bulletChanged();
    void sleepingAllowedChanged();
    void fixedRotationChanged();
    void activeChanged();
    void linearVelocityChanged();
    void angularVelocityChanged();
    void targetChanged();
    void collisionTestingOnlyModeChanged();
    void forceChanged();
    void torqueChanged();
    void gravityScaleChanged();
    void isAwakeChanged();
    // Sent after the listed fixtures had their createFixture() call, so handlers can already use
    // body().
    void bodyCreated();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private Q_SLOTS:
    void onTargetDestroyed();

private:
    // The callbacks behind the QML list are static and find their body in list->object.
    static void appendFixture(QQmlListProperty<Box2DFixture> *list, Box2DFixture *fixture);
    static qsizetype fixtureCount(QQmlListProperty<Box2DFixture> *list);
    static Box2DFixture *fixtureAt(QQmlListProperty<Box2DFixture> *list, qsizetype index);

    void createBody();
    // True while the world steps: the body is then queued and the caller must leave Box2D alone.
    bool deferredWhileLocked();
    void followRotation();
    bool restsAsLastWritten() const;
    void synchronizePose();
    void applyContinuousForces();
    void moveBodyTo(const QPointF &position);
    void turnBodyTo(float rotation);

    // Belongs to the b2World, so it is given back through Box2DWorld::destroyBody() and not
    // deleted here.
    b2Body *m_body = nullptr;
    // Becomes null by itself if the world is destroyed first, so it is tested before use.
    QPointer<Box2DWorld> m_world;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    BodyType m_bodyType = Dynamic;
    bool m_bullet = false;
    bool m_sleepingAllowed = true;
    bool m_fixedRotation = false;
    bool m_active = true;
    QPointF m_linearVelocity;
    float m_angularVelocity = 0.0f;
    // True while synchronize() runs, which keeps the item and velocity changes it makes from being
    // sent back to the body.
    bool m_synchronizing = false;
    // Set when initialize() came before the item was complete; componentComplete() then creates
    // the body.
    bool m_initializePending = false;
    // Holds no nulls and no duplicates, as appendFixture() sees to.
    QList<Box2DFixture *> m_fixtures;
    QPointer<QQuickItem> m_target;
    bool m_collisionTestingOnlyMode = false;
    // The state at the last synchronize(), not a live one. Starting as false makes the first pass
    // with an awake body report a change.
    bool m_isAwake = false;
    // Where the target was last put by this class, or found after a move by someone else; a
    // difference decides who follows whom.
    QPointF m_lastTargetPosition;
    float m_lastTargetRotation = 0.0f;
    // False until a rotation of the target has been recorded; m_lastTargetRotation means nothing
    // before that.
    bool m_lastTargetRotationValid = false;
    float m_torque = 0.0f;
    // In the body's local axes, so its direction turns with the body.
    QPointF m_force;
    float m_gravityScale = 1.0f;
    // Box2D's pose when the items were last written from it.
    b2Vec2 m_writtenPosition = b2Vec2_zero;
    // Compared exactly in restsAsLastWritten(), so it must be stored as Box2D gives it, in radians
    // and without conversion.
    float m_writtenAngle = 0.0f;
};
