/*
 * Checks how a MoveToPointHelper inside an entity turns the entity's position, its rotation and a
 * target into two control values: outputXAxis for the turn, 1 clockwise and -1 counter-clockwise,
 * and outputYAxis for the drive, 1 forwards and -1 backwards. The tests place the entity and the
 * target and call update() themselves; only updatesInGameTime() leaves the updates to the
 * scheduler and runs frames. The last test gives awkward points directly to the angle calculation
 * in AIOperations.
 */
#include "GameTimeFixture.h"
#include "ai/AIOperations.h"
#include "ai/SteerToPointBehavior.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

class TestSteering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture = std::make_unique<GameTimeFixture>(); }
    void cleanup() { m_root.reset(); m_fixture.reset(); }

    void outputs_data();
    void outputs();
    void targetReachedOnce();
    void followsATargetItemUntilItGoes();
    void updatesInGameTime();
    void geometryNeverGivesNaN_data();
    void geometryNeverGivesNaN();

private:
    bool load(const QByteArray &entity, const QByteArray &helper);
    SteerToPointBehavior *helper() const { return m_root->findChild<SteerToPointBehavior *>(QStringLiteral("helper")); }
    QQuickItem *item(const char *name) const { return m_root->findChild<QQuickItem *>(QLatin1String(name)); }

    std::unique_ptr<GameTimeFixture> m_fixture;
    std::unique_ptr<QQuickItem> m_root;
};

bool TestSteering::load(const QByteArray &entity, const QByteArray &helper)
{
    // The helper sits inside the entity it steers, and its settings are QML bindings. The second
    // item stands 300 pixels to the right for tests that bind targetObject to its id.
    m_root = m_fixture->load("Item { id: entity; objectName: 'entity'; " + entity
                             + "\n  MoveToPointHelper { objectName: 'helper'; " + helper + " } }\n"
                               "Item { id: other; objectName: 'other'; x: 300; y: 0 }");
    return m_root && this->helper();
}

void TestSteering::outputs_data()
{
    QTest::addColumn<QByteArray>("entity"); // position and rotation
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<qreal>("turn");
    QTest::addColumn<qreal>("drive");
    QTest::addColumn<qreal>("distance");
    QTest::addColumn<qreal>("rotationDifference");

    // A rotation of 0 looks along +x, and y grows downwards, so positive angles turn clockwise on
    // screen.
    QTest::newRow("straight ahead") << QByteArray("x: 0; y: 0") << QByteArray() << QPointF(100, 0) << 0.0 << 1.0
                                    << 100.0 << 0.0;
    // Exactly beside counts as behind: backwards while turning.
    QTest::newRow("above on screen: turn counter-clockwise")
        << QByteArray("x: 0; y: 0") << QByteArray() << QPointF(0, -100) << -1.0 << -1.0 << 100.0 << 90.0;
    QTest::newRow("below on screen: turn clockwise")
        << QByteArray("x: 0; y: 0") << QByteArray() << QPointF(0, 100) << 1.0 << -1.0 << 100.0 << 90.0;
    QTest::newRow("heading down, target below")
        << QByteArray("x: 10; y: 10; rotation: 90") << QByteArray() << QPointF(10, 60) << 0.0 << 1.0 << 50.0 << 0.0;
    // atan2(10, 100) is 5.7 degrees, under the threshold of 10: there is no turn, but the
    // difference is still reported.
    QTest::newRow("within the rotation threshold")
        << QByteArray("x: 0; y: 0") << QByteArray("rotationThreshold: 10") << QPointF(100, 10) << 0.0 << 1.0
        << std::hypot(100.0, 10.0) << std::atan2(10.0, 100.0) * 180 / M_PI;
    // One pixel below the axis puts the target at 179.4 degrees, which makes clockwise the shorter
    // turn. Exactly behind, as in the next row, both turns are equally long and -1 is expected.
    QTest::newRow("behind: backwards")
        << QByteArray("x: 0; y: 0") << QByteArray() << QPointF(-100, 1) << 1.0 << -1.0 << std::hypot(100.0, 1.0)
        << 180 - std::atan2(1.0, 100.0) * 180 / M_PI;
    QTest::newRow("behind, no backwards, stop")
        << QByteArray("x: 0; y: 0")
        << QByteArray("allowSteerBackward: false; stopForwardMovementAtDifferentDirections: true") << QPointF(-100, 0)
        << -1.0 << 0.0 << 100.0 << 180.0;
    QTest::newRow("no forward") << QByteArray("x: 0; y: 0") << QByteArray("allowSteerForward: false")
                                << QPointF(100, 0) << 0.0 << 0.0 << 100.0 << 0.0;
}

void TestSteering::outputs()
{
    QFETCH(QByteArray, entity);
    QFETCH(QByteArray, settings);
    QFETCH(QPointF, target);
    QFETCH(qreal, turn);
    QFETCH(qreal, drive);
    QFETCH(qreal, distance);
    QFETCH(qreal, rotationDifference);
    QVERIFY(load(entity, settings));
    helper()->setTargetPoint(target);
    helper()->update();
    QCOMPARE(helper()->outputXAxis(), turn);
    QCOMPARE(helper()->outputYAxis(), drive);
    QVERIFY(std::abs(helper()->distanceToTarget() - distance) < 1e-3);
    QVERIFY2(std::abs(helper()->absoluteRotationDifference() - rotationDifference) < 1e-3,
             qPrintable(QString::number(helper()->absoluteRotationDifference())));
}

void TestSteering::targetReachedOnce()
{
    QVERIFY(load("x: 0; y: 0", QByteArray()));
    QSignalSpy reached(helper(), &SteerToPointBehavior::targetReached);
    helper()->setTargetPoint(QPointF(100, 0));
    QQuickItem *entity = item("entity");
    // The distance shrinks from 100 to 5. The signal may come at only one of these updates,
    // however many of them are close enough to count as reached.
    for (qreal x : {0.0, 50.0, 85.0, 90.0, 95.0}) {
        entity->setX(x);
        helper()->update();
    }
    QCOMPARE(reached.size(), 1);
    QCOMPARE(helper()->outputYAxis(), 0.0);
    entity->setX(0); // away again: steering resumes, no second signal
    helper()->update();
    QCOMPARE(helper()->outputYAxis(), 1.0);
    entity->setX(100); // exactly on the target
    helper()->update();
    QCOMPARE(reached.size(), 1);
    // Setting another point arms the signal again; moving away and back to the same point did not.
    helper()->setTargetPoint(QPointF(200, 0)); // a new target may be reached again
    entity->setX(200);
    helper()->update();
    QCOMPARE(reached.size(), 2);
    // The distance is 0 here, so there is no direction to the target, yet the difference must be a
    // finite number.
    QVERIFY(std::isfinite(helper()->absoluteRotationDifference()));
}

void TestSteering::followsATargetItemUntilItGoes()
{
    QVERIFY(load("x: 0; y: 0", QByteArray("targetObject: other")));
    helper()->update();
    QCOMPARE(helper()->outputYAxis(), 1.0);
    QCOMPARE(helper()->distanceToTarget(), 300.0);
    QSignalSpy targetChanges(helper(), &SteerToPointBehavior::targetItemChanged);
    // Deleting the item also takes it out of its parent's children, so m_root does not delete it a
    // second time. The helper must notice at once: the outputs are 0 before the next update().
    delete item("other");
    QCOMPARE(targetChanges.size(), 1);
    QCOMPARE(helper()->outputYAxis(), 0.0);
    QCOMPARE(helper()->outputXAxis(), 0.0);
    helper()->update(); // no target: nothing to steer to
    QCOMPARE(helper()->outputYAxis(), 0.0);
}

void TestSteering::updatesInGameTime()
{
    // The interval is a time in milliseconds: 100 is six frames of 1/60 s.
    QVERIFY(load("x: 0; y: 0", QByteArray("updateInterval: 100")));
    helper()->setTargetPoint(QPointF(100, 0));
    // The signal serves as a count of updates, which works only while the distance differs from
    // one update to the next.
    QSignalSpy distances(helper(), &SteerToPointBehavior::distanceToTargetChanged);
    QQuickItem *entity = item("entity");
    for (int frame = 0; frame < 60; ++frame) {
        entity->setX(frame); // a new distance for every update
        m_fixture->frames(1);
    }
    // Ten updates a second, give or take the one the accumulation holds back.
    QVERIFY2(distances.size() >= 9 && distances.size() <= 10, qPrintable(QString::number(distances.size())));
    helper()->setEnabled(false);
    entity->setX(5);
    m_fixture->frames(30);
    QVERIFY(distances.size() <= 10);
}

void TestSteering::geometryNeverGivesNaN_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<float>("rotation");
    QTest::addColumn<QPointF>("end");
    // Start and end coincide: a vector of length 0 cannot be normalised, as 0 / 0 is NaN.
    QTest::newRow("on the end") << QPointF(5, 5) << 30.0f << QPointF(5, 5);
    // So close to a straight line a computed cosine may round to just above 1, where acos gives
    // NaN.
    QTest::newRow("nearly straight ahead, far") << QPointF(0, 0) << 0.0f << QPointF(1e6, 1e-3);
    QTest::newRow("nearly straight ahead, turned") << QPointF(0, 0) << 45.0f << QPointF(1000, -1000.0001);
    QTest::newRow("straight behind") << QPointF(0, 0) << 180.0f << QPointF(3e5, 0);
}

void TestSteering::geometryNeverGivesNaN()
{
    QFETCH(QPointF, start);
    QFETCH(float, rotation);
    QFETCH(QPointF, end);
    AIOperations geometry;
    geometry.setStartPosition(float(start.x()), float(start.y()), rotation);
    geometry.setEndPosition(float(end.x()), float(end.y()), 0);
    geometry.updateInformations();
    const float difference = geometry.getRotationDifferenceBetween2Points();
    QVERIFY(std::isfinite(difference));
    // The angle has no sign, and half a turn is the largest difference two headings can have.
    QVERIFY(difference >= 0 && difference <= 180);
}

QTEST_MAIN(TestSteering)
#include "tst_steering.moc"
