/*
 * Builds a Box2D world in one of three ways, lets Box2DPeer copy it, steps both side by side and
 * compares the results. The world is complete before the copy is made, and from then on the two
 * are stepped the same number of times with the same settings. At the end the state of each body
 * is flattened into a list of floats and compared exactly, and then the peer's own counting
 * methods are checked against the same worlds.
 */
#include "Box2DPeer.h"

#include <QTest>

#include <box2d/box2d.h>

#include <memory>
#include <vector>

namespace {

// The source world and the peer must get the same three values, since a different step or
// iteration count alone would change the result.
constexpr float timeStep = 1.0f / 60.0f;
constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

b2Body *addBox(b2World &world, b2BodyType type, const b2Vec2 &at, const b2Vec2 &halfSize, float angle = 0.0f)
{
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.angle = angle;
    b2Body *body = world.CreateBody(&def);
    b2PolygonShape box;
    // SetAsBox() takes half the width and height, so a half size of 0.4 makes a box 0.8 wide.
    box.SetAsBox(halfSize.x, halfSize.y);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    fixture.friction = 0.6f;
    // Box2D clones the shape and copies the definition, so both may be locals.
    body->CreateFixture(&fixture);
    return body;
}

void addFixture(b2Body *body, const b2Vec2 &centre, float radius, float friction, float restitution)
{
    b2CircleShape circle;
    // The centre is relative to the body. With a density above zero, a circle off the origin also
    // shifts the body's centre of mass.
    circle.m_p = centre;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 2.0f;
    fixture.friction = friction;
    fixture.restitution = restitution;
    body->CreateFixture(&fixture);
}

// Each body's pose and velocities, in the order the bodies were created.
std::vector<float> stateOf(const b2World &world)
{
    std::vector<float> state;
    std::vector<const b2Body *> bodies;
    // Box2D puts new bodies at the head of its list, so it runs from newest to oldest. Inserting
    // at the front turns it back into the order of creation.
    for (const b2Body *body = world.GetBodyList(); body; body = body->GetNext())
        bodies.insert(bodies.begin(), body);
    for (const b2Body *body : bodies) {
        const b2Transform &pose = body->GetTransform();
        // Eight values per body, so a reported index leads to the body and the field: value 19 is
        // body 2, field 3, the cosine of its angle.
        state.insert(state.end(), {pose.p.x, pose.p.y, pose.q.s, pose.q.c, body->GetLinearVelocity().x,
                                   body->GetLinearVelocity().y, body->GetAngularVelocity(), float(body->IsAwake())});
    }
    return state;
}

} // namespace

// The peer copies a world as it stands; stepped alike, the copy and the world must stay the same to the
// last bit, or the physics figure compares two different simulations.
class TestBox2DPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyStepsLikeTheWorld_data();
    void copyStepsLikeTheWorld();
};

void TestBox2DPeer::copyStepsLikeTheWorld_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<int>("steps");

    QTest::newRow("pile of boxes") << "pile" << 240;
    QTest::newRow("bodies of several fixtures") << "fixtures" << 240;
    QTest::newRow("settings and bodies set by hand") << "settings" << 240;
}

void TestBox2DPeer::copyStepsLikeTheWorld()
{
    QFETCH(QString, world);
    QFETCH(int, steps);

    b2World source(b2Vec2(0.0f, -10.0f));
    // The ground is centred at -1 with a half height of 1, so its top lies at height 0. It is
    // created first and is body 0 in the state list.
    addBox(source, b2_staticBody, b2Vec2(0.0f, -1.0f), b2Vec2(20.0f, 1.0f));
    if (world == QLatin1String("pile")) {
        // Five rows of twelve, each box turned a little further. Box 25 is in column 1 of row 2,
        // so it starts at x = -5 and y = 3.2.
        for (int i = 0; i < 60; ++i)
            addBox(source, b2_dynamicBody, b2Vec2(-6.0f + float(i % 12), 1.0f + float(i / 12) * 1.1f), b2Vec2(0.4f, 0.4f), 0.1f * float(i));
    } else if (world == QLatin1String("fixtures")) {
        for (int i = 0; i < 12; ++i) {
            b2Body *body = addBox(source, b2_dynamicBody, b2Vec2(-6.0f + float(i), 2.0f + 0.7f * float(i)), b2Vec2(0.5f, 0.2f), 0.3f);
            // Unequal materials: solved in another order, the fixtures push differently.
            addFixture(body, b2Vec2(-0.5f, 0.0f), 0.3f, 0.1f, 0.5f);
            addFixture(body, b2Vec2(0.5f, 0.0f), 0.25f, 0.9f, 0.0f);
            // Far from the body's origin, where the inertia about it is large.
            addFixture(body, b2Vec2(2.7f + 0.13f * float(i), 1.3f), 0.2f + 0.01f * float(i), 0.5f, 0.0f);
        }
    } else {
        // These three settings are the opposite of Box2D's defaults, so the copy has to take them
        // over from the source.
        source.SetContinuousPhysics(false);
        source.SetSubStepping(true);
        source.SetWarmStarting(false);
        for (int i = 0; i < 12; ++i) {
            // Bodies 0, 3, 6 and 9 are kinematic, the other eight dynamic.
            b2Body *body = addBox(source, i % 3 ? b2_dynamicBody : b2_kinematicBody, b2Vec2(-6.0f + float(i), 3.0f), b2Vec2(0.3f, 0.3f));
            body->SetBullet(i % 2 == 0);
            body->SetLinearDamping(0.1f * float(i));
            body->SetAngularDamping(0.2f);
            body->SetGravityScale(0.5f + 0.1f * float(i));
            // Has to come before the angular velocity and the mass data. Changing this flag sets
            // the angular velocity to zero and computes the mass from the fixtures again, which
            // would undo both.
            body->SetFixedRotation(i % 4 == 1);
            body->SetLinearVelocity(b2Vec2(0.2f * float(i), -1.0f));
            body->SetAngularVelocity(1.0f);
            if (i % 3 == 2) {
                // Replaces the mass computed from the fixture, so a copy that only recreated
                // fixtures would differ. The inertia is given about the body's origin; for body 2
                // that leaves 1.5 - 3 * 0.01 = 1.47 about the centre of mass.
                b2MassData mass{3.0f, b2Vec2(0.1f, 0.0f), 1.5f};
                body->SetMassData(&mass);
            }
        }
    }
    Box2DPeer peer(source, timeStep, velocityIterations, positionIterations);
    QCOMPARE(peer.bodyCount(), source.GetBodyCount());
    for (int i = 0; i < steps; ++i) {
        source.Step(timeStep, velocityIterations, positionIterations);
        peer.step();
    }
    const std::vector<float> expected = stateOf(source);
    const std::vector<float> copied = stateOf(peer.world());
    // Checked first, as the loop below uses one index for both lists.
    QCOMPARE(copied.size(), expected.size());
    // Compares with == because QCOMPARE allows floats a small difference, and a copy that drifts
    // slightly must fail.
    for (std::size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(copied[i] == expected[i], qPrintable(QStringLiteral("value %1 of %2: %3 against %4")
                                                          .arg(i).arg(expected.size()).arg(copied[i]).arg(expected[i])));
    QCOMPARE(peer.awakeBodyCount(), awakeDynamicBodies(source));
    QCOMPARE(peer.bodiesApartFrom(source), 0);
    // One more step on one side only sets the falling bodies apart.
    peer.step();
    // Shows that the count does notice a difference, so the 0 above means something. It needs a
    // body that is still moving after the last step.
    QVERIFY(peer.bodiesApartFrom(source) > 0);
}

QTEST_MAIN(TestBox2DPeer)

#include "tst_box2dpeer.moc"
