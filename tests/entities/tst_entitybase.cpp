/*
 * Tests the base type of entities from inside small QML documents: type checks, default ids,
 * component lookup, resetting to saved properties, reuse from the pool and teardown. Most tests
 * place an entity called probe in the fixture's scene, change or query it with run() and compare
 * what the script returns. Where messages matter, a MessageLog is created before the fixture, so
 * it covers loading and outlives the document's destruction.
 */
#include "EntityFixture.h"

#include <QColor>
#include <QtTest>

namespace {

// Picks out messages by the wording of JavaScript errors. The match is case sensitive, so the
// ordinary warnings the tests provoke, such as the one about a missing manager, do not count.
QStringList scriptErrors(const MessageLog &log)
{
    QStringList errors;
    for (const QString &message : log.messages) {
        if (message.contains(QLatin1String("Error")) || message.contains(QLatin1String("Cannot read"))
            || message.contains(QLatin1String("is not a function")) || message.contains(QLatin1String("is not defined")))
            errors << message;
    }
    return errors;
}

} // namespace

class EntityBaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EntityFixture::registerTypes(); }

    void isOfType_data()
    {
        QTest::addColumn<QString>("variationType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("result");
        QTest::newRow("entity type, any variation") << "strongEnemy" << "enemy" << true;
        QTest::newRow("entity type, no variation") << "" << "enemy" << true;
        QTest::newRow("its variation") << "strongEnemy" << "strongEnemy" << true;
        QTest::newRow("a variation it lacks") << "" << "strongEnemy" << false;
        QTest::newRow("another variation") << "weakEnemy" << "strongEnemy" << false;
        // The variation is empty here too, so comparing it with the asked type alone would wrongly
        // match; an empty type is never a type.
        QTest::newRow("the empty type") << "" << "" << false;
        QTest::newRow("case matters") << "" << "Enemy" << false;
    }

    void isOfType()
    {
        QFETCH(QString, variationType);
        QFETCH(QString, type);
        QFETCH(bool, result);
        EntityFixture fixture(QByteArray(),
                              "EntityBase { id: probe; entityType: 'enemy'; variationType: '" + variationType.toUtf8() + "' }");
        QVERIFY(fixture.loaded());
        QCOMPARE(fixture.run(QStringLiteral("return probe.isOfType('%1')").arg(type)).toBool(), result);
    }

    void basics()
    {
        MessageLog log;
        EntityFixture fixture(QByteArray(), "EntityBase { id: probe; entityType: 'enemy'; x: 5 }\n"
                                            "EntityBase { id: untyped }");
        QVERIFY(fixture.loaded());
        QVERIFY(fixture.run(QStringLiteral("return probe.entityId")).toString().startsWith(QLatin1String("enemy_")));
        QCOMPARE(fixture.run(QStringLiteral("return probe.objectName === probe.entityId")).toBool(), true);
        QCOMPARE(fixture.run(QStringLiteral("return probe.transformOrigin === Item.TopLeft")).toBool(), true);
        QCOMPARE(fixture.run(QStringLiteral("return probe.collidersActive")).toBool(), true);
        // Hiding the entity is enough to turn its colliders off; the line before shows them active
        // while it is visible.
        QCOMPARE(fixture.run(QStringLiteral("probe.visible = false; return probe.collidersActive")).toBool(), false);
        // Only the second entity lacks a type, so exactly one warning is expected although two
        // entities were loaded.
        QCOMPARE(log.count(QStringLiteral("WARNING: EntityBase: you did not set an entityType for the entity")), 1);
        // The compared prefix is 22 characters long, underscore included; what follows it is left
        // open.
        QCOMPARE(fixture.run(QStringLiteral("return untyped.entityId")).toString().left(22),
                 QStringLiteral("UNDEFINED_ENTITY_TYPE_"));
    }

    void getComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("visual child") << "sprite" << "Rectangle";
        QTest::newRow("non-visual child") << "clock" << "Timer";
        // The nested item is a child of an unnamed Item inside the entity, so only a recursive
        // search would find it.
        QTest::newRow("grandchild not searched") << "nested" << "undefined";
        QTest::newRow("unknown") << "ghost" << "undefined";
    }

    void getComponent()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        EntityFixture fixture(QByteArray(), "EntityBase { id: probe; entityType: 'enemy'\n"
                                            "    Rectangle { objectName: 'sprite'; width: 4; height: 4 }\n"
                                            "    Item { Item { objectName: 'nested' } }\n"
                                            "    Timer { objectName: 'clock' }\n"
                                            "}");
        QVERIFY(fixture.loaded());
        // The script turns the result into a string, so a missing component and one of the wrong
        // type fail with readable values.
        QCOMPARE(fixture.run(QStringLiteral("var c = probe.getComponent('%1');"
                                            "return c === undefined ? 'undefined' : (c instanceof Timer ? 'Timer' : "
                                            "(c instanceof Rectangle ? 'Rectangle' : 'other'))")
                                 .arg(name))
                     .toString(),
                 found);
    }

    void resetDefaultProperties_data()
    {
        QTest::addColumn<QByteArray>("entity");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");

        // The entity sets no height, so the child's bound height is 0. That is the final 0 in the
        // expected "10 3 true 4 #ff0000 0".
        const QByteArray withChild = "EntityBase { id: probe; entityType: 'enemy'; x: 10; property int health: 3\n"
                                     "    Rectangle { id: child; width: 4; height: parent.height; color: 'red' }\n}";
        const QString childState = QStringLiteral("return [probe.x, probe.health, probe.visible, child.width, "
                                                  "child.color.toString(), child.height].join(' ')");
        QTest::newRow("entity and child") << withChild
                                          << "probe.x = 99; probe.health = 0; child.width = 40; child.color = 'blue'"
                                          << childState << "10 3 true 4 #ff0000 0";
        // A point is a value type, so this row checks that the saved copy is not altered along
        // with the property.
        QTest::newRow("point") << QByteArray("EntityBase { id: probe; entityType: 'enemy'; property point aim: Qt.point(1, 2) }")
                               << "probe.aim = Qt.point(5, 6)" << "return probe.aim.x + ' ' + probe.aim.y" << "1 2";
        // After the reset, the height goes to 25 and the child must follow. Had the reset written
        // a saved number into child.height, the binding would be gone and the child would not read
        // 25.
        QTest::newRow("a binding stays a binding") << withChild << "probe.height = 30"
                                                   << "probe.height = 25; return child.height" << "25";
        QTest::newRow("visibility with children") << withChild << "probe.visible = false" << childState
                                                  << "10 3 true 4 #ff0000 0";
        QTest::newRow("visibility without children")
            << QByteArray("EntityBase { id: probe; entityType: 'enemy'; x: 10 }") << "probe.visible = false; probe.x = 1"
            << "return probe.visible + ' ' + probe.x" << "true 10";
    }

    // What saveProperties() recorded comes back, bindings keep working, and the visibility is restored with or
    // without children.
    void resetDefaultProperties()
    {
        QFETCH(QByteArray, entity);
        QFETCH(QString, changes);
        QFETCH(QString, state);
        QFETCH(QString, expected);
        EntityFixture fixture(QByteArray(), entity);
        QVERIFY(fixture.loaded());
        // Saving comes before the changes, because the reset returns to whatever was recorded at
        // this point.
        fixture.run(QStringLiteral("probe.saveProperties(probe)"));
        fixture.run(changes);
        fixture.run(QStringLiteral("probe.resetDefaultProperties()"));
        // run() overwrites scriptError each time, so this looks at the reset call only, not at the
        // two scripts before it.
        QCOMPARE(fixture.scriptError, QString());
        QCOMPARE(fixture.run(state).toString(), expected);
    }

    // A pooled entity that resets itself when reused keeps the id the manager gives it and the properties asked for.
    void resetInUsedFromPoolKeepsNewIdAndRequest()
    {
        EntityFixture fixture("poolingEnabled: true");
        // Leaves one dirty Crate in the pool and one Box registered. The score, the position and
        // the lid's height are all changed first, so that a reuse without a reset would show.
        const QString first = fixture.run(QStringLiteral("var id = entityManager.createEntityFromUrlWithProperties("
                                                         "url('Crate.qml'), {x: 10});"
                                                         "var crate = entityManager.getEntityById(id);"
                                                         "crate.score = 5; crate.x = 300; crate.getComponent('lid').height = 9;"
                                                         "entityManager.createEntityFromUrl(url('Box.qml'));"
                                                         "entityManager.removeEntityById(id); return id"))
                                  .toString();
        QCOMPARE(first, QStringLiteral("box_0"));
        const QString second = fixture.run(QStringLiteral("return entityManager.createEntityFromUrlWithProperties("
                                                          "url('Crate.qml'), {x: 70})"))
                                   .toString();
        // The Box still holds box_1, so the reused crate has to get an id different from that one
        // and from its former box_0.
        QCOMPARE(second, QStringLiteral("box_1_"));
        // Three entities were asked for but only two items were handed to the window, which proves
        // that the third came from the pool.
        QCOMPARE(fixture.gameWindow.loaded.size(), 2);
        // Score 0 and lid height 4 are the defaults coming back, while x is the requested 70 and
        // the id is the new one. A reset running after the manager's assignments would undo those
        // two.
        QCOMPARE(fixture.run(QStringLiteral("var crate = entityManager.getEntityById('box_1_');"
                                            "return [crate.entityId, crate.x, crate.score, crate.visible,"
                                            " crate.getComponent('lid').height].join(' ')"))
                     .toString(),
                 QStringLiteral("box_1_ 70 0 true 4"));
        // The entity removes itself by its own id, so this also shows that its id and the
        // manager's registration agree; only the Box is left.
        fixture.run(QStringLiteral("entityManager.getEntityById('box_1_').removeEntity()"));
        QCOMPARE(fixture.registeredIds(), QStringList{"box_1"});
    }

    void entityWithoutManager()
    {
        MessageLog log;
        EntityFixture fixture;
        QQmlComponent component(fixture.bridge.view.engine());
        component.setData("import Kelvo 1.0\nEntityBase { entityType: 'loner'; property int created: 0\n"
                          "    onEntityCreated: created++ }",
                          QUrl(EntityFixture::urlOf(QStringLiteral("loner.qml"))));
        // Created in the root context, where the ids of the fixture's document are not visible, so
        // the entity finds no manager although the document has one.
        std::unique_ptr<QObject> loner(component.create(fixture.bridge.view.rootContext()));
        QVERIFY2(loner, qPrintable(component.errorString()));
        // The created signal arrives exactly once even without a manager.
        QCOMPARE(loner->property("created").toInt(), 1);
        QCOMPARE(log.count(QStringLiteral("WARNING: EntityBase: no entityManager found")), 1);
        // Destroyed by hand and settled before the log is read, so errors raised during
        // destruction are included.
        loner.reset();
        fixture.settle();
        QCOMPARE(scriptErrors(log), QStringList());
    }

    void managerDestroyedBeforeItsEntities_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("static") << QByteArray("Box { }\nBox { entityId: 'hero' }");
        QTest::newRow("static with a script") << QByteArray("Box { ScriptComponent { javaScriptSourceUrl: 'scripts/passive.js' } }");
    }

    // The manager of the fixture is declared after the scene; whichever goes first, tearing down logs no error.
    void managerDestroyedBeforeItsEntities()
    {
        QFETCH(QByteArray, body);
        MessageLog log;
        {
            EntityFixture fixture("poolingEnabled: true", body);
            QVERIFY(fixture.loaded());
            // Leaves one created entity alive and one in the pool, so teardown meets both kinds
            // beside the static entities of the body.
            fixture.run(QStringLiteral("entityManager.createEntityFromUrl(url('Box.qml'));"
                                       "entityManager.removeEntityById(entityManager.createEntityFromUrl(url('Box.qml')))"));
        }
        QCOMPARE(scriptErrors(log), QStringList());
        // Shows that the manager really was destroyed within the block, and only once; without it
        // an empty error list could mean that nothing was torn down.
        QVERIFY(log.count(QStringLiteral("EntityManager: onDestruction")) == 1);
    }
};

QTEST_MAIN(EntityBaseTest)
#include "tst_entitybase.moc"
