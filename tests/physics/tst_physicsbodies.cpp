/*
 * Checks that a physics body item and the Box2D body behind it agree on position, rotation, type
 * and sleep. A test writes a small QML document, loads it into a PhysicsScene of its own, changes
 * something on the item side or directly in Box2D, advances the world with step() and compares the
 * two sides. The helpers turn Box2D's metres and radians into the items' pixels and clockwise
 * degrees, so that comparisons are made in item units. Where a body has a target, it is the
 * target's position plus the body item's own position that must match Box2D.
 */
#include "PhysicsScene.h"

#include <box2d/box2d.h>

#include <cmath>

namespace {

// The body's properties go on a line of their own between its target and its fixture, so several
// can be passed with semicolons between them. With nothing passed, target and body both start at
// 0, 0 without rotation.
QByteArray targetScene(const QByteArray &bodyProperties, const QByteArray &targetProperties = "")
{
    return physicsDocument("World { objectName: \"world\" }\n"
                           "Item { id: target; objectName: \"target\"\n" + targetProperties + "\n}\n"
                           "Body {\nobjectName: \"body\"; target: target\n" + bodyProperties +
                           "\nfixtures: Box { width: 32; height: 32; density: 1 }\n}");
}

// One metre is 32 pixels and Box2D's y axis points up, so y changes sign: a body at (3, -2) metres
// is at pixel (96, 64).
QPointF bodyPixels(const Box2DBody *body)
{
    const b2Vec2 p = body->body()->GetPosition();
    return QPointF(32.0f * p.x, -32.0f * p.y);
}

// Box2D's angles are counter-clockwise radians and item rotation is clockwise degrees, hence the
// negative factor: an angle of -0.5236 gives about 30.
float bodyDegrees(const Box2DBody *body)
{
    return float(double(body->body()->GetAngle()) * -360.0 / 6.2831854820251465);
}

// Poses pass through Box2D's floats on their way to the items' doubles, so the two are compared to
// within a thousandth of a pixel on both axes instead of exactly.
bool near(const QPointF &a, const QPointF &b)
{
    return std::fabs(a.x() - b.x()) < 1e-3 && std::fabs(a.y() - b.y()) < 1e-3;
}

// Reduces a difference to -1, 0 or 1, where anything up to the tolerance on either side counts as
// no motion. With a tolerance of 0.01, a difference of 0.004 gives 0 and one of -3 gives -1.
int sign(double value, double tolerance)
{
    return value > tolerance ? 1 : (value < -tolerance ? -1 : 0);
}

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data fills the table for the one
// of the same name. The class holds no state, so tests do not depend on the order they run in.
class tst_PhysicsBodies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the first test. The registration is guarded by a static flag, so the call that
    // the PhysicsScene constructor makes later does nothing more.
    void initTestCase() { PhysicsScene::registerTypes(); }
    void targetFollowsBody();
    void targetMovedFromScriptMovesBody();
    void targetStartPositionIsKept();
    void fixedRotationLeavesTargetRotation();
    void collisionTestingOnlyModeFollowsTarget();
    void outsideMovesReachBox2D();
    void motion_data();
    void motion();
    void bodyTypeWritten_data();
    void bodyTypeWritten();
    void reactivationResynchronises();
    void sleepingBodyFollowsWhatMovesIt_data();
    void sleepingBodyFollowsWhatMovesIt();
    void destroyedTargetHandsBackTheItem();
    void deletingBodyDestroysBox2DBody();
};

// The offset of 10 on the body item makes the sum in the last check matter: the target alone would
// be 10 pixels away from the Box2D body in x.
void tst_PhysicsBodies::targetFollowsBody()
{
    PhysicsScene scene(targetScene("x: 10"));
    auto *body = scene.find<Box2DBody>("body");
    auto *target = scene.find<QQuickItem>("target");
    scene.step(10);
    // The body item keeps its own offset; the target takes the rest.
    QCOMPARE(body->x(), 10.0);
    QVERIFY(target->y() > 0);
    QVERIFY(near(target->position() + body->position(), bodyPixels(body)));
}

// The move falls between two steps, so the next step begins with an item pose that differs from
// the one last simulated.
void tst_PhysicsBodies::targetMovedFromScriptMovesBody()
{
    PhysicsScene scene(targetScene(""));
    auto *body = scene.find<Box2DBody>("body");
    auto *target = scene.find<QQuickItem>("target");
    scene.step(5);
    target->setPosition(QPointF(200, 50));
    scene.step(1);
    // The script's move wins over the simulated pose of that step.
    QCOMPARE(target->position(), QPointF(200, 50));
    QVERIFY(near(bodyPixels(body), QPointF(200, 50)));
    // Five more steps show that the move has not separated the pair: the body falls on from y 50
    // and takes the target with it.
    scene.step(5);
    QVERIFY(target->y() > 50);
    QVERIFY(near(target->position(), bodyPixels(body)));
}

// Position and angle must reach Box2D while the document loads, so both are checked before the
// first step.
void tst_PhysicsBodies::targetStartPositionIsKept()
{
    PhysicsScene scene(targetScene("", "x: 100; y: 50; rotation: 30"));
    auto *body = scene.find<Box2DBody>("body");
    auto *target = scene.find<QQuickItem>("target");
    QVERIFY(near(bodyPixels(body), QPointF(100, 50)));
    QVERIFY(std::fabs(bodyDegrees(body) - 30) < 1e-3);
    // After one step the target is still held to its declared position; the fall from y 50 is
    // looked for after ten more.
    scene.step(1);
    QCOMPARE(target->position(), QPointF(100, 50));
    scene.step(10);
    QVERIFY(target->y() > 50);
    QVERIFY(near(target->position(), bodyPixels(body)));
}

// The torque would turn a body that is free to rotate. The close comparison with 20 also catches a
// rotation that went into Box2D's float angle and came back slightly changed.
void tst_PhysicsBodies::fixedRotationLeavesTargetRotation()
{
    PhysicsScene scene(targetScene("fixedRotation: true; torque: 50", "rotation: 20"));
    auto *target = scene.find<QQuickItem>("target");
    scene.step(30);
    QCOMPARE(target->rotation(), 20.0);
}

// In this mode the items lead and the body follows. The target must stay where it was put in spite
// of the world's gravity, and Box2D must take over its position and its rotation at the next step.
void tst_PhysicsBodies::collisionTestingOnlyModeFollowsTarget()
{
    PhysicsScene scene(targetScene("collisionTestingOnlyMode: true"));
    auto *body = scene.find<Box2DBody>("body");
    auto *target = scene.find<QQuickItem>("target");
    for (int i = 1; i <= 10; ++i) {
        target->setPosition(QPointF(5 * i, 3 * i));
        target->setRotation(2 * i);
        scene.step(1);
        QCOMPARE(target->position(), QPointF(5 * i, 3 * i));
        QVERIFY(near(bodyPixels(body), QPointF(5 * i, 3 * i)));
        QVERIFY(std::fabs(bodyDegrees(body) - 2 * i) < 1e-3);
    }
    // Leaving the mode puts the body where the items are.
    body->body()->SetTransform(b2Vec2(0, 0), 0);
    // The last round left the target at (5 * 10, 3 * 10), and the Box2D body has just been put at
    // the origin without the items knowing. No step runs before the check, so the setter itself
    // has to bring the body back to (50, 30).
    body->setCollisionTestingOnlyMode(false);
    QVERIFY(near(bodyPixels(body), QPointF(50, 30)));
}

// Both setters are checked without a step in between, so a change to the body item has to arrive
// in Box2D at once.
void tst_PhysicsBodies::outsideMovesReachBox2D()
{
    PhysicsScene scene(targetScene("", "rotation: 45"));
    auto *body = scene.find<Box2DBody>("body");
    auto *target = scene.find<QQuickItem>("target");
    scene.step(1);
    body->setPosition(QPointF(64, 32));
    // The offset is added in unturned axes: the target's 45 degrees do not swing (64, 32) around
    // it.
    QVERIFY(near(bodyPixels(body), target->position() + QPointF(64, 32)));
    // The body's own rotation adds to the target's, as at creation.
    body->setRotation(10);
    QVERIFY(std::fabs(bodyDegrees(body) - 55) < 1e-3);
    scene.step(1);
    // The target gets the simulated angle less the body item's own share, 55 - 10 = 45. Without
    // that subtraction the offset would be counted twice.
    QVERIFY(std::fabs(target->rotation() - 45) < 1e-3);
}

// The last three columns hold signs and not amounts: 1 means right, down or clockwise, -1 the
// opposite, and 0 no motion.
void tst_PhysicsBodies::motion_data()
{
    QTest::addColumn<int>("bodyType");
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<QString>("push");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("dRotation");

    const int dynamic = Box2DBody::Dynamic;
    // The force property is given in the body's own axes. Turned 90 degrees clockwise, the body's
    // x axis points down the screen, so a force of (10, 0) gives dy 1 and dx 0.
    QTest::newRow("force along the body's x, turned 90 degrees, pushes down") << dynamic << 90.0 << "force" << 0 << 1 << 0;
    QTest::newRow("force along an unturned body's x pushes right") << dynamic << 0.0 << "force" << 1 << 0 << 0;
    QTest::newRow("positive torque turns clockwise") << dynamic << 0.0 << "torque" << 0 << 0 << 1;
    // Torque and angular velocity have opposite signs: a positive torque raises the item's
    // rotation, while a positive angular velocity lowers it, as in Box2D. The sign of one must not
    // be carried over to the other.
    QTest::newRow("positive angular velocity turns counter-clockwise") << dynamic << 0.0 << "angularVelocity" << 0 << 0 << -1;
    QTest::newRow("linear velocity in item axes") << dynamic << 0.0 << "linearVelocity" << 1 << 1 << 0;
    QTest::newRow("applyForce in item axes") << dynamic << 0.0 << "applyForce" << 0 << -1 << 0;
    QTest::newRow("applyLinearImpulse in item axes") << dynamic << 0.0 << "applyLinearImpulse" << 1 << 0 << 0;
    QTest::newRow("applyTorque turns clockwise") << dynamic << 0.0 << "applyTorque" << 0 << 0 << 1;
    // Ten rows, two types by five pushes. The velocities are left out because a kinematic body
    // does move with a velocity that is set on it.
    for (int type : {int(Box2DBody::Static), int(Box2DBody::Kinematic)}) {
        for (const char *push : {"applyForce", "applyLinearImpulse", "applyTorque", "force", "torque"}) {
            QTest::addRow("%s on a %s body does nothing", push, type == Box2DBody::Static ? "static" : "kinematic")
                << type << 0.0 << push << 0 << 0 << 0;
        }
    }
}

// Signs of the motion on screen (y down, rotation clockwise) without gravity.
void tst_PhysicsBodies::motion()
{
    QFETCH(int, bodyType);
    QFETCH(qreal, rotation);
    QFETCH(QString, push);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, dRotation);

    // The box is centred on the body's origin, which puts the centre of mass at the item's
    // position. A turn then leaves x and y alone, as the torque rows with dx and dy of 0 need. The
    // type is written by name, such as Body.Static.
    PhysicsScene scene(physicsDocument(QStringLiteral(
        "World { gravity: Qt.point(0, 0) }\n"
        "Body { objectName: \"body\"; bodyType: Body.%1; x: 100; y: 100; rotation: %2;"
        " fixtures: Box { x: -16; y: -16; width: 32; height: 32; density: 1 } }")
        .arg(QLatin1String(QMetaEnum::fromType<Box2DBody::BodyType>().valueToKey(bodyType)))
        .arg(rotation).toUtf8()));
    auto *body = scene.find<Box2DBody>("body");
    const QPointF start = body->position();
    const qreal startRotation = body->rotation();
    // A push at the centre of mass does not turn the body, so applyForce and applyLinearImpulse
    // can expect a dRotation of 0.
    const QPointF centre = body->getWorldCenter();
    if (push == QLatin1String("force"))
        body->setForce(QPointF(10, 0));
    else if (push == QLatin1String("torque"))
        body->setTorque(5);
    else if (push == QLatin1String("angularVelocity"))
        body->setAngularVelocity(1);
    else if (push == QLatin1String("linearVelocity"))
        body->setLinearVelocity(QPointF(64, 32));
    else if (push == QLatin1String("applyForce"))
        body->applyForce(QPointF(0, -2000), centre);
    else if (push == QLatin1String("applyLinearImpulse"))
        body->applyLinearImpulse(QPointF(32, 0), centre);
    else
        body->applyTorque(50);
    scene.step(30);

    // The dead band of 0.01 is in pixels for the first two checks and in degrees for the third.
    QCOMPARE(sign(body->x() - start.x(), 0.01), dx);
    QCOMPARE(sign(body->y() - start.y(), 0.01), dy);
    QCOMPARE(sign(body->rotation() - startRotation, 0.01), dRotation);
    if (push == QLatin1String("linearVelocity"))
        QVERIFY(near(body->linearVelocity(), QPointF(64, 32)));
}

// An empty text leaves the declaration or the assignment out of the document. The expected type is
// the one left at the end: a declared 7 leaves the default, dynamic, and an assigned -1 leaves the
// declared 1, kinematic.
void tst_PhysicsBodies::bodyTypeWritten_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("refused");

    // The expected numbers come from Box2D's enum but are compared with the item's property as
    // well, so both enums have to use the same values.
    const int statik = b2_staticBody;
    const int kinematic = b2_kinematicBody;
    const int dynamic = b2_dynamicBody;
    QTest::newRow("default") << "" << "" << dynamic << false;
    QTest::newRow("declared by name") << "Body.Kinematic" << "" << kinematic << false;
    QTest::newRow("declared as number") << "0" << "" << statik << false;
    QTest::newRow("assigned by name") << "" << "Body.Static" << statik << false;
    QTest::newRow("assigned as number") << "0" << "1" << kinematic << false;
    QTest::newRow("unknown number declared") << "7" << "" << dynamic << true;
    QTest::newRow("unknown number assigned") << "1" << "-1" << kinematic << true;
}

// Documents write body types as names and as numbers; numbers that name no
// type are refused with a warning and change nothing.
void tst_PhysicsBodies::bodyTypeWritten()
{
    QFETCH(QString, declared);
    QFETCH(QString, assigned);
    QFETCH(int, expected);
    QFETCH(bool, refused);

    QByteArray body = "Body { id: body; objectName: \"body\"\n";
    if (!declared.isEmpty())
        body += "bodyType: " + declared.toUtf8() + "\n";
    body += "fixtures: Box { width: 32; height: 32; density: 1 } }\n";
    // The function follows the body's closing brace and so belongs to the root item, on which it
    // is invoked below.
    if (!assigned.isEmpty())
        body += "function assign() { body.bodyType = " + assigned.toUtf8() + " }\n";
    // This has to come before the scene, because a refused declaration warns while the document
    // loads. Qt Test also fails the test if the announced message does not arrive.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Box2DBody: WARNING: unknown body type -?\\d+ ignored$")));
    PhysicsScene scene(physicsDocument("World {}\n" + body));
    QVERIFY(scene.root());
    // The assignment runs after loading, so it changes the type of a Box2D body that already
    // exists.
    if (!assigned.isEmpty())
        QVERIFY(QMetaObject::invokeMethod(scene.root(), "assign"));
    auto *item = scene.find<Box2DBody>("body");
    QCOMPARE(item->bodyType(), expected);
    QCOMPARE(int(item->body()->GetType()), expected);
}

// While the body is inactive its item must ignore what happens in Box2D; switching it on again
// copies the pose at once, without waiting for a step.
void tst_PhysicsBodies::reactivationResynchronises()
{
    PhysicsScene scene(physicsDocument(
        "World {}\nBody { objectName: \"body\"; fixtures: Box { width: 32; height: 32; density: 1 } }"));
    auto *body = scene.find<Box2DBody>("body");
    QSignalSpy active(body, &Box2DBody::activeChanged);
    body->setActive(false);
    QVERIFY(!body->body()->IsEnabled());
    scene.step(10);
    QCOMPARE(body->position(), QPointF());
    // Something moves the Box2D body meanwhile (a joint, native code).
    body->body()->SetTransform(b2Vec2(3, -2), 0);
    scene.step(1);
    QCOMPARE(body->position(), QPointF());
    body->setActive(true);
    QVERIFY(body->body()->IsEnabled());
    QCOMPARE(body->position(), QPointF(96, 64));
    // One signal for switching off and one for switching on; the steps and the outside move in
    // between add none.
    QCOMPARE(active.count(), 2);
}

// Eight rows: three changes with and without a target, and two that move the target and therefore
// need one.
void tst_PhysicsBodies::sleepingBodyFollowsWhatMovesIt_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("withTarget");

    for (const char *change : {"force", "torque", "Box2D body moved"}) {
        QTest::addRow("%s", change) << change << false;
        QTest::addRow("%s, with a target", change) << change << true;
    }
    QTest::newRow("target moved") << "target moved" << true;
    QTest::newRow("target moved, collision testing") << "collision testing" << true;
}

// A body that has fallen asleep on the ground is left alone by Box2D; what
// else may move it must still reach its items, or wake it.
void tst_PhysicsBodies::sleepingBodyFollowsWhatMovesIt()
{
    QFETCH(QString, change);
    QFETCH(bool, withTarget);

    // The box reaches from y 360 to 392 and the ground's top is at 400, so it drops 8 pixels
    // before it comes to rest.
    QByteArray document = R"(
        World {}
        Body { bodyType: Body.Static; y: 400; fixtures: Box { width: 640; height: 32 } }
        Item { id: target; objectName: "target"; x: 100; y: 360 }
        Body { objectName: "body"; target: target; fixtures: Box { width: 32; height: 32; density: 1 } }
    )";
    // Without a target the body item takes the start position itself, so both variants fall from
    // the same place.
    if (!withTarget)
        document.replace("target: target", "x: 100; y: 360");
    PhysicsScene scene(physicsDocument(document));
    auto *body = scene.find<Box2DBody>("body");
    QQuickItem *moved = withTarget ? scene.find<QQuickItem>("target") : body;
    const auto itemPixels = [&] { return withTarget ? moved->position() + body->position() : moved->position(); };
    // The loop ends on sleep or after 300 steps, and the check after it tells the two apart.
    for (int i = 0; i < 5 * 60 && body->body()->IsAwake(); ++i)
        scene.step(1);
    QVERIFY(!body->body()->IsAwake());
    // One more step is allowed for the item's own awake state to follow Box2D's.
    scene.step(1);
    QVERIFY(!body->isAwake());
    const QPointF rest = itemPixels();
    const qreal restRotation = moved->rotation();

    if (change == QLatin1String("force")) {
        // Box2D applies no forces to a sleeping body, so the item can move only if setting the
        // force wakes it. The same goes for the torque below.
        body->setForce(QPointF(2000, 0));
        scene.step(10);
        QVERIFY(itemPixels().x() > rest.x() + 1);
    } else if (change == QLatin1String("torque")) {
        body->setTorque(5000);
        scene.step(10);
        QVERIFY(std::fabs(moved->rotation() - restRotation) > 1);
    } else if (change == QLatin1String("Box2D body moved")) {
        // This goes past the item, and SetTransform does not itself wake a body, so the step has
        // to pick up the new pose of a sleeping one: (10, -5) metres is (320, 160) pixels.
        body->body()->SetTransform(b2Vec2(10, -5), 0);
        scene.step(1);
        QVERIFY(near(itemPixels(), QPointF(320, 160)));
    } else {
        // The two rows that move the target share this branch, one with the mode on and one with
        // it off. Either way the sleeping body must be at the target's new place after one step.
        body->setCollisionTestingOnlyMode(change == QLatin1String("collision testing"));
        moved->setPosition(QPointF(200, 100));
        scene.step(1);
        QVERIFY(near(bodyPixels(body), QPointF(200, 100)));
    }
    QVERIFY(near(itemPixels(), bodyPixels(body)));
}

// When its target is deleted from C++, the body has to drop the pointer and report the change
// exactly once.
void tst_PhysicsBodies::destroyedTargetHandsBackTheItem()
{
    PhysicsScene scene(targetScene(""));
    auto *body = scene.find<Box2DBody>("body");
    QSignalSpy changed(body, &Box2DBody::targetChanged);
    delete scene.find<QQuickItem>("target");
    QCOMPARE(body->target(), nullptr);
    QCOMPARE(changed.count(), 1);
    scene.step(10);
    // With no target left to carry the motion, the simulated pose goes to the body item itself.
    QVERIFY(body->y() > 0);
    QVERIFY(near(body->position(), bodyPixels(body)));
}

void tst_PhysicsBodies::deletingBodyDestroysBox2DBody()
{
    PhysicsScene scene(physicsDocument(
        "World {}\n"
        "Body { objectName: \"ground\"; bodyType: Body.Static; y: 40; fixtures: Box { width: 64; height: 8 } }\n"
        "Body { objectName: \"body\"; fixtures: Box { width: 32; height: 32; density: 1 } }"));
    Box2DWorld *world = scene.world();
    scene.step(30);
    // The deletion below needs a live contact to clean up. The box's lower edge starts at 32 and
    // the ground's top is at 40, so they meet within the 30 steps.
    QVERIFY(world->world()->GetContactCount() > 0);
    delete scene.find<Box2DBody>("body");
    // The ground is what remains, both in Box2D's own list and among the bodies registered with
    // the world item.
    QCOMPARE(world->world()->GetBodyCount(), 1);
    QCOMPARE(world->world()->GetContactCount(), 0);
    QCOMPARE(world->registeredBodies().size(), 1);
    // Stepping on would use the deleted body if the world had kept a reference to it.
    scene.step(5);
}

// The Q_OBJECT class is defined in a source file, so the output of moc for it is included at the
// end, after the class is complete.
QTEST_MAIN(tst_PhysicsBodies)

#include "tst_physicsbodies.moc"
