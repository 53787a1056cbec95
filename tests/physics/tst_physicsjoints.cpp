/*
 * Builds small QML scenes in which joints hold two bodies together, and checks their motion,
 * lifetime and unit conversion against Box2D itself. A scene comes from a document string, is
 * advanced through PhysicsScene and is then read from two sides: the joint item, found by its
 * objectName, and the b2Joint behind it. Items use pixels with y downwards and clockwise degrees;
 * Box2D uses metres with y upwards and counter-clockwise radians. At 32 px to the metre, expected
 * values are therefore divided by 32 or change sign. An expected warning has to be announced
 * before the call that prints it.
 */
#include "PhysicsScene.h"

#include "physics/Box2DDistanceJoint.h"
#include "physics/Box2DJoint.h"
#include "physics/Box2DMouseJoint.h"
#include "physics/Box2DPrismaticJoint.h"
#include "physics/Box2DRevoluteJoint.h"
#include "physics/Box2DRopeJoint.h"
#include "physics/Box2DUnits.h"
#include "physics/Box2DWeldJoint.h"

#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using Box2DUnits::toMeters;
using Box2DUnits::toPixels;

namespace {

// A static 20 px box "anchor" at (100, 100) and a dynamic 20 px box "load" at
// `loadX`, both of density 1, joined by `joint`.
QByteArray twoBodies(const QByteArray &joint, int loadX = 164, int loadY = 100)
{
    // The joint text goes in after the bodies and refers to them by the ids world, anchor and
    // load, so these ids must stay. With the default position the two boxes are 64 px, or 2 m,
    // apart.
    return physicsDocument(R"(
        World { id: world; objectName: "world" }
        Body { id: anchor; objectName: "anchor"; bodyType: Body.Static; x: 100; y: 100
               fixtures: Box { width: 20; height: 20; density: 1 } }
        Body { id: load; objectName: "load"; x: )" + QByteArray::number(loadX) + "; y: " + QByteArray::number(loadY) + R"(
               fixtures: Box { width: 20; height: 20; density: 1 } }
    )" + joint);
}

// Builds the raw counterpart of a 20 px Body. An item's position is its top left corner and so is
// the b2Body's origin, which puts the centre of the box 10 px right and 10 px down from it:
// (10/32, -10/32) in metres with y upwards. The half extents are 10/32 = 0.3125 m. The world owns
// the returned body.
b2Body *addBox(b2World &world, b2BodyType type, const QPointF &pixels)
{
    b2BodyDef def;
    def.type = type;
    def.position = toMeters(pixels);
    b2Body *body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(10.0f / 32, 10.0f / 32, b2Vec2(10.0f / 32, -10.0f / 32), 0.0f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

using RawJoint = std::function<void(b2World &, b2Body *anchor, b2Body *load)>;

} // namespace

// Lets a QVariant, and with it a test data column, carry the std::function. The macro specialises
// a template of Qt's, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(RawJoint)

class TestPhysicsJoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots as tests. A slot whose name ends in _data is no test itself: it
    // fills the table for the slot of the same name, which then runs once per row.
    void jointsMoveBodiesAsBox2DDoes_data();
    void jointsMoveBodiesAsBox2DDoes();
    void ropeNeverStretchesUnderAHeavyLoad();
    void endingABodyOrTheWorldEndsTheJointOnce_data();
    void endingABodyOrTheWorldEndsTheJointOnce();
    void settingBodiesAndWorldAgainMakesOneJoint();
    void jointWaitsForABodyMadeLater();
    void badInputIsRefusedWithAWarning_data();
    void badInputIsRefusedWithAWarning();
    void anglesReadBackInDegrees();
    void liveAndCreationOnlyProperties();
    void mouseJointIgnoresPropertyOrder_data();
    void mouseJointIgnoresPropertyOrder();
    void mouseJointDragsItsBodyAndTakesItsAnchorAlong();
    void softJointsFollowMassChanges();
    void fixtureNamesItsBody();
};

// Each row states one joint twice, as QML and as the Box2D calls that should move the load in the
// same way. The lambdas are wrapped in RawJoint because the type streamed into a row must be
// exactly the type of its column.
void TestPhysicsJoints::jointsMoveBodiesAsBox2DDoes_data()
{
    QTest::addColumn<QByteArray>("joint");
    QTest::addColumn<RawJoint>("raw");
    QTest::newRow("pendulum on a revolute joint")
        << QByteArray("RevoluteJoint { world: world; bodyA: anchor; bodyB: load }")
        << RawJoint([](b2World &world, b2Body *a, b2Body *b) {
               // The static anchor's centre of mass is its origin, so the hinge sits at the corner
               // (100, 100), not in the middle of the box. The load's centre starts 74 px to the
               // right of it and 10 px below.
               b2RevoluteJointDef def;
               def.Initialize(a, b, a->GetWorldCenter());
               world.CreateJoint(&def);
           });
    QTest::newRow("box on a soft distance joint")
        << QByteArray("DistanceJoint { world: world; bodyA: anchor; bodyB: load; frequencyHz: 2; dampingRatio: 0.3; length: 40 }")
        << RawJoint([](b2World &world, b2Body *a, b2Body *b) {
               b2DistanceJointDef def;
               def.Initialize(a, b, a->GetWorldCenter(), b->GetWorldCenter());
               // Initialize() has set the length and both limits to the present distance, about 75
               // px. The spring wants 40 px, or 1.25 m, and it acts only while minLength is below
               // maxLength: with equal limits Box2D treats the joint as a rigid rod and ignores
               // the stiffness.
               def.length = 40.0f / 32;
               def.minLength = 0.0f;
               def.maxLength = std::numeric_limits<float>::max();
               // Turns frequency and damping ratio into the stiffness and damping Box2D works
               // with, using the mass of the load alone since the anchor is static. The load
               // weighs 0.625 * 0.625 = 0.39 kg, so 2 Hz gives 0.39 * (2 * pi * 2)^2, about 62
               // N/m.
               b2LinearStiffness(def.stiffness, def.damping, 2.0f, 0.3f, a, b);
               world.CreateJoint(&def);
           });
    QTest::newRow("prismatic slider down a slope to its limit")
        << QByteArray("PrismaticJoint { world: world; bodyA: anchor; bodyB: load; axis: Qt.point(1, -1);"
                      " enableLimit: true; lowerTranslation: -48; upperTranslation: 16 }")
        << RawJoint([](b2World &world, b2Body *a, b2Body *b) {
               b2PrismaticJointDef def;
               // The item axis (1, -1) points up and to the right, which is (1, 1) with y upwards.
               // Gravity therefore drives the load towards negative translations, and the limit it
               // meets is the lower one, -48 px or -1.5 m.
               b2Vec2 axis(1.0f, 1.0f);
               axis.Normalize();
               def.Initialize(a, b, a->GetWorldCenter(), axis);
               def.enableLimit = true;
               def.lowerTranslation = -48.0f / 32;
               def.upperTranslation = 16.0f / 32;
               world.CreateJoint(&def);
           });
}

// Runs the QML scene and a raw b2World side by side and compares where the load ends up, so the
// expected position comes from Box2D and not from numbers worked out by hand.
void TestPhysicsJoints::jointsMoveBodiesAsBox2DDoes()
{
    QFETCH(QByteArray, joint);
    QFETCH(RawJoint, raw);
    PhysicsScene scene(twoBodies(joint));
    QVERIFY(scene.world());
    QCOMPARE(scene.world()->world()->GetJointCount(), 1);

    // Gravity, body order, time step and iteration counts have to match those of the scene. The
    // solver works iteratively, so a difference in one of them would show up in the positions
    // after 90 steps.
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body *anchor = addBox(world, b2_staticBody, QPointF(100, 100));
    b2Body *load = addBox(world, b2_dynamicBody, QPointF(164, 100));
    raw(world, anchor, load);

    const int steps = 90;
    QCOMPARE(scene.step(steps), steps);
    for (int i = 0; i < steps; ++i)
        world.Step(scene.world()->timeStep(), 5, 5);

    auto *item = scene.find<QQuickItem>(QStringLiteral("load"));
    const QPointF expected = toPixels(load->GetPosition());
    // Guards the comparison that follows: a scene in which nothing moves could otherwise agree
    // with a raw world that stands still as well.
    QVERIFY2(QLineF(item->position(), QPointF(164, 100)).length() > 5, "the load never moved");
    QVERIFY2(std::fabs(item->x() - expected.x()) < 1e-3 && std::fabs(item->y() - expected.y()) < 1e-3,
             qPrintable(QStringLiteral("at (%1, %2), Box2D says (%3, %4)")
                            .arg(item->x()).arg(item->y()).arg(expected.x()).arg(expected.y())));
}

// Drops a very heavy load on a rope under three times the usual gravity. At density 500 the 40 px
// box weighs 1.25 * 1.25 * 500 = 781 kg, so a rope that gave way like a spring would visibly
// overshoot its 96 px.
void TestPhysicsJoints::ropeNeverStretchesUnderAHeavyLoad()
{
    PhysicsScene scene(physicsDocument(R"(
        World { id: world; gravity: Qt.point(0, -30) }
        Body { id: anchor; bodyType: Body.Static; x: 100; y: 100
               fixtures: Box { width: 20; height: 20 } }
        Body { id: load; objectName: "load"; x: 140; y: 60
               fixtures: Box { width: 40; height: 40; density: 500 } }
        RopeJoint { objectName: "rope"; world: world; bodyA: anchor; bodyB: load; maxLength: 96 }
    )"));
    auto *rope = scene.find<Box2DRopeJoint>(QStringLiteral("rope"));
    QVERIFY(rope && rope->isCreated());
    qreal longest = 0;
    // Measures after each single step and keeps the maximum, because a stretch in the middle of
    // the swing would be gone by the end. The anchors are world points in metres, hence the factor
    // 32.
    for (int i = 0; i < 240; ++i) {
        QCOMPARE(scene.step(1), 1);
        const b2Joint *joint = rope->joint();
        longest = qMax(longest, qreal((joint->GetAnchorB() - joint->GetAnchorA()).Length()) * 32);
    }
    // Let go at 57 px, the load swings down and pulls the rope tight.
    QVERIFY2(longest > 90, qPrintable(QString::number(longest)));
    // Box2D leaves position errors up to b2_linearSlop, 0.005 m, uncorrected. Twice that is 0.32
    // px, so the rope may reach 96.32 px. The check above makes this one meaningful, since a slack
    // rope would pass it too.
    QVERIFY2(longest <= 96 + 2 * b2_linearSlop * 32, qPrintable(QString::number(longest)));
    QCOMPARE(rope->maxLength(), 96.0f);
}

void TestPhysicsJoints::endingABodyOrTheWorldEndsTheJointOnce_data()
{
    QTest::addColumn<QString>("ended");
    QTest::newRow("body A") << QStringLiteral("anchor");
    QTest::newRow("body B") << QStringLiteral("load");
    QTest::newRow("world") << QStringLiteral("world");
}

// Ends one participant under each of the six joint types. The joint must report its end exactly
// once, delete itself later and leave a world that can go on stepping.
void TestPhysicsJoints::endingABodyOrTheWorldEndsTheJointOnce()
{
    QFETCH(QString, ended);
    for (const QByteArray &type : {QByteArray("RevoluteJoint"), QByteArray("MouseJoint"), QByteArray("RopeJoint"),
                                   QByteArray("WeldJoint"), QByteArray("DistanceJoint"), QByteArray("PrismaticJoint")}) {
        // A mouse joint names its bodies differently from the other types, so its part of the
        // document is written separately.
        const QByteArray bodies = type == "MouseJoint" ? "collisionBody: anchor; movingBody: load; maxForce: 100"
                                                       : "bodyA: anchor; bodyB: load";
        PhysicsScene scene(twoBodies(type + " { objectName: \"joint\"; world: world; " + bodies + " }"));
        // A QPointer turns null when its object is deleted, which is how the test can later see
        // that the joint is gone without touching freed memory.
        QPointer<Box2DJoint> joint = scene.find<Box2DJoint>(QStringLiteral("joint"));
        QVERIFY2(joint && joint->isCreated(), type.constData());
        QSignalSpy destroyed(joint.data(), &Box2DJoint::jointDestroyed);
        scene.step(2);
        delete scene.find<QObject>(ended);
        // Checked straight after the delete, so the signal has to come during the destruction and
        // not from the event loop. A count of one rules out both a missed and a repeated signal.
        QCOMPARE(destroyed.count(), 1);
        // An object given to deleteLater() goes only when its DeferredDelete event is delivered.
        // No event loop runs here, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!joint, type.constData());
        // In the "world" row there is no world left to ask. In the other rows the b2Joint must be
        // gone from it, and two more steps show that nothing still refers to the ended body.
        if (Box2DWorld *world = scene.world()) {
            QCOMPARE(world->world()->GetJointCount(), 0);
            scene.step(2);
        }
    }
}

void TestPhysicsJoints::settingBodiesAndWorldAgainMakesOneJoint()
{
    PhysicsScene scene(twoBodies(R"(
        Body { id: other; objectName: "other"; x: 300; y: 100; fixtures: Box { width: 10; height: 10 } }
        RevoluteJoint { objectName: "joint"; world: world; bodyA: anchor; bodyB: load }
    )"));
    auto *joint = scene.find<Box2DRevoluteJoint>(QStringLiteral("joint"));
    // Kept as the identity of the joint: the setters below must leave this very b2Joint in place,
    // neither rebuilding it nor adding a second one.
    b2Joint *created = joint->joint();
    QVERIFY(created);
    auto *other = scene.find<Box2DBody>(QStringLiteral("other"));
    // Qt Test fails the test if an announced message never arrives, so this line also checks that
    // the replacement is refused aloud. Setting the same body B or the same world again has no
    // warning announced for it.
    QTest::ignoreMessage(QtWarningMsg, "Box2DRevoluteJoint: WARNING: bodyA cannot be replaced, ignored");
    joint->setBodyA(other);
    joint->setBodyB(joint->bodyB());
    joint->setWorld(scene.world());
    QCOMPARE(joint->bodyA(), scene.find<Box2DBody>(QStringLiteral("anchor")));
    QCOMPARE(joint->joint(), created);
    QCOMPARE(scene.world()->world()->GetJointCount(), 1);
}

// Splits the creation of a body in two to show when a joint comes into being: not when its second
// body is assigned, but when that body is completed.
void TestPhysicsJoints::jointWaitsForABodyMadeLater()
{
    PhysicsScene scene(twoBodies("DistanceJoint { objectName: \"joint\"; world: world; bodyA: anchor }"));
    auto *joint = scene.find<Box2DDistanceJoint>(QStringLiteral("joint"));
    QVERIFY(!joint->isCreated());
    QQmlComponent component(&scene.engine());
    component.setData("import Box2D 1.0\nBody { x: 100; y: 200; fixtures: Box { width: 10; height: 10 } }", QUrl());
    // beginCreate() makes the item without completing it, so at this point the Body exists but has
    // no b2Body yet. The parent is set before completion. The pointer is declared after the scene
    // and so is released first, while the world still lives.
    std::unique_ptr<Box2DBody> late(qobject_cast<Box2DBody *>(component.beginCreate(scene.engine().rootContext())));
    QVERIFY(late);
    late->setParentItem(scene.root());
    joint->setBodyB(late.get());
    QVERIFY(!joint->isCreated());
    QSignalSpy created(joint, &Box2DJoint::createdChanged);
    // Completing the body has to bring the waiting joint along within this call, with a single
    // createdChanged. No length was given, so it is taken from the bodies: from (100, 100) to
    // (100, 200) is 100 px.
    component.completeCreate();
    QCOMPARE(created.count(), 1);
    QVERIFY(joint->isCreated());
    QCOMPARE(joint->length(), 100.0f);
}

// Pairs a joint that cannot be built with the full text of its warning. The text is compared as a
// whole, including how numbers are printed ("nan", "inf", -5), so rewording a message means
// changing its row.
void TestPhysicsJoints::badInputIsRefusedWithAWarning_data()
{
    QTest::addColumn<QByteArray>("joint");
    QTest::addColumn<QString>("warning");
    QTest::newRow("same body twice") << QByteArray("RevoluteJoint { world: world; bodyA: load; bodyB: load }")
                                     << "Box2DRevoluteJoint: WARNING: bodyA and bodyB are the same body, no joint created";
    QTest::newRow("NaN anchor") << QByteArray("WeldJoint { world: world; bodyA: anchor; bodyB: load; localAnchorB: Qt.point(NaN, 0) }")
                                << "Box2DWeldJoint: WARNING: localAnchorB (nan, 0), no joint created";
    QTest::newRow("NaN length") << QByteArray("DistanceJoint { world: world; bodyA: anchor; bodyB: load; length: NaN }")
                                << "Box2DDistanceJoint: WARNING: length nan, no joint created";
    QTest::newRow("infinite frequency") << QByteArray("DistanceJoint { world: world; bodyA: anchor; bodyB: load; frequencyHz: Infinity }")
                                        << "Box2DDistanceJoint: WARNING: frequencyHz inf, no joint created";
    QTest::newRow("negative rope") << QByteArray("RopeJoint { world: world; bodyA: anchor; bodyB: load; maxLength: -5 }")
                                   << "Box2DRopeJoint: WARNING: maxLength -5 is negative, no joint created";
    QTest::newRow("crossed translation limits")
        << QByteArray("PrismaticJoint { world: world; bodyA: anchor; bodyB: load; lowerTranslation: 10; upperTranslation: -10 }")
        << "Box2DPrismaticJoint: WARNING: lowerTranslation 10 is above upperTranslation -10, no joint created";
    QTest::newRow("crossed angle limits")
        << QByteArray("RevoluteJoint { world: world; bodyA: anchor; bodyB: load; lowerAngle: 30; upperAngle: -30 }")
        << "Box2DRevoluteJoint: WARNING: lowerAngle 30 is above upperAngle -30, no joint created";
    QTest::newRow("slider without an axis")
        << QByteArray("PrismaticJoint { world: world; bodyA: anchor; bodyB: load; axis: Qt.point(0, 0) }")
        << "Box2DPrismaticJoint: WARNING: axis (0, 0) has no direction, no joint created";
    // Only maxForce is given. The 5 and 0.7 in the message are the joint's default frequency and
    // damping ratio, so changing those defaults changes this text as well.
    QTest::newRow("negative mouse force") << QByteArray("MouseJoint { world: world; movingBody: load; maxForce: -1 }")
                                          << "Box2DMouseJoint: WARNING: maxForce -1, frequencyHz 5 and dampingRatio 0.7 must not be negative, no joint created";
}

void TestPhysicsJoints::badInputIsRefusedWithAWarning()
{
    QFETCH(QByteArray, joint);
    QFETCH(QString, warning);
    // Has to come before the scene is built, because the joint is refused while the document
    // loads. The body pair stays usable: the world holds no joint but still takes all ten steps.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    PhysicsScene scene(twoBodies(joint));
    QVERIFY(scene.world());
    QCOMPARE(scene.world()->world()->GetJointCount(), 0);
    QCOMPARE(scene.step(10), 10);
}

void TestPhysicsJoints::anglesReadBackInDegrees()
{
    PhysicsScene scene(twoBodies(R"(
        RevoluteJoint { objectName: "hinge"; world: world; bodyA: anchor; bodyB: load
                        enableLimit: true; lowerAngle: -30; upperAngle: 45 }
        WeldJoint { objectName: "weld"; world: world; bodyA: anchor; bodyB: load; referenceAngle: 30 }
    )"));
    auto *hinge = scene.find<Box2DRevoluteJoint>(QStringLiteral("hinge"));
    auto *weld = scene.find<Box2DWeldJoint>(QStringLiteral("weld"));
    QCOMPARE(hinge->lowerAngle(), -30.0f);
    QCOMPARE(hinge->upperAngle(), 45.0f);
    QCOMPARE(weld->referenceAngle(), 30.0f);
    // Item angles turn clockwise, Box2D's the other way.
    auto *revolute = static_cast<b2RevoluteJoint *>(hinge->joint());
    // Changing the sign also swaps the limits: the item range -30 to 45 becomes -45 to 30 in
    // Box2D. The item's upper angle thus ends up as the lower limit and the lower angle as the
    // upper one.
    QVERIFY(std::fabs(revolute->GetLowerLimit() - float(-45 * M_PI / 180)) < 1e-5f);
    QVERIFY(std::fabs(revolute->GetUpperLimit() - float(30 * M_PI / 180)) < 1e-5f);
    QVERIFY(std::fabs(static_cast<b2WeldJoint *>(weld->joint())->GetReferenceAngle() - float(-30 * M_PI / 180)) < 1e-5f);

    QSignalSpy changed(hinge, &Box2DRevoluteJoint::lowerAngleChanged);
    // The second call repeats the value and must not signal. For the reason above, the new lower
    // angle of -60 appears as an upper limit of +60 degrees in Box2D.
    hinge->setLowerAngle(-60);
    hinge->setLowerAngle(-60);
    QCOMPARE(changed.count(), 1);
    QVERIFY(std::fabs(revolute->GetUpperLimit() - float(60 * M_PI / 180)) < 1e-5f);
}

// Changes properties of finished joints and looks for the result in the b2Joint, in metres: 32 px
// is 1 m, 64 px is 2 m. Setting a value that is already there must not signal.
void TestPhysicsJoints::liveAndCreationOnlyProperties()
{
    PhysicsScene scene(twoBodies(R"(
        PrismaticJoint { objectName: "slider"; world: world; bodyA: anchor; bodyB: load
                         lowerTranslation: -32; upperTranslation: 32; localAnchorA: Qt.point(5, 5) }
        DistanceJoint { objectName: "rod"; world: world; bodyA: anchor; bodyB: load }
        RopeJoint { objectName: "rope"; world: world; bodyA: anchor; bodyB: load; maxLength: 100 }
    )"));
    auto *slider = scene.find<Box2DPrismaticJoint>(QStringLiteral("slider"));
    auto *prismatic = static_cast<b2PrismaticJoint *>(slider->joint());
    QCOMPARE(prismatic->GetLowerLimit(), -1.0f);
    QSignalSpy upperChanged(slider, &Box2DPrismaticJoint::upperTranslationChanged);
    slider->setUpperTranslation(32);
    QCOMPARE(upperChanged.count(), 0);
    slider->setUpperTranslation(64);
    QCOMPARE(upperChanged.count(), 1);
    QCOMPARE(prismatic->GetUpperLimit(), 2.0f);
    QCOMPARE(slider->upperTranslation(), 64.0f);
    // Crossed for a moment while one limit after the other changes: Box2D waits for the pair.
    QTest::ignoreMessage(QtWarningMsg, "Box2DPrismaticJoint: WARNING: lowerTranslation 80 is above upperTranslation 64, limits not applied");
    // b2PrismaticJoint::SetLimits() asserts that lower is not above upper, so 80 against the old
    // 64 must be held back. The next call makes the pair valid, and both values go in together: 80
    // / 32 = 2.5 m.
    slider->setLowerTranslation(80);
    slider->setUpperTranslation(96);
    QCOMPARE(prismatic->GetLowerLimit(), 2.5f);
    QCOMPARE(slider->localAnchorA(), QPointF(5, 5));

    // The length was left out, so it is measured between the centres of mass: the load's at (174,
    // 110), the anchor's at (100, 100), which are 74 and 10 px apart.
    auto *rod = scene.find<Box2DDistanceJoint>(QStringLiteral("rod"));
    // A static body's centre of mass is its origin.
    QCOMPARE(rod->length(), float(std::hypot(74.0, 10.0)));
    rod->setLength(96);
    auto *distance = static_cast<b2DistanceJoint *>(rod->joint());
    // Without a frequency the joint is a rigid rod, so a new length has to move both limits.
    // Changing the length alone would leave them holding the old distance.
    QCOMPARE(distance->GetMinLength(), 3.0f);
    QCOMPARE(distance->GetMaxLength(), 3.0f);
    QTest::ignoreMessage(QtWarningMsg, "Box2DDistanceJoint: WARNING: length nan not applied");
    rod->setLength(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(distance->GetLength(), 3.0f);

    auto *rope = scene.find<Box2DRopeJoint>(QStringLiteral("rope"));
    QTest::ignoreMessage(QtWarningMsg, "WARNING: Box2DRopeJoint: changing maxLength during the simulation is not "
                                       "supported, because otherwise the joint would react spongy");
    // The warning does not mean refusal: the new length still reaches Box2D, 128 / 32 = 4 m.
    rope->setMaxLength(128);
    QCOMPARE(static_cast<b2DistanceJoint *>(rope->joint())->GetMaxLength(), 4.0f);
}

void TestPhysicsJoints::mouseJointIgnoresPropertyOrder_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::newRow("collision body first") << QByteArray("collisionBody: anchor; movingBody: load");
    QTest::newRow("moving body first") << QByteArray("movingBody: load; collisionBody: anchor");
    QTest::newRow("target body") << QByteArray("targetBody: load; collisionBody: anchor");
}

// Whatever the order of the properties, the moving body must become body B, the one a b2MouseJoint
// pulls, and the collision body A. The targetBody row shows that this name sets the same body as
// movingBody.
void TestPhysicsJoints::mouseJointIgnoresPropertyOrder()
{
    QFETCH(QByteArray, properties);
    PhysicsScene scene(twoBodies("MouseJoint { objectName: \"mouse\"; world: world; maxForce: 100; " + properties + " }"));
    auto *mouse = scene.find<Box2DMouseJoint>(QStringLiteral("mouse"));
    QVERIFY(mouse->isCreated());
    QCOMPARE(mouse->joint()->GetBodyA(), scene.find<Box2DBody>(QStringLiteral("anchor"))->body());
    QCOMPARE(mouse->joint()->GetBodyB(), scene.find<Box2DBody>(QStringLiteral("load"))->body());
    // With a collision body given, the joint needs no body of its own, so the count stays at the
    // two from the document.
    QCOMPARE(scene.world()->world()->GetBodyCount(), 2);
}

void TestPhysicsJoints::mouseJointDragsItsBodyAndTakesItsAnchorAlong()
{
    // The first target, (174, 110), is the centre of the load. A b2MouseJoint grabs its body at
    // the target it is created with, and later targets only move the point that this spot is
    // pulled to.
    PhysicsScene scene(twoBodies(R"(
        MouseJoint { objectName: "mouse"; world: world; movingBody: load; maxForce: 1000; targetPoint: Qt.point(174, 110) }
    )"));
    auto *mouse = scene.find<Box2DMouseJoint>(QStringLiteral("mouse"));
    b2World *world = scene.world()->world();
    QVERIFY(mouse->isCreated());
    // Anchor, load and one more: without a collision body the joint makes its own to serve as body
    // A. It must take that body along when it is deleted, which the last two checks verify.
    QCOMPARE(world->GetBodyCount(), 3);
    mouse->setTargetPoint(QPointF(300, 50));
    QCOMPARE(mouse->targetPoint(), QPointF(300, 50));
    scene.step(120);
    auto *load = scene.find<QQuickItem>(QStringLiteral("load"));
    // The grab point, the load's centre, is pulled to the target.
    QVERIFY2(QLineF(load->position() + QPointF(10, 10), QPointF(300, 50)).length() < 2,
             qPrintable(QStringLiteral("%1, %2").arg(load->x()).arg(load->y())));
    delete mouse;
    QCOMPARE(world->GetJointCount(), 0);
    QCOMPARE(world->GetBodyCount(), 2);
}

// Stiffness is mass * (2 * pi * frequency)^2, so a soft joint has to work it out anew when either
// changes. Four times the density gives 4 times the first value, and doubling the frequency makes
// that 16.
void TestPhysicsJoints::softJointsFollowMassChanges()
{
    PhysicsScene scene(twoBodies(R"(
        DistanceJoint { objectName: "spring"; world: world; bodyA: anchor; bodyB: load; frequencyHz: 3; dampingRatio: 0.5 }
    )"));
    auto *spring = scene.find<Box2DDistanceJoint>(QStringLiteral("spring"));
    auto *distance = static_cast<b2DistanceJoint *>(spring->joint());
    const float stiffness = distance->GetStiffness();
    QVERIFY(stiffness > 0);
    auto *load = scene.find<Box2DBody>(QStringLiteral("load"));
    load->fixtureList().first()->setDensity(4);
    // The new mass is looked for after one step, whereas the new frequency below has to take
    // effect at once.
    scene.step(1);
    QVERIFY(std::fabs(distance->GetStiffness() - 4 * stiffness) < 1e-3f * stiffness);
    spring->setFrequencyHz(6);
    QVERIFY(std::fabs(distance->GetStiffness() - 16 * stiffness) < 1e-3f * stiffness);
}

void TestPhysicsJoints::fixtureNamesItsBody()
{
    PhysicsScene scene(physicsDocument(R"(
        World { }
        Item { objectName: "entity"
            Body { objectName: "body"; target: parent; fixtures: Box { objectName: "box"; width: 5; height: 5 } } }
    )"));
    auto *box = scene.find<Box2DFixture>(QStringLiteral("box"));
    QCOMPARE(box->getBody(), scene.find<Box2DBody>(QStringLiteral("body")));
    // The fixture is the scope object of the expression, so the bare name "body" resolves to its
    // property. The document has "body" only as an objectName, which QML does not look up.
    QQmlExpression target(scene.engine().contextForObject(box), box, QStringLiteral("body.target.objectName"));
    QCOMPARE(target.evaluate().toString(), QStringLiteral("entity"));
}

// The class is declared in a .cpp file, so the moc output has to be included below it for the
// meta-object to be compiled in.
QTEST_MAIN(TestPhysicsJoints)
#include "tst_physicsjoints.moc"
