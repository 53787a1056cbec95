/*
 * Drags a tower in a physics scene and checks where it ends up after the drop. One static rock
 * stands at 128,128 without gravity, so the dragged tower is the only thing that moves. The test
 * presses, moves the tower by its x property, steps the world so that contacts are reported, and
 * then releases.
 */
#include "../physics/PhysicsScene.h"
#include "app/KelvoTypeRegistry.h"

#include <QtTest>

// A drop onto another body is refused: the test collider reports the contact while dragged.
class LevelDragContactsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KelvoTypeRegistry::registerPhysicsTypes();
        KelvoTypeRegistry::registerItemTypes();
        // The scene's engine is made inside the fixture: the module's import path comes through the environment.
        qputenv("QML_IMPORT_PATH", ":/qml");
    }

    void dropOntoAnOccupiedSpotReturnsToTheStart_data()
    {
        QTest::addColumn<double>("dropX");
        QTest::addColumn<double>("expectedX");
        // 130 / 16 is 8.125, so the drop would snap to 128, where the rock stands; the tower goes
        // back to its start at 32.
        QTest::newRow("occupied") << 130.0 << 32.0;
        // 200 / 16 is 12.5, which rounds up to 13 and gives 208, with nothing in the way.
        QTest::newRow("free") << 200.0 << 208.0;
    }
    void dropOntoAnOccupiedSpotReturnsToTheStart()
    {
        QFETCH(double, dropX);
        QFETCH(double, expectedX);
        PhysicsScene scene(R"(import QtQuick 2.15
import Kelvo 1.0
Item {
    width: 480; height: 320
    PhysicsWorld { gravity: Qt.point(0, 0) }
    EntityBase { objectName: "rock"; x: 128; y: 128; width: 16; height: 16
        BoxCollider { bodyType: Body.Static } }
    EntityBaseDraggable { objectName: "tower"; x: 32; y: 128; width: 16; height: 16
        gridSize: 16; colliderSize: 16; inLevelEditingMode: true; dragOffset: Qt.point(0, 0)
        colliderComponent: shape
        BoxCollider { id: shape; colliderType: "box"; bodyType: Body.Static } }
})");
        QVERIFY(scene.root());
        QObject *tower = scene.find(QStringLiteral("tower"));
        QVERIFY(tower);
        QMetaObject::invokeMethod(tower, "pressEntity", Q_ARG(QVariant, 0), Q_ARG(QVariant, 0));
        tower->setProperty("x", dropX);
        // Contacts are found only while the world steps, so allowedToBuild is read after this.
        scene.step(3);
        QCOMPARE(tower->property("allowedToBuild").toBool(), dropX != 130.0);
        QMetaObject::invokeMethod(tower, "releaseEntity");
        QCOMPARE(tower->property("x").toDouble(), expectedX);
        QCOMPARE(tower->property("entityState").toString(), QString());
    }
};

QTEST_MAIN(LevelDragContactsTest)
#include "tst_leveldragcontacts.moc"
