/*
 * Steps a particle system through the director with fixed frames and checks how many particles
 * live, when emission ends and which settings are clamped. init() gives each test and each data
 * row a new director with a running scene, running() adds a configured system to that scene, and
 * frames() advances the director. No real time passes, so the counts depend only on the number and
 * length of the frames.
 */
#include "engine/Director.h"
#include "engine/QuadParticleSystem.h"
#include "engine/Scene.h"

#include <QTest>
#include <cmath>
#include <limits>

using engine::QuadParticleSystem;
using engine::QuadParticleSystemPtr;

// Emission, life and the end of a quad particle system, stepped with fixed frames.
class TestParticlesSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void emissionFollowsRateLifeAndCapacity_data();
    void emissionFollowsRateLifeAndCapacity();
    void unusableRatesAreClamped_data();
    void unusableRatesAreClamped();
    void finiteSystemStopsAndRemovesItself();
    void resetAndStop();
    void capacityIsClamped();
    void bothModesKeepTheirParameters();

private:
    QuadParticleSystemPtr running(int capacity, float rate, float life);
    // With the default step, 30 frames make half a second and 60 a whole one.
    static void frames(int count, float dt = 1.0f / 60);
    engine::ScenePtr scene;
};

void TestParticlesSystem::init()
{
    // Comes before the new scene is run, so that nothing from the previous test is stepped along
    // with it.
    engine::Director::resetInstance();
    scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
}

// No frame has passed when the system is returned, so a test can still set its duration or
// auto-removal before the first particle is due.
QuadParticleSystemPtr TestParticlesSystem::running(int capacity, float rate, float life)
{
    const QuadParticleSystemPtr system = QuadParticleSystem::create(capacity);
    system->setEmissionRate(rate);
    system->setLife(life);
    scene->addChild(system);
    return system;
}

void TestParticlesSystem::frames(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        engine::Director::instance().update(dt);
}

void TestParticlesSystem::emissionFollowsRateLifeAndCapacity_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("life");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    // Ten a second for 0.5 s makes 5; the sum of thirty rounded steps may fall just short of the
    // fifth, hence 4 is accepted.
    QTest::newRow("ten a second for half a second") << 100 << 10.0f << 5.0f << 30 << 4 << 5;
    // 500 particles would be due in half a second, and none of them dies within 5 s, so the count
    // stays at the capacity of 20.
    QTest::newRow("capacity caps the living") << 20 << 1000.0f << 5.0f << 30 << 20 << 20;
    // 60 a second times 0.5 s gives 30 living. The 120 frames last four lifetimes, and 28 to 31
    // allows for births and deaths that fall on a frame's edge.
    QTest::newRow("steady state of rate times life") << 1000 << 60.0f << 0.5f << 120 << 28 << 31;
    QTest::newRow("no life, no particles") << 100 << 50.0f << 0.0f << 30 << 0 << 0;
}

void TestParticlesSystem::emissionFollowsRateLifeAndCapacity()
{
    QFETCH(int, capacity);
    QFETCH(float, rate);
    QFETCH(float, life);
    QFETCH(int, frames);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    const QuadParticleSystemPtr system = running(capacity, rate, life);
    // The fetched variable hides the method of the same name, so the call needs the class name.
    TestParticlesSystem::frames(frames);
    QVERIFY2(system->particleCount() >= lowest && system->particleCount() <= highest,
             qPrintable(QString::number(system->particleCount())));
}

void TestParticlesSystem::unusableRatesAreClamped_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("stored");
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
    QTest::newRow("negative") << -5.0f << 0.0f;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << QuadParticleSystem::MaximumEmissionRate;
}

void TestParticlesSystem::unusableRatesAreClamped()
{
    QFETCH(float, rate);
    QFETCH(float, stored);
    const QuadParticleSystemPtr system = running(50, rate, 1);
    QCOMPARE(system->emissionRate(), stored);
    // A frame ends, and an endless rate fills the system at once.
    frames(2);
    // A life of 1 s outlasts the two frames, so no death lowers the count: the infinite rate gives
    // the full 50, the two rates stored as 0 give none.
    QCOMPARE(system->particleCount(), stored > 0 ? 50 : 0);
}

void TestParticlesSystem::finiteSystemStopsAndRemovesItself()
{
    const QuadParticleSystemPtr system = running(100, 20, 0.5f);
    system->setDuration(1);
    system->setAutoRemoveOnFinish(true);
    // Half of the one-second duration has passed, so the system is still emitting.
    frames(30);
    QVERIFY(system->isActive());
    // After 62 frames, about 1.03 s, emission is over, but particles born in the last half second
    // live on and keep the system in the scene.
    frames(32);
    QVERIFY(!system->isActive());
    QVERIFY(system->particleCount() > 0);
    QVERIFY(system->parent());
    // At 93 frames, about 1.55 s, even a particle born at 1 s has outlived its 0.5 s. The local
    // pointer keeps the system alive for the checks after the scene has let go of it.
    frames(31);
    QCOMPARE(system->particleCount(), 0);
    QVERIFY(!system->parent());
    QCOMPARE(scene->childCount(), 0);
}

void TestParticlesSystem::resetAndStop()
{
    const QuadParticleSystemPtr system = running(100, 30, 2);
    frames(30);
    const int living = system->particleCount();
    QVERIFY(living > 10);
    system->stopSystem();
    QVERIFY(!system->isActive());
    // The oldest particle is about 1 s old by the end of these frames and lives for 2 s, so the
    // count must stay exactly as it was.
    frames(30);
    QCOMPARE(system->particleCount(), living);
    system->resetSystem();
    QVERIFY(system->isActive());
    QCOMPARE(system->particleCount(), 0);
    frames(30);
    QVERIFY(system->particleCount() > 10);
}

void TestParticlesSystem::capacityIsClamped()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("clamped"));
    const QuadParticleSystemPtr huge = QuadParticleSystem::create(std::numeric_limits<int>::max());
    QCOMPARE(huge->totalParticles(), QuadParticleSystem::MaximumCapacity);
    QCOMPARE(QuadParticleSystem::create(-3)->totalParticles(), 0);
}

void TestParticlesSystem::bothModesKeepTheirParameters()
{
    const QuadParticleSystemPtr system = running(10, 10, 1);
    system->setSpeed(12);
    system->setGravity(QPointF(1, -2));
    // Speed and gravity are set before this switch and read after the switch back, while the
    // radius values are set in between and read in Gravity mode. Neither switch may reset the
    // values of the other mode.
    system->setEmitterMode(QuadParticleSystem::EmitterMode::Radius);
    system->setStartRadius(30);
    system->setRotatePerSecond(45);
    system->setEmitterMode(QuadParticleSystem::EmitterMode::Gravity);
    QCOMPARE(system->speed(), 12.0f);
    QCOMPARE(system->gravity(), QPointF(1, -2));
    QCOMPARE(system->startRadius(), 30.0f);
    QCOMPARE(system->rotatePerSecond(), 45.0f);
}

QTEST_GUILESS_MAIN(TestParticlesSystem)
#include "tst_particles_system.moc"
