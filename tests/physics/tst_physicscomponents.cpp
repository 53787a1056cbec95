/*
 * Checks the QML components PhysicsWorld, EntityBase and BoxCollider by loading small documents
 * and looking at the Box2D objects beneath them. The tests share one QML engine and one frame
 * scheduler; initTestCase() registers the types and publishes the scheduler to QML, and has to run
 * before load() can create anything. A test then loads a document, finds items by their object
 * names, advances time with steps() and compares item properties with Box2D's state. The caller
 * owns the loaded root, so one test's world is gone before the next test drives the shared
 * scheduler.
 */
#include "frame/KelvoScheduler.h"
#include "app/KelvoTypeRegistry.h"
#include "physics/Box2DBody.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DWorld.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A crate entity with a BoxCollider above a static ground collider, in a
// PhysicsWorld with downward gravity.
QByteArray crateOverGround(const QByteArray &crateProperties, const QByteArray &worldProperties = "gravity.y: -20")
{
    // The crate is 32 pixels high and the ground's top is at y 200, so the crate comes to rest
    // with its y near 168. Gravity is given in physics axes, where y points up, hence the negative
    // value for a downward pull.
    return R"(
import QtQuick 2.15
import Kelvo 1.0
Item {
    width: 400; height: 300
    PhysicsWorld { objectName: "world"; )" + worldProperties + R"( }
    EntityBase { objectName: "crate"; x: 100; y: 50; width: 32; height: 32; )" + crateProperties + R"(
        BoxCollider { objectName: "collider"; density: 1 } }
    EntityBase { objectName: "ground"; x: 0; y: 200; width: 400; height: 20
        BoxCollider { bodyType: Body.Static } }
})";
}

} // namespace

// A collider's Box2D objects are reached through its body and fixture properties, which are read
// by name because the components are written in QML.
class TestPhysicsComponents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void colliderFallsOntoTheGroundUnlessCollidersAreOff_data();
    void colliderFallsOntoTheGroundUnlessCollidersAreOff();
    void colliderTakesTheEntitysSizeAndItsOwnOffset();
    void collisionTestingOnlyModeMakesSensorsThatFollowTheEntity();
    void physicsWorldDefaultsAndTheOldPropertyName_data();
    void physicsWorldDefaultsAndTheOldPropertyName();

private:
    std::unique_ptr<QObject> load(const QByteArray &qml);
    void steps(int count);

    // Engine and scheduler live as long as the test object, so the import path and the context
    // property are set once for every test.
    QQmlEngine engine;
    KelvoScheduler scheduler;
};

void TestPhysicsComponents::initTestCase()
{
    KelvoTypeRegistry::registerPhysicsTypes();
    KelvoTypeRegistry::registerItemTypes();
    engine.addImportPath(QStringLiteral(":/qml"));
    // Documents find the scheduler under this name, so it must be in the root context before the
    // first one is created.
    engine.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &scheduler);
}

// Returns null after printing the component's errors when the document does not load, so callers
// check the root before they use it. The component can go out of scope here because the created
// root does not depend on its lifetime.
std::unique_ptr<QObject> TestPhysicsComponents::load(const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:///components.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root)
        qWarning() << component.errors();
    return root;
}

// Counts frames, not physics steps. A frame lasts 1/30 s, the default time step of PhysicsWorld,
// so 90 frames cover three seconds.
void TestPhysicsComponents::steps(int count)
{
    for (int i = 0; i < count; ++i)
        scheduler.scheduleUpdates(1.0f / 30);
}

void TestPhysicsComponents::colliderFallsOntoTheGroundUnlessCollidersAreOff_data()
{
    QTest::addColumn<QByteArray>("crateProperties");
    QTest::addColumn<bool>("landed");
    QTest::newRow("colliders on") << QByteArray() << true;
    QTest::newRow("colliders off") << QByteArray("collidersActive: false") << false;
}

// The crate has 118 pixels to fall, which at a gravity of 20 takes well under the three seconds
// given. The tolerance of 1.5 pixels allows for the small overlap or gap with which Box2D lets
// bodies rest.
void TestPhysicsComponents::colliderFallsOntoTheGroundUnlessCollidersAreOff()
{
    QFETCH(QByteArray, crateProperties);
    QFETCH(bool, landed);
    const auto root = load(crateOverGround(crateProperties));
    QVERIFY(root);
    auto *crate = root->findChild<QQuickItem *>(QStringLiteral("crate"));
    steps(90);
    if (landed) {
        QVERIFY2(std::fabs(crate->y() - (200 - 32)) < 1.5, qPrintable(QString::number(crate->y())));
    } else {
        // An inactive body neither falls nor stops anything.
        QCOMPARE(crate->y(), 50.0);
        auto *collider = root->findChild<QQuickItem *>(QStringLiteral("collider"));
        auto *body = qvariant_cast<Box2DBody *>(collider->property("body"));
        QVERIFY(!body->body()->IsEnabled());
        // The switch has to reach the Box2D body at once, as no frame runs before the check. The
        // crate then falls and lands like the one that was active from the start.
        crate->setProperty("collidersActive", true);
        QVERIFY(body->body()->IsEnabled());
        steps(90);
        QVERIFY2(std::fabs(crate->y() - (200 - 32)) < 1.5, qPrintable(QString::number(crate->y())));
    }
}

// The first collider gives no size and must take the entity's 40 by 20. The second belongs to an
// entity without a size and brings its own, shifted by -16 so that its centre is the entity's
// position.
void TestPhysicsComponents::colliderTakesTheEntitysSizeAndItsOwnOffset()
{
    const auto root = load(R"(
import QtQuick 2.15
import Kelvo 1.0
Item {
    PhysicsWorld { }
    EntityBase { objectName: "sized"; x: 100; y: 100; width: 40; height: 20
        BoxCollider { objectName: "a" } }
    EntityBase { objectName: "centred"; x: 300; y: 100
        BoxCollider { objectName: "b"; x: -16; y: -16; width: 32; height: 32 } }
})");
    QVERIFY(root);
    const auto boundsOf = [&](const char *name) {
        auto *collider = root->findChild<QQuickItem *>(QLatin1String(name));
        auto *body = qvariant_cast<Box2DBody *>(collider->property("body"));
        // A box fixture has a single child shape, so index 0 covers it. Box2D's upper bound is the
        // top edge in y-up axes; negating it gives the top in pixels, and the lower bound gives
        // the bottom.
        b2AABB box = body->body()->GetFixtureList()->GetAABB(0);
        return QRectF(QPointF(box.lowerBound.x * 32, -box.upperBound.y * 32),
                      QPointF(box.upperBound.x * 32, -box.lowerBound.y * 32));
    };
    const QRectF sized = boundsOf("a");
    // Box2D adds a thin skin around polygons, which makes the box slightly larger than the item,
    // hence a tolerance of 1 pixel.
    QVERIFY2(std::fabs(sized.width() - 40) < 1 && std::fabs(sized.height() - 20) < 1 && std::fabs(sized.left() - 100) < 1,
             qPrintable(QStringLiteral("%1 %2 %3").arg(sized.left()).arg(sized.width()).arg(sized.height())));
    const QRectF centred = boundsOf("b");
    QVERIFY2(std::fabs(centred.center().x() - 300) < 0.5 && std::fabs(centred.center().y() - 100) < 0.5,
             qPrintable(QStringLiteral("%1, %2").arg(centred.center().x()).arg(centred.center().y())));
}

// Gravity is zero here, so the crate moves only when the test moves it.
void TestPhysicsComponents::collisionTestingOnlyModeMakesSensorsThatFollowTheEntity()
{
    const auto root = load(crateOverGround("", "gravity.y: 0"));
    auto *crate = root->findChild<QQuickItem *>(QStringLiteral("crate"));
    auto *collider = root->findChild<QQuickItem *>(QStringLiteral("collider"));
    auto *body = qvariant_cast<Box2DBody *>(collider->property("body"));
    auto *fixture = qvariant_cast<Box2DFixture *>(collider->property("fixture"));
    collider->setProperty("collisionTestingOnlyMode", true);
    QVERIFY(fixture->isSensor());
    // A body that fell asleep could miss contacts while its entity is being moved, so this mode
    // also turns sleeping off.
    QVERIFY(!body->sleepingAllowed());
    QSignalSpy began(fixture, &Box2DFixture::beginContact);
    // At y 190 the crate reaches down to 222 and overlaps the ground, which spans 200 to 220. A
    // solid crate would be pushed out; a sensor reports the contact and stays at 190.
    crate->setY(190);
    steps(3);
    QCOMPARE(crate->y(), 190.0);
    QVERIFY(began.count() >= 1);
    QVERIFY(std::fabs(body->body()->GetPosition().y * -32 - 190) < 0.01);
}

// The second row sets the rate through the old property, whose unusual spelling is part of its
// name. 60 updates per second must give a time step of 1/60.
void TestPhysicsComponents::physicsWorldDefaultsAndTheOldPropertyName_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<float>("timeStep");
    QTest::newRow("defaults") << QByteArray() << 1.0f / 30;
    QTest::newRow("old name") << QByteArray("updatesPerSecondForPhyiscs: 60") << 1.0f / 60;
}

void TestPhysicsComponents::physicsWorldDefaultsAndTheOldPropertyName()
{
    QFETCH(QByteArray, properties);
    QFETCH(float, timeStep);
    // The message comes while the document loads, so it has to be announced before that. The old
    // name must still take effect besides being reported.
    if (!properties.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^ERROR: PhysicsWorld: USE OF DEPRECATED PROPERTY updatesPerSecondForPhyiscs")));
    const auto root = load("import QtQuick 2.15\nimport Kelvo 1.0\nItem { width: 200; height: 100\n PhysicsWorld { objectName: \"world\"; "
                           + properties + " } }");
    QVERIFY(root);
    auto *world = root->findChild<Box2DWorld *>(QStringLiteral("world"));
    QCOMPARE(world->timeStep(), timeStep);
    QCOMPARE(world->gravity(), QPointF(0, 0));
    // The world has no width of its own in the document and is expected to take the 200 of its
    // parent.
    QCOMPARE(world->width(), 200.0);
    QCOMPARE(world->property("debugDraw").value<QObject *>()->property("opacity").toReal(), 0.5);
}

// As the test class is defined in this source file, its moc output is included below.
QTEST_MAIN(TestPhysicsComponents)
#include "tst_physicscomponents.moc"
