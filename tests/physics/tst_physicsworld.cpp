/*
 * Checks the world item: that its bodies move as in plain Box2D, that it steps at the rate the
 * scheduler hands out, and that bodies are registered once and survive their world. Scenes are
 * loaded from strings; step() advances by whole steps, while frames() feeds frame times to the
 * scheduler, which decides how many steps they make. Expected poses are computed by helpers in
 * this test and not by the conversion functions of the code under test. Bodies find their world by
 * its search of the item tree or through the context property "physicsWorld".
 */
#include "PhysicsScene.h"

#include "physics/Box2DBox.h"
#include "physics/Box2DCircle.h"
#include "physics/Box2DPolygon.h"

#include <box2d/box2d.h>

#include <cmath>

namespace {

// The item-side pose Box2D's pose stands for, written out independently.
struct Pose
{
    // Pixels, with y growing downwards.
    double x;
    double y;
    // Degrees, clockwise.
    double rotation;
};

// Box2D's (3.125, -3.125) becomes the item position (100, 100), and an angle of -0.2618 rad
// becomes a rotation of 15 degrees.
Pose itemPose(const b2Body *body)
{
    const b2Vec2 p = body->GetPosition();
    return {32.0f * p.x, -32.0f * p.y, float(double(body->GetAngle()) * -360.0 / 6.2831854820251465)};
}

// The way back from the rotation in itemPose(), in float: (15 + 15) * pi / -360 = -0.2618. The
// sign changes because Box2D turns counter-clockwise.
float radiansOf(float degrees)
{
    return (degrees + degrees) * 3.1415927f / -360.0f;
}

// Asks Box2D and not the item's list, so a body that was registered once but created twice would
// be noticed.
int bodyCount(const Box2DWorld *world)
{
    return world->world()->GetBodyCount();
}

// The box is tilted so that it lands on a corner and starts to turn, which brings rotation into
// the comparison as well as position.
const QByteArray kFallingBox = R"(
    World { objectName: "world" }
    Body {
        objectName: "ground"; bodyType: Body.Static; x: 0; y: 400
        fixtures: Box { width: 640; height: 32; friction: 0.5 }
    }
    Body {
        objectName: "box"; x: 100; y: 100; rotation: 15
        fixtures: Box { width: 32; height: 32; density: 1; friction: 0.5 }
    }
)";

} // namespace

class tst_PhysicsWorld : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other tests. The types have to be registered before a
    // document that imports them is compiled.
    void initTestCase() { PhysicsScene::registerTypes(); }
    void importsProvideTheSameTypes_data();
    void importsProvideTheSameTypes();
    void itemsFollowRawBox2D_data();
    void itemsFollowRawBox2D();
    void restingBoxFallsAsleep();
    void runningStopsStepping();
    void timeStepIsTheSchedulingRate();
    void noSchedulerWarns();
    void gravityChangesBeyondTolerance_data();
    void gravityChangesBeyondTolerance();
    void bodyAt_data();
    void bodyAt();
    void bodiesRegisterOnce();
    void secondWorldSkipsRegisteredBodies();
    void worldLeavesBodiesToTheirOwners();
    void physicsWorldIsClearedWithTheWorld();
};

void tst_PhysicsWorld::importsProvideTheSameTypes_data()
{
    QTest::addColumn<QByteArray>("import");
    QTest::newRow("Box2D") << QByteArray("import Box2D 1.0");
    QTest::newRow("Kelvo") << QByteArray("import Kelvo 1.0");
}

void tst_PhysicsWorld::importsProvideTheSameTypes()
{
    QFETCH(QByteArray, import);
    PhysicsScene scene(physicsDocument(R"(
        World { objectName: "world" }
        Body {
            objectName: "body"
            fixtures: [
                Box { objectName: "box"; width: 10; height: 10 },
                Circle { objectName: "circle"; radius: 4 },
                Polygon { objectName: "polygon"; vertices: [Qt.point(0, 0), Qt.point(10, 0), Qt.point(0, 10)] }
            ]
        }
    )", import));
    QVERIFY(scene.root());
    QVERIFY(scene.find<Box2DWorld>("world"));
    auto *body = scene.find<Box2DBody>("body");
    QVERIFY(body);
    QVERIFY(scene.find<Box2DBox>("box"));
    QVERIFY(scene.find<Box2DCircle>("circle"));
    QVERIFY(scene.find<Box2DPolygon>("polygon"));
    QCOMPARE(body->fixtureList().size(), 3);
    QVERIFY(body->body());
    // qt_metacast() finds an interface by its name in the meta-object, so this shows that the
    // world declares ISchedulable to Qt's casts.
    QVERIFY(scene.world()->qt_metacast("ISchedulable"));
}

void tst_PhysicsWorld::itemsFollowRawBox2D_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<float>("timeScale");
    QTest::addColumn<int>("steps");

    QTest::newRow("box falls onto ground") << kFallingBox << 1.0f << 150;
    // Half the time scale halves the length of a step, not the number of steps: 150 steps cover
    // 1.25 s here and 2.5 s in the row above.
    QTest::newRow("box falls at half time scale") << kFallingBox << 0.5f << 150;
    QTest::newRow("circle rolls down a slope") << QByteArray(R"(
        World { objectName: "world" }
        Body {
            objectName: "slope"; bodyType: Body.Static; x: 0; y: 200; rotation: 20
            fixtures: Box { width: 640; height: 32; friction: 0.8 }
        }
        Body {
            objectName: "ball"; x: 64; y: 150
            fixtures: Circle { radius: 16; density: 2; friction: 0.8 }
        }
    )") << 1.0f << 200;
}

// The same scene built directly with Box2D, in the world's registration order.
void tst_PhysicsWorld::itemsFollowRawBox2D()
{
    QFETCH(QByteArray, document);
    QFETCH(float, timeScale);
    QFETCH(int, steps);

    PhysicsScene scene(physicsDocument(document));
    Box2DWorld *world = scene.world();
    QVERIFY(world);
    world->setTimeScale(timeScale);

    b2World raw(b2Vec2(0.0f, -10.0f));
    QList<std::pair<Box2DBody *, b2Body *>> pairs;
    // Bodies are created in registration order because the order in which Box2D handles bodies and
    // contacts influences its results.
    for (Box2DBody *item : world->registeredBodies()) {
        b2BodyDef def;
        def.type = b2BodyType(item->bodyType());
        def.position.Set(float(item->x()) / 32.0f, -float(item->y()) / 32.0f);
        def.angle = radiansOf(float(item->rotation()));
        b2Body *body = raw.CreateBody(&def);
        for (Box2DFixture *fixture : item->fixtureList()) {
            b2FixtureDef fixtureDef;
            fixtureDef.density = fixture->density();
            fixtureDef.friction = fixture->friction();
            // Both shapes are declared outside the branches since fixtureDef keeps only a pointer
            // to one of them. It has to stay valid until CreateFixture(), which makes its own
            // copy.
            b2PolygonShape polygon;
            b2CircleShape circle;
            if (auto *circleItem = qobject_cast<Box2DCircle *>(fixture)) {
                circle.m_radius = circleItem->radius() / 32.0f;
                circle.m_p.Set(float(fixture->x()) / 32.0f, -float(fixture->y()) / 32.0f);
                fixtureDef.shape = &circle;
            } else {
                // (x, y) is the top left corner with y already turned upwards, so the bottom edge
                // lies at y - h. The corners run counter-clockwise: top left, bottom left, bottom
                // right, top right.
                const float x = float(fixture->x()) / 32.0f, y = -float(fixture->y()) / 32.0f;
                const float w = float(fixture->width()) / 32.0f, h = float(fixture->height()) / 32.0f;
                const b2Vec2 corners[4] = {{x, y}, {x, y - h}, {x + w, y - h}, {x + w, y}};
                polygon.Set(corners, 4);
                fixtureDef.shape = &polygon;
            }
            body->CreateFixture(&fixtureDef);
        }
        pairs.append({item, body});
    }

    QCOMPARE(scene.step(steps), steps);
    // The time scale goes into the step length, as it does in the scene, and the iteration counts
    // are 5 and 5. A different step or count would make the two runs drift apart.
    for (int i = 0; i < steps; ++i)
        raw.Step(1.0f / 60.0f * timeScale, 5, 5);

    bool anyMoved = false;
    for (const auto &[item, body] : std::as_const(pairs)) {
        const Pose expected = itemPose(body);
        QVERIFY2(std::fabs(item->x() - expected.x) < 1e-3, qPrintable(item->objectName()));
        QVERIFY2(std::fabs(item->y() - expected.y) < 1e-3, qPrintable(item->objectName()));
        QVERIFY2(std::fabs(item->rotation() - expected.rotation) < 1e-3, qPrintable(item->objectName()));
        anyMoved = anyMoved || item->y() > 160;
    }
    QVERIFY(anyMoved);
}

void tst_PhysicsWorld::restingBoxFallsAsleep()
{
    PhysicsScene scene(physicsDocument(kFallingBox));
    auto *box = scene.find<Box2DBody>("box");
    QSignalSpy awake(box, &Box2DBody::isAwakeChanged);
    int steps = 0;
    // At least one step is made whatever the body says at first. The limit of 300 steps, 5 s, ends
    // the loop if the box never comes to rest.
    while (steps < 5 * 60 && (box->body()->IsAwake() || steps == 0))
        steps += scene.step(1);
    QVERIFY2(!box->body()->IsAwake(), "still awake after 5 s of game time");
    QVERIFY(!box->isAwake());
    // isAwake ends up false, so two changes mean that it turned true once and then false once,
    // without flickering in between.
    QCOMPARE(awake.count(), 2);
    // It rests on the ground's top face (y 400) and stays put once asleep.
    const qreal y = box->y();
    // A sleeping body is not integrated, so even 30 more steps must leave the position as it was.
    scene.step(30);
    QCOMPARE(box->y(), y);
    QVERIFY(!box->body()->IsAwake());
}

void tst_PhysicsWorld::runningStopsStepping()
{
    PhysicsScene scene(physicsDocument(R"(
        World { objectName: "world"; running: false }
        Body { objectName: "box"; x: 0; y: 0; fixtures: Box { width: 32; height: 32; density: 1 } }
    )"));
    Box2DWorld *world = scene.world();
    auto *box = scene.find<Box2DBody>("box");
    QSignalSpy stepped(world, &Box2DWorld::stepped);
    scene.frames(30);
    QCOMPARE(stepped.count(), 0);
    QCOMPARE(box->y(), 0.0);

    world->setRunning(true);
    // 31 frames make 30 steps because the scheduler holds back a period until more than that much
    // time has gathered. The 30 frames spent stopped must not be made up for now.
    scene.frames(31);
    QCOMPARE(stepped.count(), 30);
    QVERIFY(box->y() > 0.0);

    world->setRunning(false);
    const qreal y = box->y();
    scene.frames(30);
    // Calls the world directly, past the scheduler: a stopped world has to ignore the update
    // itself.
    world->scheduledUpdate(1.0f / 60.0f);
    QCOMPARE(stepped.count(), 30);
    QCOMPARE(box->y(), y);
}

void tst_PhysicsWorld::timeStepIsTheSchedulingRate()
{
    PhysicsScene scene(physicsDocument(R"(World { objectName: "world" })"));
    Box2DWorld *world = scene.world();
    QSignalSpy stepped(world, &Box2DWorld::stepped);
    world->setTimeStep(0.03125f);
    // Eight frames bring 0.125 s, four periods of 0.03125 s. Three become steps and the fourth
    // stays pending. These times are powers of two, so float adds them without rounding and the
    // counts are exact.
    scene.frames(8, 0.015625f);
    QCOMPARE(stepped.count(), 3);
    // The pending 0.03125 s are handed out at the new, shorter period.
    world->setTimeStep(0.015625f);
    // The pending 0.03125 s and four frames of 0.015625 s make six of the new periods. One is held
    // back again, which leaves five steps: 3 + 5 = 8.
    scene.frames(4, 0.015625f);
    QCOMPARE(stepped.count(), 8);
}

void tst_PhysicsWorld::noSchedulerWarns()
{
    PhysicsScene::registerTypes();
    // A bare engine, without the context property that would offer a scheduler. The world must
    // warn about it and still be created.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(physicsDocument("World {}"), QUrl(QStringLiteral("file:///scene.qml")));
    QTest::ignoreMessage(QtWarningMsg, "Box2DWorld: WARNING: Kelvo Scheduler was not found in Context Property!");
    std::unique_ptr<QObject> root(component.create());
    QVERIFY(root);
}

void tst_PhysicsWorld::gravityChangesBeyondTolerance_data()
{
    QTest::addColumn<QPointF>("gravity");
    QTest::addColumn<bool>("changes");
    // The rows enclose the tolerance: 0.000009 on both axes counts as no change, 0.00002 on a
    // single axis as one.
    QTest::newRow("within tolerance on both axes") << QPointF(0.000009, -10.000009) << false;
    QTest::newRow("beyond on x") << QPointF(0.00002, -10) << true;
    QTest::newRow("beyond on y") << QPointF(0, -9.81) << true;
}

void tst_PhysicsWorld::gravityChangesBeyondTolerance()
{
    QFETCH(QPointF, gravity);
    QFETCH(bool, changes);
    PhysicsScene scene(physicsDocument(R"(World { objectName: "world" })"));
    Box2DWorld *world = scene.world();
    QSignalSpy changed(world, &Box2DWorld::gravityChanged);
    world->setGravity(gravity);
    QCOMPARE(changed.count(), changes ? 1 : 0);
    const b2Vec2 live = world->world()->GetGravity();
    QCOMPARE(live.y, changes ? float(gravity.y()) : -10.0f);
}

void tst_PhysicsWorld::bodyAt_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("expected");
    // The first box covers 0 to 64 on both axes, the second 32 to 96, so (40, 40) lies in both and
    // the order of registration decides.
    QTest::newRow("covered by two: the first registered") << QPointF(40, 40) << "first";
    QTest::newRow("covered only by the second") << QPointF(70, 70) << "second";
    QTest::newRow("covered only by an inactive body") << QPointF(210, 10) << "";
    QTest::newRow("nothing there") << QPointF(500, 500) << "";
    // The circle's centre is (300 + 32, 16), and (330, 20) is about 4.5 px away from it, within
    // the radius of 8.
    QTest::newRow("circle offset inside its body") << QPointF(330, 20) << "circle";
}

void tst_PhysicsWorld::bodyAt()
{
    QFETCH(QPointF, point);
    QFETCH(QString, expected);
    PhysicsScene scene(physicsDocument(R"(
        World { objectName: "world"; gravity: Qt.point(0, 0) }
        Body { objectName: "first"; bodyType: Body.Static; fixtures: Box { width: 64; height: 64 } }
        Body { objectName: "second"; bodyType: Body.Static; x: 32; y: 32; fixtures: Box { width: 64; height: 64 } }
        Body { objectName: "inactive"; bodyType: Body.Static; x: 200; active: false; fixtures: Box { width: 32; height: 32 } }
        Body { objectName: "empty"; bodyType: Body.Static; x: 490; y: 490 }
        Body { objectName: "circle"; bodyType: Body.Static; x: 300; fixtures: Circle { x: 32; y: 16; radius: 8 } }
    )"));
    Box2DWorld *world = scene.world();
    // Makes sure of what the overlap row relies on, namely that the body written first is also
    // registered first.
    QCOMPARE(world->registeredBodies().first()->objectName(), QStringLiteral("first"));
    Box2DBody *hit = world->bodyAt(point);
    QCOMPARE(hit ? hit->objectName() : QString(), expected);
}

void tst_PhysicsWorld::bodiesRegisterOnce()
{
    // Bodies before and after the world, and one nested in an item, each
    // completing on its own and found by the world's search.
    PhysicsScene scene(physicsDocument(R"(
        Body { objectName: "before"; fixtures: Box { width: 8; height: 8 } }
        World { objectName: "world" }
        Item { Body { objectName: "nested"; fixtures: Box { width: 8; height: 8 } } }
        Body { objectName: "after"; fixtures: Box { width: 8; height: 8 } }
    )"));
    Box2DWorld *world = scene.world();
    // A body may be met twice, by its own completion and by the world's search, yet it must appear
    // once in the list and once in Box2D.
    QCOMPARE(world->registeredBodies().size(), 3);
    QCOMPARE(bodyCount(world), 3);
    for (const char *name : {"before", "nested", "after"})
        QVERIFY(scene.find<Box2DBody>(QLatin1String(name))->body());

    // A body created later registers itself through "physicsWorld".
    QQmlComponent late(&scene.engine());
    late.setData("import Box2D 1.0\nBody { Component.onCompleted: {} }", QUrl(QStringLiteral("file:///late.qml")));
    // This body gets no parent item, so a search of the tree could not find it. Registering it
    // again by hand below must change nothing.
    std::unique_ptr<QObject> lateBody(late.create());
    QCOMPARE(world->registeredBodies().size(), 4);
    QCOMPARE(bodyCount(world), 4);
    world->registerBody(qobject_cast<Box2DBody *>(lateBody.get()));
    QCOMPARE(bodyCount(world), 4);
}

void tst_PhysicsWorld::secondWorldSkipsRegisteredBodies()
{
    PhysicsScene scene(physicsDocument(R"(
        World { objectName: "first" }
        Body { objectName: "body"; fixtures: Box { width: 8; height: 8 } }
    )"));
    auto *first = scene.find<Box2DWorld>("first");
    auto *body = scene.find<Box2DBody>("body");
    QCOMPARE(body->world(), first);

    // A second world completing in the same tree searches the same tree.
    QQmlComponent component(&scene.engine());
    component.setData("import Box2D 1.0\nWorld {}", QUrl(QStringLiteral("file:///second.qml")));
    // The creation is split so that the second world has its parent before it completes. Its
    // search on completion then covers the tree that holds the body.
    std::unique_ptr<QQuickItem> second(qobject_cast<QQuickItem *>(component.beginCreate(scene.engine().rootContext())));
    second->setParentItem(scene.root());
    component.completeCreate();
    auto *secondWorld = qobject_cast<Box2DWorld *>(second.get());
    QVERIFY(secondWorld->registeredBodies().isEmpty());
    QCOMPARE(bodyCount(secondWorld), 0);
    // An explicit request is refused as well: a body stays with the world that registered it
    // first.
    secondWorld->registerBody(body);
    QCOMPARE(bodyCount(secondWorld), 0);
    QCOMPARE(bodyCount(first), 1);
    QCOMPARE(body->world(), first);

    // Stepping the second world leaves the body to the first.
    const qreal y = body->y();
    secondWorld->scheduledUpdate(1.0f / 60.0f);
    QCOMPARE(body->y(), y);
}

void tst_PhysicsWorld::worldLeavesBodiesToTheirOwners()
{
    PhysicsScene scene(physicsDocument(R"(
        World { objectName: "world" }
        Body { objectName: "body"; fixtures: Box { objectName: "fixture"; width: 8; height: 8 } }
    )"));
    // Guarded pointers, because the test watches which objects survive: the world's end must leave
    // the items alive but without their Box2D halves.
    QPointer<Box2DBody> body = scene.find<Box2DBody>("body");
    QPointer<Box2DFixture> fixture = scene.find<Box2DFixture>("fixture");
    delete scene.world();
    QVERIFY(body);
    QVERIFY(fixture);
    QVERIFY(!body->body());
    QVERIFY(!body->world());
    QVERIFY(!fixture->fixture());
    // Without a Box2D body everything is a no-op.
    body->applyForce(QPointF(1, 1), QPointF());
    body->setX(50);
    body->synchronize();
    QCOMPARE(body->getWorldCenter(), QPointF());
    // The fixture belongs to its body and goes with it.
    delete body.data();
    QVERIFY(!fixture);
}

void tst_PhysicsWorld::physicsWorldIsClearedWithTheWorld()
{
    PhysicsScene scene(physicsDocument(R"(World { objectName: "world" })"));
    QQmlContext *root = scene.engine().rootContext();
    // Bodies completing later look up their world through this property, so it has to become null
    // when the world is deleted.
    QCOMPARE(root->contextProperty(QStringLiteral("physicsWorld")).value<QObject *>(), scene.world());
    delete scene.world();
    QCOMPARE(root->contextProperty(QStringLiteral("physicsWorld")).value<QObject *>(), nullptr);

    // A body completing afterwards finds no world instead of a dangling one.
    QQmlComponent late(&scene.engine());
    late.setData("import Box2D 1.0\nBody {}", QUrl(QStringLiteral("file:///late.qml")));
    // Without a world the body is still created as an item, but it gets no b2Body.
    std::unique_ptr<QObject> body(late.create());
    QVERIFY(body);
    QVERIFY(!qobject_cast<Box2DBody *>(body.get())->body());
}

QTEST_MAIN(tst_PhysicsWorld)

#include "tst_physicsworld.moc"
