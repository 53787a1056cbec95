#include "PhysicsScene.h"

#include "physics/Box2DCircle.h"
#include "physics/Box2DPolygon.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const kDegenerate = "Box2DFixture: WARNING: degenerate polygon (repeated or collinear vertices) refused";

// One dynamic body without gravity holding the fixtures under test.
QByteArray bodyWith(const QByteArray &fixtures)
{
    return physicsDocument("World { objectName: \"world\"; gravity: Qt.point(0, 0) }\n"
                           "Body { objectName: \"body\"; fixtures: [" + fixtures + "] }");
}

QList<QPointF> sortedVertices(const b2PolygonShape *shape)
{
    QList<QPointF> vertices;
    for (int i = 0; i < shape->m_count; ++i)
        vertices.append(QPointF(shape->m_vertices[i].x, shape->m_vertices[i].y));
    std::sort(vertices.begin(), vertices.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    return vertices;
}

// Whether the broad phase reports the fixture near a point (in meters).
bool broadPhaseFinds(b2World *world, const b2Fixture *fixture, const QPointF &point)
{
    struct Query : b2QueryCallback
    {
        bool ReportFixture(b2Fixture *found) override
        {
            hit = hit || found == wanted;
            return true;
        }
        const b2Fixture *wanted = nullptr;
        bool hit = false;
    } query;
    query.wanted = fixture;
    b2AABB box;
    box.lowerBound.Set(float(point.x()) - 0.01f, float(point.y()) - 0.01f);
    box.upperBound.Set(float(point.x()) + 0.01f, float(point.y()) + 0.01f);
    world->QueryAABB(&query, box);
    return query.hit;
}

} // namespace

class tst_PhysicsFixtures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PhysicsScene::registerTypes(); }
    void shapes_data();
    void shapes();
    void refusedPolygons_data();
    void refusedPolygons();
    void liveReshape_data();
    void liveReshape();
    void removingOneFixture();
    void setters_data();
    void setters();
    void invalidDensity_data();
    void invalidDensity();
};

void tst_PhysicsFixtures::shapes_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<QList<QPointF>>("vertices");
    QTest::addColumn<float>("radius");
    QTest::addColumn<QPointF>("centre");

    QTest::newRow("box 64 x 32 hangs below the origin")
        << QByteArray("Box { width: 64; height: 32 }")
        << QList<QPointF>{{0, -1}, {0, 0}, {2, -1}, {2, 0}} << 0.0f << QPointF();
    QTest::newRow("box without width is one meter wide")
        << QByteArray("Box { width: 0; height: 32 }")
        << QList<QPointF>{{0, -1}, {0, 0}, {1, -1}, {1, 0}} << 0.0f << QPointF();
    QTest::newRow("box centred by its position")
        << QByteArray("Box { x: -16; y: -16; width: 32; height: 32 }")
        << QList<QPointF>{{-0.5, -0.5}, {-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}} << 0.0f << QPointF();
    QTest::newRow("circle centred on its position")
        << QByteArray("Circle { x: 10; y: 20; radius: 16 }")
        << QList<QPointF>{} << 0.5f << QPointF(0.3125, -0.625);
    QTest::newRow("polygon relative to its position")
        << QByteArray("Polygon { x: 32; vertices: [Qt.point(0, 0), Qt.point(32, 0), Qt.point(0, 32)] }")
        << QList<QPointF>{{1, -1}, {1, 0}, {2, 0}} << 0.0f << QPointF();
}

void tst_PhysicsFixtures::shapes()
{
    QFETCH(QByteArray, fixture);
    QFETCH(QList<QPointF>, vertices);
    QFETCH(float, radius);
    QFETCH(QPointF, centre);

    PhysicsScene scene(bodyWith(fixture));
    auto *body = scene.find<Box2DBody>("body");
    QVERIFY(body && body->body());
    const b2Fixture *live = body->body()->GetFixtureList();
    QVERIFY(live);
    QCOMPARE(reinterpret_cast<Box2DFixture *>(const_cast<b2Fixture *>(live)->GetUserData().pointer),
             body->fixtureList().first());
    if (vertices.isEmpty()) {
        const auto *circle = static_cast<const b2CircleShape *>(live->GetShape());
        QCOMPARE(live->GetType(), b2Shape::e_circle);
        QCOMPARE(circle->m_radius, radius);
        QCOMPARE(QPointF(circle->m_p.x, circle->m_p.y), centre);
    } else {
        QCOMPARE(live->GetType(), b2Shape::e_polygon);
        QCOMPARE(sortedVertices(static_cast<const b2PolygonShape *>(live->GetShape())), vertices);
    }
}

void tst_PhysicsFixtures::refusedPolygons_data()
{
    QTest::addColumn<QByteArray>("vertices");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("two vertices") << QByteArray("[Qt.point(0, 0), Qt.point(10, 0)]")
                                  << QByteArray("Polygon: Invalid number of vertices: 2");
    QTest::newRow("nine vertices")
        << QByteArray("[Qt.point(0, 0), Qt.point(10, 0), Qt.point(20, 5), Qt.point(25, 15), Qt.point(20, 25),"
                      " Qt.point(10, 30), Qt.point(0, 30), Qt.point(-5, 20), Qt.point(-5, 10)]")
        << QByteArray("Polygon: Invalid number of vertices: 9");
    QTest::newRow("collinear") << QByteArray("[Qt.point(0, 0), Qt.point(10, 10), Qt.point(20, 20)]")
                               << QByteArray(kDegenerate);
    QTest::newRow("repeated") << QByteArray("[Qt.point(5, 5), Qt.point(5, 5), Qt.point(5, 5), Qt.point(30, 0)]")
                              << QByteArray(kDegenerate);
    QTest::newRow("closer than Box2D welds") << QByteArray("[Qt.point(0, 0), Qt.point(0.01, 0), Qt.point(0, 0.01)]")
                                             << QByteArray(kDegenerate);
}

// Refused at creation (the body keeps its other fixture) and when reshaping
// a live polygon (the shape stays as it was).
void tst_PhysicsFixtures::refusedPolygons()
{
    QFETCH(QByteArray, vertices);
    QFETCH(QByteArray, message);

    QTest::ignoreMessage(QtWarningMsg, message.constData());
    PhysicsScene scene(bodyWith("Box { width: 32; height: 32; density: 1 },"
                                "Polygon { objectName: \"polygon\"; density: 1; vertices: " + vertices + " }"));
    auto *body = scene.find<Box2DBody>("body");
    auto *polygon = scene.find<Box2DPolygon>("polygon");
    QVERIFY(body->body());
    QVERIFY(!polygon->fixture());
    QCOMPARE(body->body()->GetFixtureList()->GetNext(), nullptr);

    PhysicsScene live(bodyWith("Polygon { objectName: \"polygon\"; density: 1;"
                               " vertices: [Qt.point(0, 0), Qt.point(32, 0), Qt.point(0, 32)] }"));
    auto *livePolygon = live.find<Box2DPolygon>("polygon");
    const float mass = live.find<Box2DBody>("body")->body()->GetMass();
    QTest::ignoreMessage(QtWarningMsg, message.constData());
    QQmlExpression(live.engine().rootContext(), livePolygon, "vertices = " + vertices).evaluate();
    const auto *shape = static_cast<const b2PolygonShape *>(livePolygon->fixture()->GetShape());
    QCOMPARE(sortedVertices(shape), (QList<QPointF>{{0, -1}, {0, 0}, {1, 0}}));
    QCOMPARE(live.find<Box2DBody>("body")->body()->GetMass(), mass);
}

void tst_PhysicsFixtures::liveReshape_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<float>("massRatio");
    QTest::addColumn<QPointF>("newlyCovered");

    const QByteArray box = "Box { objectName: \"fixture\"; width: 32; height: 32; density: 1 }";
    const QByteArray circle = "Circle { objectName: \"fixture\"; radius: 16; density: 1 }";
    const QByteArray triangle = "Polygon { objectName: \"fixture\"; density: 1;"
                                " vertices: [Qt.point(0, 0), Qt.point(32, 0), Qt.point(0, 32)] }";
    QTest::newRow("box grows") << box << "width" << QVariant(96.0) << 3.0f << QPointF(2.5, -0.5);
    QTest::newRow("box moves") << box << "x" << QVariant(64.0) << 1.0f << QPointF(2.5, -0.5);
    QTest::newRow("box resized to width 0 keeps its shape") << box << "width" << QVariant(0.0) << 1.0f << QPointF();
    QTest::newRow("circle grows") << circle << "radius" << QVariant(32.0) << 4.0f << QPointF(0.9, 0);
    QTest::newRow("circle moves") << circle << "x" << QVariant(64.0) << 1.0f << QPointF(2, 0);
    QTest::newRow("polygon gets new vertices") << triangle << "vertices"
        << QVariant(QVariantList{QPointF(0, 0), QPointF(96, 0), QPointF(0, 96)}) << 9.0f << QPointF(0.5, -2);
    QTest::newRow("polygon moves") << triangle << "y" << QVariant(64.0) << 1.0f << QPointF(0.25, -2.25);
}

// The live shape is rewritten in place; the body's mass and the broad phase
// follow at once, before any step.
void tst_PhysicsFixtures::liveReshape()
{
    QFETCH(QByteArray, fixture);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(float, massRatio);
    QFETCH(QPointF, newlyCovered);

    PhysicsScene scene(bodyWith(fixture));
    b2Body *body = scene.find<Box2DBody>("body")->body();
    auto *item = scene.find<Box2DFixture>("fixture");
    const b2Fixture *live = item->fixture();
    const float mass = body->GetMass();
    if (!newlyCovered.isNull())
        QVERIFY(!broadPhaseFinds(body->GetWorld(), live, newlyCovered));

    QVERIFY(item->setProperty(property.toLatin1().constData(), value));
    QCOMPARE(item->fixture(), live);
    QVERIFY(std::fabs(body->GetMass() - mass * massRatio) < 1e-4f * mass * massRatio);
    if (!newlyCovered.isNull())
        QVERIFY(broadPhaseFinds(body->GetWorld(), live, newlyCovered));
}

void tst_PhysicsFixtures::removingOneFixture()
{
    PhysicsScene scene(bodyWith("Box { objectName: \"kept\"; width: 32; height: 32; density: 1 },"
                                "Box { objectName: \"removed\"; x: 32; width: 32; height: 32; density: 3 }"));
    auto *body = scene.find<Box2DBody>("body");
    QVERIFY(std::fabs(body->body()->GetMass() - 4.0f) < 1e-4f);
    delete scene.find<Box2DFixture>("removed");
    QCOMPARE(body->fixtureList().size(), 1);
    const b2Fixture *remaining = body->body()->GetFixtureList();
    QCOMPARE(remaining->GetNext(), nullptr);
    QCOMPARE(remaining, scene.find<Box2DFixture>("kept")->fixture());
    QVERIFY(std::fabs(body->body()->GetMass() - 1.0f) < 1e-4f);
    scene.step(5);
}

void tst_PhysicsFixtures::setters_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("density") << QByteArray("density") << QVariant(2.0f);
    QTest::newRow("friction") << QByteArray("friction") << QVariant(0.7f);
    QTest::newRow("restitution") << QByteArray("restitution") << QVariant(0.4f);
    QTest::newRow("sensor") << QByteArray("sensor") << QVariant(true);
    QTest::newRow("categories") << QByteArray("categories") << QVariant(6);
    QTest::newRow("collidesWith") << QByteArray("collidesWith") << QVariant(3);
    QTest::newRow("groupIndex") << QByteArray("groupIndex") << QVariant(-2);
}

// Each reaches the live fixture and signals once; the same value again is silent.
void tst_PhysicsFixtures::setters()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    PhysicsScene scene(bodyWith("Box { objectName: \"fixture\"; width: 32; height: 32; density: 1 }"));
    auto *fixture = scene.find<Box2DFixture>("fixture");
    const QMetaProperty meta = fixture->metaObject()->property(fixture->metaObject()->indexOfProperty(property));
    QSignalSpy changed(fixture, meta.notifySignal());
    QVERIFY(meta.write(fixture, value));
    QVERIFY(meta.write(fixture, value));
    QCOMPARE(changed.count(), 1);

    const b2Fixture *live = fixture->fixture();
    const b2Filter filter = live->GetFilterData();
    QVariant liveValue;
    if (property == "density")
        liveValue = live->GetDensity();
    else if (property == "friction")
        liveValue = live->GetFriction();
    else if (property == "restitution")
        liveValue = live->GetRestitution();
    else if (property == "sensor")
        liveValue = live->IsSensor();
    else if (property == "categories")
        liveValue = int(filter.categoryBits);
    else if (property == "collidesWith")
        liveValue = int(filter.maskBits);
    else
        liveValue = int(filter.groupIndex);
    QCOMPARE(liveValue, value);
    if (property == "density")
        QVERIFY(std::fabs(live->GetBody()->GetMass() - 2.0f) < 1e-4f);
}

void tst_PhysicsFixtures::invalidDensity_data()
{
    QTest::addColumn<float>("density");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("negative") << -1.0f << QByteArray("Box2DFixture: WARNING: density must be finite and not negative, -1 ignored");
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN()
                                  << QByteArray("Box2DFixture: WARNING: density must be finite and not negative, nan ignored");
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity()
                              << QByteArray("Box2DFixture: WARNING: density must be finite and not negative, inf ignored");
}

void tst_PhysicsFixtures::invalidDensity()
{
    QFETCH(float, density);
    QFETCH(QByteArray, message);
    PhysicsScene scene(bodyWith("Box { objectName: \"fixture\"; width: 32; height: 32; density: 1 }"));
    auto *fixture = scene.find<Box2DFixture>("fixture");
    QSignalSpy changed(fixture, &Box2DFixture::densityChanged);
    QTest::ignoreMessage(QtWarningMsg, message.constData());
    fixture->setDensity(density);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(fixture->density(), 1.0f);
    QCOMPARE(fixture->fixture()->GetDensity(), 1.0f);
}

QTEST_MAIN(tst_PhysicsFixtures)

#include "tst_physicsfixtures.moc"
