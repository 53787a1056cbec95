/*
 * Moves items with a MovementAnimation on simulated frames of 1/60 s and compares where they end
 * up with sums worked out by hand. Each test builds a small QML document, runs a number of frames
 * on the fixture and then reads the target's property and the animation's signals. The expected
 * sums count updates, so load() puts the scheduler on one update per frame unless a test clears
 * m_exactSteps first. Signal spies are attached after loading and miss whatever the document
 * emitted while it was built.
 */
#include "GameTimeFixture.h"
#include "ai/MovementAnimation.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

constexpr double h = GameTimeFixture::FrameDt;

// The value after n updates of h seconds from v0 with acceleration a: the velocity steps first, then the
// value with the new velocity.
double integrated(double x0, double v0, double a, int n)
{
    // Update k runs at the velocity v0 + a * k * h, so the acceleration adds a * h * h * (1 + 2 +
    // ... + n). With x0 = 10, v0 = 0, a = 10 and n = 120 this gives 10 + 10 / 3600 * 7260 = 30.17,
    // where the continuous formula gives 30; a tolerance of 1e-3 tells the two apart.
    return x0 + v0 * n * h + a * h * h * n * (n + 1) / 2;
}

} // namespace

class TestMovementAnimation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    // The items go before the fixture, because the fixture owns the engine that created them.
    void cleanup() { m_root.reset(); m_fixture.reset(); }

    void closedForms_data();
    void closedForms();
    void velocityLimit();
    void valueLimits_data();
    void valueLimits();
    void stepLimit();
    void pointMode();
    void updateRates();
    void stopAndRestartReadsTheValueAgain();
    void missingTargetDoesNothing();

private:
    void updateEveryFrame();
    bool load(const QByteArray &animation, const QByteArray &target = "Item { id: target; objectName: 'target' }");
    MovementAnimation *animation() const { return m_root->findChild<MovementAnimation *>(QStringLiteral("animation")); }
    QQuickItem *target() const { return m_root->findChild<QQuickItem *>(QStringLiteral("target")); }

    std::unique_ptr<GameTimeFixture> m_fixture;
    std::unique_ptr<QQuickItem> m_root;
    bool m_exactSteps = true;
};

void TestMovementAnimation::init()
{
    // A new fixture for each test and each data row gives a fresh scheduler and a frame count of
    // 0; the animation driver is shared by the whole process.
    m_fixture = std::make_unique<GameTimeFixture>();
    m_exactSteps = true;
}

// One update per frame of exactly the frame's dt, so the closed forms hold to rounding. The method reaches
// the tasks that exist when it is chosen.
void TestMovementAnimation::updateEveryFrame()
{
    // Passing through Accumulated makes None a change of method even when it is already set, as on
    // the second call in stopAndRestartReadsTheValueAgain().
    m_fixture->scheduler.setSchedulingMethod(KelvoScheduler::Accumulated);
    m_fixture->scheduler.setSchedulingMethod(KelvoScheduler::None);
}

bool TestMovementAnimation::load(const QByteArray &animation, const QByteArray &target)
{
    m_root = m_fixture->load(target + "\nMovementAnimation { id: animation; objectName: 'animation'; target: target; "
                             + animation + " }");
    if (m_exactSteps)
        updateEveryFrame();
    return m_root && this->animation();
}

void TestMovementAnimation::closedForms_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("acceleration");
    QTest::addColumn<int>("frames");
    QTest::newRow("x at constant velocity") << QByteArray("x") << 0.0 << 100.0 << 0.0 << 60;
    QTest::newRow("y at constant acceleration") << QByteArray("y") << 10.0 << 0.0 << 10.0 << 120;
    // The velocity ends at -90 + 60 * 3 = 90 and the value at 45 - 270 + 271.5 = 46.5. Stepping
    // the value before the velocity would end at 43.5 instead.
    QTest::newRow("rotation slowing down and turning back")
        << QByteArray("rotation") << 45.0 << -90.0 << 60.0 << 180;
    QTest::newRow("any numeric property") << QByteArray("opacity") << 1.0 << -0.5 << 0.0 << 60;
}

void TestMovementAnimation::closedForms()
{
    QFETCH(QByteArray, property);
    QFETCH(double, start);
    QFETCH(double, velocity);
    QFETCH(double, acceleration);
    QFETCH(int, frames);
    QVERIFY(load("property: '" + property + "'; running: true; velocity: " + QByteArray::number(velocity)
                     + "; acceleration: " + QByteArray::number(acceleration),
                 "Item { id: target; objectName: 'target'; " + property + ": " + QByteArray::number(start) + " }"));
    m_fixture->frames(frames);
    const double value = target()->property(property.constData()).toDouble();
    const double expected = integrated(start, velocity, acceleration, frames);
    QVERIFY2(std::abs(value - expected) < 1e-3, qPrintable(QStringLiteral("%1 instead of %2").arg(value).arg(expected)));
    const double expectedVelocity = velocity + acceleration * frames * h;
    QVERIFY(std::abs(animation()->velocity().toDouble() - expectedVelocity) < 1e-3);
}

void TestMovementAnimation::velocityLimit()
{
    QVERIFY(load("property: 'x'; running: true; acceleration: 10; maxVelocity: 50"));
    QSignalSpy velocityChanges(animation(), &MovementAnimation::velocityChanged);
    m_fixture->frames(60 * 5 + 10); // 5 s to reach 50, then some
    QCOMPARE(animation()->velocity().toDouble(), 50.0);
    const int changes = velocityChanges.size();
    m_fixture->frames(30);
    QCOMPARE(velocityChanges.size(), changes); // constant: no more changes
    // Until frame 300 the value follows the acceleration, then the limit's constant speed.
    const double expected = integrated(0, 0, 10, 300) + 50 * h * 40;
    // 340 frames ran in all: 125.42 from the 300 accelerating updates and 40 * 50 / 60 = 33.33 at
    // the limit, 158.75 together.
    QVERIFY2(std::abs(target()->x() - expected) < 0.05, qPrintable(QString::number(target()->x())));
}

void TestMovementAnimation::valueLimits_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("limitsReached");
    // 70 degrees per second from 0, 7/6 a frame: 309 updates pass 360, and the value starts again from the
    // other limit.
    QTest::newRow("wrapping at the maximum") << QByteArray("wrapping: true; velocity: 70") << 320 << 11 * 7 / 6.0 << 1;
    // A wrap drops the overshoot and restarts exactly at the limit, so each round takes 309
    // updates and 630 - 2 * 309 = 12 updates follow the second wrap.
    QTest::newRow("wrapping twice") << QByteArray("wrapping: true; velocity: 70") << 630 << 12 * 7 / 6.0 << 2;
    // The first update would give -7/6, below 0, so the value becomes 360 and the nine updates
    // left bring it to 349.5.
    QTest::newRow("wrapping at the minimum")
        << QByteArray("wrapping: true; velocity: -70") << 10 << 360 - 9 * 7 / 6.0 << 1;
    // Updates 309 to 320 each run into the limit, which makes 12 signals.
    QTest::newRow("held at the maximum, reported every update") << QByteArray("velocity: 70") << 320 << 360.0 << 12;
}

void TestMovementAnimation::valueLimits()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, frames);
    QFETCH(double, value);
    QFETCH(int, limitsReached);
    QVERIFY(load("property: 'rotation'; running: true; minPropertyValue: 0; maxPropertyValue: 360; " + settings));
    QSignalSpy limits(animation(), &MovementAnimation::limitReached);
    m_fixture->frames(frames);
    QVERIFY2(std::abs(target()->rotation() - value) < 1e-3, qPrintable(QString::number(target()->rotation())));
    QCOMPARE(limits.size(), limitsReached);
}

void TestMovementAnimation::stepLimit()
{
    // 1000 / 60 would be 16.7 per update; the cap leaves 5, and ten updates make 50.
    QVERIFY(load("property: 'x'; running: true; velocity: 1000; maxPropertyValueDifference: 5"));
    m_fixture->frames(10);
    QCOMPARE(target()->x(), 50.0);
}

void TestMovementAnimation::pointMode()
{
    // The velocity and acceleration are points given before completion: read as points at completion.
    QVERIFY(load("property: 'pos'; running: true; velocity: Qt.point(10, -10); acceleration: Qt.point(0, 60); "
                 "maxPropertyValue: Qt.point(1000, 100)",
                 "Item { id: target; objectName: 'target'; x: 5; y: 20 }"));
    QVERIFY(animation()->isPointMode());
    m_fixture->frames(60);
    // Each coordinate is integrated by itself: x is 5 + 10 = 15 and y is 20 - 10 + 30.5 = 40.5.
    QVERIFY(std::abs(target()->x() - integrated(5, 10, 0, 60)) < 1e-3);
    QVERIFY(std::abs(target()->y() - integrated(20, -10, 60, 60)) < 1e-3);
    QSignalSpy limits(animation(), &MovementAnimation::limitReached);
    // Another 60 updates would take y to 20 - 20 + 121 = 121, past its limit of 100.
    m_fixture->frames(60);
    QCOMPARE(target()->y(), 100.0); // y is held at its limit, x moves on
    QVERIFY(std::abs(target()->x() - integrated(5, 10, 0, 120)) < 1e-3);
    QVERIFY(limits.size() > 0);
    const QPointF velocity = animation()->velocity().toPointF();
    // The velocity goes on growing to 110 while the value is held.
    QVERIFY(std::abs(velocity.y() - (-10 + 60 * 120 * h)) < 1e-3);
}

void TestMovementAnimation::updateRates()
{
    m_exactSteps = false;
    QVERIFY(load("property: 'x'; running: true; velocity: 60; updateInterval: 0"));
    m_fixture->frames(60); // 0: every frame, never a division by zero
    QVERIFY2(std::abs(target()->x() - 60) < 1e-3, qPrintable(QString::number(target()->x())));

    animation()->setUpdateInterval(20); // 20 updates a second from now on, of 1/20 s each
    QSignalSpy steps(target(), &QQuickItem::xChanged);
    m_fixture->frames(60);
    QVERIFY2(steps.size() >= 19 && steps.size() <= 20, qPrintable(QString::number(steps.size())));
    // Each step is 60 / 20 = 3 pixels long, so the position must agree with the number of steps,
    // whether that was 19 or 20.
    QVERIFY(std::abs(target()->x() - (60 + steps.size() * 3.0)) < 1e-3);
}

void TestMovementAnimation::stopAndRestartReadsTheValueAgain()
{
    QVERIFY(load("property: 'x'; running: true; velocity: 60"));
    QSignalSpy started(animation(), &MovementAnimation::started);
    QSignalSpy stopped(animation(), &MovementAnimation::stopped);
    m_fixture->frames(30);
    animation()->stop();
    QCOMPARE(stopped.size(), 1);
    m_fixture->frames(30);
    QVERIFY(std::abs(target()->x() - 30) < 1e-3);
    target()->setX(200); // moved by someone else while stopped
    animation()->start();
    // The method chosen in load() reached the tasks of that time, so it is chosen again for the
    // restarted animation.
    updateEveryFrame();
    QCOMPARE(started.size(), 1);
    m_fixture->frames(30);
    // 200 + 30: a value kept from the first run would have led to 60.
    QVERIFY(std::abs(target()->x() - 230) < 1e-3);
}

void TestMovementAnimation::missingTargetDoesNothing()
{
    // The warning has to be announced before the document that causes it, and the test fails if it
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, "WARNING: MovementAnimation: no property or target defined, nothing to do");
    m_root = m_fixture->load("MovementAnimation { objectName: 'animation'; running: true; velocity: 5 }");
    QVERIFY(m_root);
    m_fixture->frames(10);
    QVERIFY(!m_fixture->scheduler.isScheduled(animation()));
}

QTEST_MAIN(TestMovementAnimation)
#include "tst_movementanimation.moc"
