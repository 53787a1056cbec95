/*
 * Checks dragging, clicking and building of draggable entities by calling their QML functions
 * directly instead of sending mouse events. A drag is pressEntity, a change of x and y, then
 * releaseEntity, which either snaps the entity to the grid or sends it back to its start. The
 * draggable and button() texts give the documents most tests load, and each test makes a fixture
 * of its own, so no entity is carried over. The button tests follow the hidden drag entity that
 * BuildEntityButton keeps and the entities built from it.
 */
#include "../entities/EntityFixture.h"
#include "app/KelvoTypeRegistry.h"

#include <QtTest>

namespace {

// The tower starts on the grid at 96,96, the position a refused drop returns to. Its collider is a
// plain object with the two properties, so these tests need no physics world and find no contacts.
const QByteArray draggable =
    "EntityBaseDraggable {\n"
    "    id: tower; objectName: \"tower\"; entityId: \"tower\"; x: 96; y: 96; width: 16; height: 16\n"
    "    gridSize: 16; colliderSize: 16; inLevelEditingMode: true; dragOffset: Qt.point(0, 0)\n"
    "    colliderComponent: QtObject { property bool collisionTestingOnlyMode: false; property string colliderType }\n"
    "}\n";

QString towerUrl()
{
    return QUrl::fromLocalFile(QStringLiteral(KELVO_LEVEL_FIXTURES "/Tower.qml")).toString();
}

// The button is 32 wide and high at 200,280, so its centre is 216,296; the tests expect the drag
// entity to wait there.
QByteArray button(const QByteArray &extra = QByteArray())
{
    return "BuildEntityButton { id: button; objectName: \"button\"; x: 200; y: 280; width: 32; height: 32\n"
           "    toCreateEntityTypeUrl: \"" + towerUrl().toUtf8() + "\"\n"
           "    property var built: []\n"
           "    onEntityWasBuilt: function(id) { built.push(id) }\n" + extra + "\n}\n";
}

} // namespace

class LevelDraggingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        EntityFixture::registerTypes();
        KelvoTypeRegistry::registerPhysicsTypes();
    }

    // The scene is 480 x 320: with a 16 grid and a 16 collider a rounded grid x above 29.5 is outside.
    void dropSnapsToTheGridInsideTheLevel_data()
    {
        QTest::addColumn<double>("dropX");
        QTest::addColumn<double>("dropY");
        QTest::addColumn<double>("expectedX");
        QTest::addColumn<double>("expectedY");
        // 23.9 / 16 is just under 1.5 and rounds to column 1, which is 16; y 40 / 16 is exactly
        // 2.5 and rounds up to 3, which is 48.
        QTest::newRow("just below half a cell") << 23.9 << 40.0 << 16.0 << 48.0;
        QTest::newRow("half a cell rounds up") << 24.0 << 40.0 << 32.0 << 48.0;
        // 464 / 16 is 29, still below the limit of 29.5, so the drop is kept.
        QTest::newRow("last column inside") << 464.0 << 104.0 << 464.0 << 112.0;
        QTest::newRow("right of the level returns") << 480.0 << 100.0 << 96.0 << 96.0;
        // 4 / 16 rounds to column 0. Half a collider is half a cell, so a column below 0.5 reaches
        // over the left edge.
        QTest::newRow("left of the level returns") << 4.0 << 100.0 << 96.0 << 96.0;
        // 320 / 16 is 20, above the vertical limit of (320 - 8) / 16 = 19.5.
        QTest::newRow("below the level returns") << 100.0 << 320.0 << 96.0 << 96.0;
    }
    void dropSnapsToTheGridInsideTheLevel()
    {
        QFETCH(double, dropX);
        QFETCH(double, dropY);
        QFETCH(double, expectedX);
        QFETCH(double, expectedY);
        EntityFixture fixture(QByteArray(), draggable);
        QVERIFY(fixture.loaded());
        fixture.run(QStringLiteral("tower.pressEntity(0, 0); tower.x = %1; tower.y = %2; tower.releaseEntity()")
                        .arg(dropX).arg(dropY));
        QCOMPARE(fixture.run(QStringLiteral("return tower.x")).toDouble(), expectedX);
        QCOMPARE(fixture.run(QStringLiteral("return tower.y")).toDouble(), expectedY);
        QCOMPARE(fixture.run(QStringLiteral("return tower.entityState")).toString(), QString());
    }

    // Dragging is switched off in the middle of a drag. The release must still finish it: the
    // state is cleared, the collider leaves its testing mode and the tower snaps from 200 to 208.
    void dragThatBecomesDisallowedEndsCleanly()
    {
        EntityFixture fixture(QByteArray(), draggable);
        QVERIFY(fixture.loaded());
        fixture.run(QStringLiteral("tower.pressEntity(0, 0)"));
        QCOMPARE(fixture.run(QStringLiteral("return tower.colliderComponent.collisionTestingOnlyMode")).toBool(), true);
        fixture.run(QStringLiteral("tower.x = 200; tower.draggingAllowed = false; tower.releaseEntity()"));
        QCOMPARE(fixture.run(QStringLiteral("return tower.entityState")).toString(), QString());
        QCOMPARE(fixture.run(QStringLiteral("return tower.colliderComponent.collisionTestingOnlyMode")).toBool(), false);
        QCOMPARE(fixture.run(QStringLiteral("return tower.x")).toDouble(), 208.0);
        // Once disallowed, a new press neither moves it nor starts a drag.
        fixture.run(QStringLiteral("tower.pressEntity(50, 50)"));
        // The state is empty, so the joined text starts with the colon.
        QCOMPARE(fixture.run(QStringLiteral("return tower.entityState + ':' + tower.x")).toString(), QStringLiteral(":208"));
    }

    // The shape tested while dragging is the entity's collider, one pixel inside on every side.
    void testColliderTakesTheColliderShape_data()
    {
        QTest::addColumn<QByteArray>("collider");
        QTest::addColumn<QString>("expected");
        // One pixel off every side moves 2,3 to 3,4 and shrinks 16 x 12 to 14 x 10.
        QTest::newRow("box") << QByteArray("BoxCollider { id: shape; colliderType: \"box\"; x: 2; y: 3; width: 16; height: 12 }")
                             << QStringLiteral("3,4,14,10");
        // A circle keeps its x and y and loses one pixel of radius, from 8 to 7.
        QTest::newRow("circle") << QByteArray("CircleCollider { id: shape; colliderType: \"circle\"; x: 2; y: 3; radius: 8 }")
                                << QStringLiteral("2,3,7");
    }
    void testColliderTakesTheColliderShape()
    {
        QFETCH(QByteArray, collider);
        QFETCH(QString, expected);
        EntityFixture fixture(QByteArray(), "EntityBaseDraggable { id: tower; width: 16; height: 16; inLevelEditingMode: true;"
                                            " colliderComponent: shape\n" + collider + "\n}");
        QVERIFY(fixture.loaded());
        // Only the circle has a radius property, so its presence picks which values are compared.
        QCOMPARE(fixture.run(QStringLiteral(
                     "var t = tower.__testCollider; return t.radius !== undefined ? [t.x, t.y, t.radius].join(',')"
                     " : [t.x, t.y, t.width, t.height].join(',')")).toString(),
                 expected);
        fixture.run(QStringLiteral("tower.pressEntity(0, 0)"));
        // While dragged, the test shape belongs to the snapped pose, so it tests the grid place
        // where a drop would land rather than the raw drag position. The entity's own collider
        // only tests for collisions during that time.
        QVERIFY(fixture.run(QStringLiteral("return tower.__testCollider.owningEntity === tower.__snappedPose"
                                           " && shape.collisionTestingOnlyMode")).toBool());
        fixture.run(QStringLiteral("tower.releaseEntity()"));
        // The release has to undo both changes, or the entity would keep a collider that only
        // tests.
        QVERIFY(fixture.run(QStringLiteral("return tower.__testCollider.owningEntity === tower"
                                           " && !shape.collisionTestingOnlyMode")).toBool());
    }

    // The same click is made twice with only clickingAllowed changed. A selection shows both in
    // the entity's state and in the state of its entitySelection.
    void clickSelectsOnlyWhenAllowed()
    {
        EntityFixture fixture(QByteArray(), draggable);
        QVERIFY(fixture.loaded());
        fixture.run(QStringLiteral("tower.clickingAllowed = false; tower.clickEntity()"));
        QCOMPARE(fixture.run(QStringLiteral("return tower.entityState")).toString(), QString());
        fixture.run(QStringLiteral("tower.clickingAllowed = true; tower.clickEntity()"));
        QCOMPARE(fixture.run(QStringLiteral("return tower.entityState + ':' + tower.entitySelection.state")).toString(),
                 QStringLiteral("entitySelected:selected"));
    }

    void buttonBuildsWhereTheDragEntityIsDropped()
    {
        EntityFixture fixture(QByteArray(), button());
        QVERIFY(fixture.loaded());
        // Before any drag the entity exists but is hidden, is protected from bulk removal and
        // waits at the button's centre, x 200 + 16 = 216.
        QCOMPARE(fixture.run(QStringLiteral(
                     "var e = button.createdEntity; return e.visible + ':' + e.preventFromRemovalFromEntityManager + ':' + e.x")).toString(),
                 QStringLiteral("false:true:216"));
        // Press and release without moving builds nothing.
        fixture.run(QStringLiteral("var e = button.createdEntity; e.pressEntity(0, 0); e.__positionChanged = false; e.releaseEntity()"));
        QCOMPARE(fixture.run(QStringLiteral("return button.built.length")).toInt(), 0);
        // 100 / 16 is 6.25 and 60 / 16 is 3.75, so the built entity is expected at 96,64.
        fixture.run(QStringLiteral("var e = button.createdEntity; e.pressEntity(0, 0); e.x = 100; e.y = 60; e.releaseEntity()"));
        // The id is returned only for exactly one build, so a double build leaves it empty and
        // fails the next check.
        const QString builtId = fixture.run(QStringLiteral("return button.built.length === 1 ? button.built[0] : ''")).toString();
        QVERIFY(!builtId.isEmpty());
        QCOMPARE(fixture.run(QStringLiteral("var b = entityManager.getEntityById('%1'); return b.x + ',' + b.y + ',' + b.visible")
                                 .arg(builtId)).toString(),
                 QStringLiteral("96,64,true"));
        // The drag entity is not the one that was built: it hides again and goes back to the
        // button's centre, ready for the next drag.
        QCOMPARE(fixture.run(QStringLiteral("var e = button.createdEntity; return e.visible + ':' + e.x + ',' + e.y")).toString(),
                 QStringLiteral("false:216,296"));
        // Out of the level nothing is built.
        fixture.run(QStringLiteral("var e = button.createdEntity; e.pressEntity(0, 0); e.x = 900; e.releaseEntity()"));
        // The count is still 1 from the drop before.
        QCOMPARE(fixture.run(QStringLiteral("return button.built.length")).toInt(), 1);
        // The drag entity never goes into a stored level, and is removed with its button.
        const QString dragId = fixture.run(QStringLiteral("return button.createdEntity.entityId")).toString();
        // Clears what was built; the drag entity has to stay because of
        // preventFromRemovalFromEntityManager.
        fixture.run(QStringLiteral("entityManager.removeAllEntities()"));
        QVERIFY(fixture.run(QStringLiteral("return entityManager.getEntityById('%1') !== undefined").arg(dragId)).toBool());
        fixture.run(QStringLiteral("button.destroy()"));
        // destroy() in QML deletes the object later, not at once, so the fixture settles before
        // the entity is looked up.
        fixture.settle();
        QVERIFY(fixture.run(QStringLiteral("return entityManager.getEntityById('%1') === undefined").arg(dragId)).toBool());
    }

    void buttonWithoutEntityKindCreatesNothing()
    {
        EntityFixture fixture(QByteArray(), "BuildEntityButton { id: button; width: 32; height: 32 }");
        QVERIFY(fixture.loaded());
        // The negation accepts both null and undefined for the missing entity.
        QVERIFY(fixture.run(QStringLiteral("return !button.createdEntity")).toBool());
    }
};

QTEST_MAIN(LevelDraggingTest)
#include "tst_leveldragging.moc"
