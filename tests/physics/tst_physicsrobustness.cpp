/*
 * Puts the physics items through ownership changes, unusable shapes and edits made in the middle
 * of a step, and checks that items and Box2D still agree afterwards. Each test loads a short
 * document, looks at the QML side (fixtureList(), getBody()) and at the b2Body behind it, and
 * mostly steps the world again to show that it still runs.
 */
#include "PhysicsScene.h"

#include <QPointer>
#include <QTest>

// What careless or hostile documents do to the physics types: each case
// crashed, aborted in a Box2D assertion, or was silently lost.
class TestPhysicsRobustness : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixtureMovedToAnotherBodyLeavesTheFirst();
    void shapesBox2DCannotWeighAreRefused_data();
    void shapesBox2DCannotWeighAreRefused();
    void changesMadeWhileTheWorldStepsAreAppliedAfterTheStep();
};

void TestPhysicsRobustness::fixtureMovedToAnotherBodyLeavesTheFirst()
{
    PhysicsScene scene(physicsDocument(R"(
        World { }
        Body { objectName: "first"; fixtures: Box { objectName: "box"; width: 10; height: 10 } }
        Body { objectName: "second"; x: 50 }
    )"));
    auto *first = scene.find<Box2DBody>(QStringLiteral("first"));
    auto *second = scene.find<Box2DBody>(QStringLiteral("second"));
    // A QPointer, as the test deletes the fixture itself further down.
    QPointer<Box2DFixture> box = scene.find<Box2DFixture>(QStringLiteral("box"));
    // Appends through the list property, the way a QML document would. The fixture has to leave
    // the first body on both sides: its item list and the b2Body's own fixtures.
    QQmlListReference(second, "fixtures").append(box.data());
    QCOMPARE(first->fixtureList().size(), 0);
    QCOMPARE(second->fixtureList(), QList<Box2DFixture *>{box.data()});
    QCOMPARE(box->getBody(), second);
    QCOMPARE(first->body()->GetFixtureList(), nullptr);
    // A fixture that is deleted must take itself off the list of the body that holds it now.
    delete box.data();
    QCOMPARE(second->fixtureList().size(), 0);
    // Going now must not touch the fixture that went before.
    delete first;
    scene.step(2);
}

void TestPhysicsRobustness::shapesBox2DCannotWeighAreRefused_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::newRow("infinite circle") << QByteArray("Circle { radius: Infinity; density: 1 }");
    QTest::newRow("NaN circle") << QByteArray("Circle { radius: NaN; density: 1 }");
    // Finite, yet too far out for float. At 3125 m on each axis the offset contributes about 19000
    // to the rotational inertia, while the box's own share is about 1.6e-7. Subtracting the offset
    // again leaves only rounding error, and Box2D asserts that the result is positive.
    QTest::newRow("box far from its body") << QByteArray("Box { x: 100000; y: 100000; width: 1; height: 1; density: 1 }");
}

void TestPhysicsRobustness::shapesBox2DCannotWeighAreRefused()
{
    QFETCH(QByteArray, fixture);
    // Only the start of the message is fixed. It is announced before the scene exists because the
    // fixture is refused during loading. The body itself stays, with a b2Body that has no
    // fixtures.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Box2DFixture: WARNING: a shape without finite size")));
    PhysicsScene scene(physicsDocument("World { }\nBody { objectName: \"body\"; fixtures: " + fixture + " }"));
    auto *body = scene.find<Box2DBody>(QStringLiteral("body"));
    QVERIFY(body && body->body());
    QCOMPARE(body->body()->GetFixtureList(), nullptr);
    QCOMPARE(scene.step(5), 5);
}

void TestPhysicsRobustness::changesMadeWhileTheWorldStepsAreAppliedAfterTheStep()
{
    // onPreSolve is called from inside b2World::Step(), while the world is locked and accepts
    // neither new bodies nor a change of type. The handler asks for both, so the requests have to
    // wait for the end of the step. The spawned flag limits this to the first call, as contacts
    // are solved again in later steps.
    PhysicsScene scene(physicsDocument(R"(
        World { gravity: Qt.point(0, 0) }
        Body { objectName: "ground"; bodyType: Body.Static; y: 100; fixtures: Box { width: 200; height: 10 } }
        Body { objectName: "ball"; y: 80; linearVelocity: Qt.point(0, 100)
            fixtures: Circle { radius: 5; density: 1
                onPreSolve: function(other) {
                    if (!parent.spawned) {
                        parent.spawned = true
                        other.parent.bodyType = Body.Dynamic
                        Qt.createQmlObject('import Box2D 1.0; Body { objectName: "late"; x: 300; fixtures: Box { width: 5; height: 5 } }', parent.parent)
                    }
                }
            }
            property bool spawned: false
        }
    )"));
    auto *ground = scene.find<Box2DBody>(QStringLiteral("ground"));
    // The ball has 15 px to go at 100 px/s, about nine steps, so 60 leave ample room. The flag is
    // read between steps, when the waiting changes must already have been applied.
    for (int i = 0; i < 60 && !scene.find<QObject>(QStringLiteral("ball"))->property("spawned").toBool(); ++i)
        scene.step(1);
    QVERIFY(scene.find<QObject>(QStringLiteral("ball"))->property("spawned").toBool());
    QCOMPARE(ground->body()->GetType(), b2_dynamicBody);
    auto *late = scene.find<Box2DBody>(QStringLiteral("late"));
    QVERIFY(late);
    QVERIFY(late->body());
}

QTEST_MAIN(TestPhysicsRobustness)
#include "tst_physicsrobustness.moc"
