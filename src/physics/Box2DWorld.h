#pragma once

#include "frame/ISchedulable.h"
#include "physics/Box2DFixture.h"
#include "physics/ContactEvent.h"

#include <box2d/box2d.h>

#include <QPointer>
#include <QQuickItem>

#include <initializer_list>
#include <memory>
#include <vector>

class Box2DBody;
class Box2DDestructionListener;
class ContactListener;
class KelvoScheduler;
class QQmlEngine;

// Owns one Box2D world, steps it from the frame scheduler, delivers the
// contact signals of the step and then moves every body's items.
class Box2DWorld : public QQuickItem, public ISchedulable
{
    Q_OBJECT
    Q_INTERFACES(ISchedulable)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(float timeStep READ timeStep WRITE setTimeStep)
    Q_PROPERTY(float timeScale READ timeScale WRITE setTimeScale)
    Q_PROPERTY(int velocityIterations READ velocityIterations WRITE setVelocityIterations)
    Q_PROPERTY(int positionIterations READ positionIterations WRITE setPositionIterations)
    Q_PROPERTY(int frameTime READ frameTime WRITE setFrameTime)
    Q_PROPERTY(QPointF gravity READ gravity WRITE setGravity NOTIFY gravityChanged)

public:
    explicit Box2DWorld(QQuickItem *parent = nullptr);
    ~Box2DWorld() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    float timeStep() const { return m_timeStep; }
    void setTimeStep(float timeStep);
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }
    int velocityIterations() const { return m_velocityIterations; }
    void setVelocityIterations(int iterations) { m_velocityIterations = iterations; }
    int positionIterations() const { return m_positionIterations; }
    void setPositionIterations(int iterations) { m_positionIterations = iterations; }
    int frameTime() const { return m_frameTime; }
    void setFrameTime(int frameTime) { m_frameTime = frameTime; }
    QPointF gravity() const { return m_gravity; }
    void setGravity(const QPointF &gravity);

    Q_INVOKABLE Box2DBody *bodyAt(const QPointF &point) const;

    b2World *world() const { return m_world.get(); }
    QList<Box2DBody *> registeredBodies() const { return m_bodies; }

    // Adopts a body that belongs to no world yet.
    void registerBody(Box2DBody *body);
    void unregisterBody(Box2DBody *body);

    // Box2D refuses to destroy anything while it steps (pre-solve handlers
    // run then); such destructions wait until the step is over.
    void destroyBody(b2Body *body);
    void destroyFixture(b2Fixture *fixture, Box2DFixture *item);
    void destroyJoint(b2Joint *joint);
    // A body changed while the world stepped: its changes are made after the step.
    void applyAfterStep(Box2DBody *body);
    // For bodies that must go while Box2D is destroying something else: they
    // go after the next step, or with the world.
    void destroyBodyLater(b2Body *body) { m_pendingBodies.append(body); }
    // A fixture's receivers of contact signals changed, or it joined the world: which signals are
    // heard is asked afresh before it is needed next.
    void contactReceiversChanged() { m_heardSignalsStale = true; }

    void scheduledUpdate(float dt) override;

Q_SIGNALS:
    void runningChanged();
    void gravityChanged();
    void stepped();
    void aboutToStep();

protected:
    void componentComplete() override;

private Q_SLOTS:
    void fixtureDestroyed(Box2DFixture *fixture);

private:
    void createWorld();
    void registerBodiesInTree();
    void findScheduler();
    void destroyPending();
    void applyChangesMadeDuringStep();
    void stepWorld(float dt, int heard);
    // Each takes the contact signals heard when it starts and returns them as they are when it ends.
    int deliverContactEvents(int heard);
    void deliverTouchingContacts(int heard);
    using ContactSignal = Box2DFixture::ContactSignal;
    static constexpr int bitOf(ContactSignal signal) { return 1 << int(signal); }
    // The contact signals with a receiver on any fixture, one bit each (bitOf).
    int heardContactSignals();
    int collectHeardContactSignals() const;
    void deliverEvents();
    static void deliver(const ContactEvent &event, Box2DFixture *to, Box2DFixture *other, const QPointF &normal);
    void forgetContactsOf(const Box2DFixture *fixture);
    void synchronizeBodies();

    std::unique_ptr<ContactListener> m_contactListener;
    std::unique_ptr<Box2DDestructionListener> m_destructionListener;
    std::unique_ptr<b2World> m_world;
    float m_timeStep = 1.0f / 60.0f;
    float m_timeScale = 1.0f;
    int m_velocityIterations = 5;
    int m_positionIterations = 5;
    int m_frameTime = 16;
    QPointF m_gravity = QPointF(0, -10);
    bool m_running = true;
    QList<Box2DBody *> m_bodies;
    QPointer<KelvoScheduler> m_scheduler;
    QPointer<QQmlEngine> m_engine;
    QList<b2Body *> m_pendingBodies;
    QList<b2Fixture *> m_pendingFixtures;
    QList<b2Joint *> m_pendingJoints;
    QList<QPointer<Box2DBody>> m_changedDuringStep;
    // Reused from step to step, so that a step allocates nothing.
    std::vector<ContactEvent> m_deliveredEvents;
    std::vector<Box2DBody *> m_synchronizedBodies;
    int m_heardSignals = 0;
    bool m_heardSignalsStale = true;
};
