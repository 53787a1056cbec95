/*
 * Tests an entity manager from the outside: JavaScript snippets run against a QML scene built by
 * EntityFixture, and the results are read back in C++. Creation and removal are table driven, and
 * the remaining slots cover static entities, queries, serialisation, start-up from a list and
 * leaks through the pool. A test builds its own fixture, runs a script, lets deferred work settle
 * where objects have to be gone, and then compares registered ids, life-cycle events, log
 * messages, engine loads and node counts. Fixture state does not carry over from one test to the
 * next.
 */
#include "EntityFixture.h"

#include <QSet>
#include <QtTest>

namespace {

// Every script below may use `box` and `obstacle`, the absolute URLs of the fixture documents, and boxComponent.
const QByteArray boxComponent = "Component { id: boxComponent; Box { } }\n";

// Puts the two `var` lines in front of the statements, so the snippet can name the documents
// without knowing where they lie. Scripts that use neither URL can be passed to the fixture
// without this prefix.
QString withUrls(const QString &statements)
{
    return QStringLiteral("var box = url('Box.qml'); var obstacle = url('Obstacle.qml');\n") + statements;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. A slot named like another with the suffix `_data` fills the table for that other
// one, which then runs once per row. Helpers must therefore not be declared as private slots, or
// they would run as tests.
class EntityManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test function, so the registration is done before a
    // fixture loads its QML.
    void initTestCase() { EntityFixture::registerTypes(); }

    void creation_data()
    {
        // The column types must match the QFETCH types in creation(). A string literal streamed
        // into a row is stored as a QString, so this first column needs a real QByteArray, even
        // when it is empty.
        QTest::addColumn<QByteArray>("managerProperties");
        QTest::addColumn<QString>("script");
        // Compared with the script's return value as text. Scripts that expect no entity wrap the
        // call in String(), which turns undefined into a word that can be compared.
        QTest::addColumn<QString>("result");
        // Sorted by name, not by creation: a later obstacle_pillow_1 is listed before
        // obstacle_toyblock_0.
        QTest::addColumn<QStringList>("registered");
        // How many items the game window has been handed by the end of the script. A reused pooled
        // entity does not add to it.
        QTest::addColumn<int>("engineLoads");
        // The complete report in order of time, so an additional or a missing event fails the row.
        QTest::addColumn<QStringList>("events");
        // A part of a message that has to appear at least once. An empty string skips the check.
        QTest::addColumn<QString>("logged");

        const QByteArray pooling = "poolingEnabled: true";
        // The generated id is the type followed by a running number that starts at 0, hence box_0.
        QTest::newRow("url") << QByteArray() << "return entityManager.createEntityFromUrl(box)"
                             << "box_0" << QStringList{"box_0"} << 1 << QStringList{"created box_0"}
                             << "EntityManager: entity created with entityId: box_0";
        // The script never sets p.entityType, so reading "box" from it afterwards shows that the
        // manager wrote the type into the caller's object. The id given by the caller is used as
        // it stands, without a number.
        QTest::newRow("url with properties, written back")
            << QByteArray()
            << "entityManager.createEntityFromUrl(box); var p = {entityId: 'crate', x: 40};"
               "var id = entityManager.createEntityFromUrlWithProperties(box, p);"
               "return id + ' ' + p.entityType + ' ' + entityManager.getEntityById(id).x"
            << "crate box 40" << QStringList{"box_0", "crate"} << 2 << QStringList{"created box_0", "created crate"}
            << QString();
        QTest::newRow("component") << QByteArray() << "return entityManager.createEntityFromComponent(boxComponent)"
                                   << "box_0" << QStringList{"box_0"} << 1 << QStringList{"created box_0"}
                                   << "adding a component for the entityType 'box'";
        // With a variation the generated id has three parts: type, variation and number, here box,
        // heavy and 0.
        QTest::newRow("component with variation and properties")
            << QByteArray()
            << "var id = entityManager.createEntityFromComponentWithProperties(boxComponent,"
               " {variationType: 'heavy', health: 9}); return id + ' ' + entityManager.getEntityById(id).health"
            << "box_heavy_0 9" << QStringList{"box_heavy_0"} << 1 << QStringList{"created box_heavy_0"} << QString();
        // An empty URL ends in undefined and a message, not in an exception: creation() also
        // requires that the script raised no error.
        QTest::newRow("empty url") << QByteArray() << "return String(entityManager.createEntityFromUrl(''))"
                                   << "undefined" << QStringList() << 0 << QStringList()
                                   << "cannot create an entity without a document URL";
        QTest::newRow("null component") << QByteArray() << "return String(entityManager.createEntityFromComponent(null))"
                                        << "undefined" << QStringList() << 0 << QStringList() << "it is not a Component";
        QTest::newRow("not a component")
            << QByteArray() << "return String(entityManager.createEntityFromComponentWithProperties({x: 1}, {}))"
            << "undefined" << QStringList() << 0 << QStringList() << "it is not a Component";
        // The type passed in overrides the document's own, and the component is remembered under
        // it. The first creation is chest_0, and the request by type then finds the component and
        // makes chest_1.
        QTest::newRow("type named in the first creation's properties")
            << QByteArray()
            << "entityManager.createEntityFromComponentWithProperties(boxComponent, {entityType: 'chest'});"
               "return entityManager.createEntityFromEntityTypeAndVariationType({entityType: 'chest'})"
            // Only boxes and obstacles are listed as registered here; the id returned shows the creation by type.
            << "chest_1" << QStringList() << 2 << QStringList{"created chest_0", "created chest_1"}
            << "EntityManager: found a component to create from entityType chest";
        // A request by type works here because the creation from the URL has already made the
        // component known for "box". The remaining properties, y: 7, still reach the new entity.
        QTest::newRow("type of a component created before")
            << QByteArray()
            << "entityManager.createEntityFromUrl(box);"
               "var id = entityManager.createEntityFromEntityTypeAndVariationType({entityType: 'box', y: 7});"
               "return id + ' ' + entityManager.getEntityById(id).y"
            << "box_1 7" << QStringList{"box_0", "box_1"} << 2 << QStringList{"created box_0", "created box_1"}
            << "EntityManager: found a component to create from entityType box";
        // The obstacle is created without naming a variation, yet its id contains toyblock, which
        // comes from the document. A later request for that type and variation finds an exact
        // match.
        QTest::newRow("variation declared by its document")
            << QByteArray()
            << "entityManager.createEntityFromUrl(obstacle);"
               "return entityManager.createEntityFromEntityTypeAndVariationType("
               "{entityType: 'obstacle', variationType: 'toyblock'})"
            << "obstacle_toyblock_1" << QStringList{"obstacle_toyblock_0", "obstacle_toyblock_1"} << 2
            << QStringList{"created obstacle_toyblock_0", "created obstacle_toyblock_1"}
            << "a component for this variationType was added before, use it";
        // No pillow has been created before, so the component known for toyblock serves instead,
        // and the requested variation replaces the declared one. The number runs on across
        // variations: toyblock_0, then pillow_1.
        QTest::newRow("new variation from another variation's component")
            << QByteArray()
            << "entityManager.createEntityFromUrl(obstacle);"
               "var id = entityManager.createEntityFromEntityTypeAndVariationType("
               "{entityType: 'obstacle', variationType: 'pillow'});"
               "return id + ' ' + entityManager.getEntityById(id).variationType"
            << "obstacle_pillow_1 pillow" << QStringList{"obstacle_pillow_1", "obstacle_toyblock_0"} << 2
            << QStringList{"created obstacle_toyblock_0", "created obstacle_pillow_1"}
            << "other variationType: toyblock";
        // The text appended after the failed call proves that the script was not interrupted by
        // it.
        QTest::newRow("unknown type: undefined, and the caller goes on")
            << QByteArray()
            << "var id = entityManager.createEntityFromEntityTypeAndVariationType({entityType: 'dragon'});"
               "return String(id) + ' and on'"
            << "undefined and on" << QStringList() << 0 << QStringList()
            << "ERROR: EntityManager: no entry found for entityType dragon";
        QTest::newRow("no type")
            << QByteArray() << "return String(entityManager.createEntityFromEntityTypeAndVariationType({x: 3}))"
            << "undefined" << QStringList() << 0 << QStringList()
            << "ERROR: EntityManager: no entityType value is contained";
        // The obstacle is known under toyblock, but a request that leaves out the variation does
        // not fall back to it. The one event and the one engine load belong to the creation
        // before.
        QTest::newRow("type known only with variations, asked for without")
            << QByteArray()
            << "entityManager.createEntityFromUrl(obstacle);"
               "return String(entityManager.createEntityFromEntityTypeAndVariationType({entityType: 'obstacle'}))"
            << "undefined" << QStringList{"obstacle_toyblock_0"} << 1 << QStringList{"created obstacle_toyblock_0"}
            << "ERROR: an entity of type obstacle wants to be created, but it has never been created";
        QTest::newRow("document that does not load")
            << QByteArray() << "return String(entityManager.createEntityFromUrl(url('Missing.qml')))"
            << "undefined" << QStringList() << 0 << QStringList() << "ERROR: failed to create sprite from url:";
        // The container is taken away at run time, after the fixture has loaded, so this covers
        // the check made at creation. The start-up check has its own test,
        // startUpWithoutContainer().
        QTest::newRow("no container")
            << QByteArray()
            << "entityManager.entityContainer = null; return String(entityManager.createEntityFromUrl(box))"
            << "undefined" << QStringList() << 0 << QStringList()
            << "ERROR: EntityManger: no valid enitityContainer defined, cannot create this entity!";
        // Both entities live on: the second creation is not refused but renamed, and the id
        // returned is the one really registered. Callers have to use that value, not the id they
        // asked for.
        QTest::newRow("taken id gets an underscore")
            << QByteArray()
            << "var a = entityManager.createEntityFromUrlWithProperties(box, {entityId: 'player'});"
               "var b = entityManager.createEntityFromUrlWithProperties(box, {entityId: 'player'});"
               "return a + ' ' + b"
            << "player player_" << QStringList{"player", "player_"} << 2
            << QStringList{"created player", "created player_"}
            << "which id is already assigned to another entity - following entityId: player";
        // Going to the pool reports destroyed and then movedToPool, and coming back reports
        // usedFromPool and then created. The engine count stays at 1 because the same object is
        // used twice. Its number is 0 again since the removal left nothing registered, and visible
        // has to be true again although pooled entities are hidden.
        QTest::newRow("pooled entity reused with the new properties")
            << pooling
            << "var a = entityManager.createEntityFromUrl(box); entityManager.removeEntityById(a);"
               "var b = entityManager.createEntityFromUrlWithProperties(box, {x: 55});"
               "var e = entityManager.getEntityById(b); return b + ' ' + e.visible + ' ' + e.x"
            << "box_0 true 55" << QStringList{"box_0"} << 1
            << QStringList{"created box_0", "destroyed box_0", "movedToPool box_0", "usedFromPool box_0",
                           "created box_0"}
            << "found pooled entity with index 0 for type box";
        // The destroyed event comes after the second creation, because the object goes later than
        // its removal from the register. The id is free at once, so both boxes are called box_0,
        // and the engine sees two different objects.
        QTest::newRow("without pooling a removed entity is destroyed")
            << QByteArray()
            << "var a = entityManager.createEntityFromUrl(box); entityManager.removeEntityById(a);"
               "return entityManager.createEntityFromUrl(box)"
            << "box_0" << QStringList{"box_0"} << 2 << QStringList{"created box_0", "created box_0", "destroyed box_0"}
            << "EntityManager: successfully removed entity with id box_0";
        // The pool is kept by type, so the strong box is found under "box" but must be passed over
        // for a weak one. It stays there, which gives the length 1, and a second object is built,
        // which gives two engine loads.
        QTest::newRow("pooled variation not handed out for another variation")
            << pooling
            << "entityManager.removeEntityById(entityManager.createEntityFromUrlWithProperties(box,"
               " {variationType: 'strong'}));"
               "var id = entityManager.createEntityFromUrlWithProperties(box, {variationType: 'weak'});"
               "return id + ' ' + entityManager.getPooledEntityArrayByType('box').length"
            << "box_weak_0 1" << QStringList{"box_weak_0"} << 2
            << QStringList{"created box_strong_0", "destroyed box_strong_0", "movedToPool box_strong_0",
                           "created box_weak_0"}
            << QString();
        // Leaving out the variation is not a wildcard. The strong box stays in the pool and a
        // plain box_0 is built.
        QTest::newRow("pooled variation not handed out for a request without one")
            << pooling
            << "entityManager.removeEntityById(entityManager.createEntityFromUrlWithProperties(box,"
               " {variationType: 'strong'}));"
               "var id = entityManager.createEntityFromUrl(box);"
               "return id + ' ' + entityManager.getPooledEntityArrayByType('box').length"
            << "box_0 1" << QStringList{"box_0"} << 2
            << QStringList{"created box_strong_0", "destroyed box_strong_0", "movedToPool box_strong_0",
                           "created box_0"}
            << QString();
        // The counterpart of the two rows above: type and variation match, so the pool is empty
        // afterwards and the engine has seen one object.
        QTest::newRow("pooled variation handed out for the same variation")
            << pooling
            << "entityManager.removeEntityById(entityManager.createEntityFromUrlWithProperties(box,"
               " {variationType: 'strong'}));"
               "var id = entityManager.createEntityFromUrlWithProperties(box, {variationType: 'strong'});"
               "return id + ' ' + entityManager.getPooledEntityArrayByType('box').length"
            << "box_strong_0 0" << QStringList{"box_strong_0"} << 1
            << QStringList{"created box_strong_0", "destroyed box_strong_0", "movedToPool box_strong_0",
                           "usedFromPool box_strong_0", "created box_strong_0"}
            << QString();
        // The three boxes are created first and moved to the pool afterwards, so they get the
        // numbers 0, 1 and 2; moving one away before the next was made would free its number. In
        // the pool they are invisible and missing from the query by type.
        QTest::newRow("pre-created pool")
            << pooling
            << "entityManager.createPooledEntitiesFromUrl(box, 3);"
               "var pooled = entityManager.getPooledEntityArrayByType('box');"
               "return pooled.length + ' ' + pooled[0].visible + ' ' + entityManager.getEntityArrayByType('box').length"
            << "3 false 0" << QStringList() << 3
            << QStringList{"created box_0", "created box_1", "created box_2", "destroyed box_0", "movedToPool box_0",
                           "destroyed box_1", "movedToPool box_1", "destroyed box_2", "movedToPool box_2"}
            << QString();
    }

    // Creation by every route: what is returned, what is registered, what the entities report, and that the
    // engine mirrors each new entity once and a reused one not again.
    void creation()
    {
        QFETCH(QByteArray, managerProperties);
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(QStringList, registered);
        QFETCH(int, engineLoads);
        QFETCH(QStringList, events);
        QFETCH(QString, logged);

        // Built before the fixture, so that messages written while the manager loads are caught as
        // well.
        MessageLog log;
        EntityFixture fixture(managerProperties, boxComponent);
        QVERIFY(fixture.loaded());
        // The scene has nodes of its own. Taking the count before the script runs leaves just the
        // entities' nodes in the difference at the end.
        const int sceneNodes = fixture.nodeCount();

        QCOMPARE(fixture.run(withUrls(script)).toString(), result);
        QCOMPARE(fixture.scriptError, QString());
        // Destruction is deferred, so without this the row "without pooling a removed entity is
        // destroyed" would miss its last event.
        fixture.settle();

        QCOMPARE(fixture.registeredIds(), registered);
        for (const QString &id : registered) {
            QObject *entity = fixture.run(QStringLiteral("return entityManager.getEntityById('%1')").arg(id))
                                  .value<QObject *>();
            // An id that is not found gives a null pointer here, and the two lines below
            // dereference it.
            QVERIFY(entity);
            QCOMPARE(entity->objectName(), id);
            // The QObject parent decides who deletes the entity: it has to be the scene, so that
            // the entity goes together with it.
            QCOMPARE(entity->parent(), fixture.scene());
        }
        // Events are compared as a whole list, order included, and not merely counted.
        QCOMPARE(fixture.lifeLog.events, events);
        if (!logged.isEmpty())
            QVERIFY2(log.count(logged) > 0, qPrintable(log.messages.join(QLatin1Char('\n'))));

        QCOMPARE(fixture.gameWindow.loaded.size(), engineLoads);
        // The list size alone would not show one item loaded twice and another left out, so the
        // distinct items are counted too. The pointers turn null when their item is deleted, and
        // several nulls would count as one. A row may therefore have at most one loaded item
        // destroyed by this point, as "without pooling a removed entity is destroyed" has.
        QSet<QObject *> loadedOnce;
        for (const QPointer<QObject> &item : fixture.gameWindow.loaded)
            loadedOnce.insert(item.data());
        QCOMPARE(loadedOnce.size(), engineLoads);
        // Each living entity (active or pooled) has its own node, its rectangle's and the colour's below that.
        QCOMPARE(fixture.nodeCount() - sceneNodes, 3 * fixture.entityItems().size());
    }

    // Entities declared in the scene's QML register themselves as they complete. QML does not
    // promise an order for that, so the test accepts either outcome and first finds out which
    // "hero" was registered. The different x values tell the three boxes apart.
    void staticEntities()
    {
        MessageLog log;
        EntityFixture fixture(QByteArray(), "Box { x: 1 }\nBox { entityId: 'hero'; x: 2 }\nBox { entityId: 'hero'; x: 3 }\n");
        QVERIFY(fixture.loaded());
        QCOMPARE(fixture.entityItems().size(), 3);
        // The entity without an id is named after its type and the number of entities registered before it.
        const QStringList ids = fixture.registeredIds();
        // Three items but two ids, since the second "hero" is turned away. The list is sorted, so
        // the generated box id is at 0 and hero at 1. The size check also guards the at() calls
        // below.
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids.at(1), QStringLiteral("hero"));
        const QString unnamed = ids.at(0);
        // It is box_0 if the unnamed box completes first and box_1 if a hero precedes it. box_2
        // cannot occur, because just one of the heroes counts as registered.
        QVERIFY2(unnamed == QStringLiteral("box_0") || unnamed == QStringLiteral("box_1"), qPrintable(unnamed));
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getEntityById('%1').x").arg(unnamed)).toInt(), 1);

        // The second "hero" was never registered: its destruction leaves the registered one alone.
        const int registeredHeroX = fixture.run(QStringLiteral("return entityManager.getEntityById('hero').x")).toInt();
        // The heroes stand at x 2 and 3, which add up to 5, so 5 minus the registered one's x
        // gives the other: 5 - 2 = 3. destroy() takes effect after the script, so the children
        // list does not shift while the loop walks over it.
        fixture.run(QStringLiteral("for (var i = 0; i < scene.children.length; ++i)"
                                   "    if (scene.children[i].x === %1) scene.children[i].destroy()")
                        .arg(5 - registeredHeroX));
        fixture.settle();
        QCOMPARE(fixture.entityItems().size(), 2);
        // Both heroes carry the same wished-for id. If the rejected one unregistered by that id on
        // its way out, the entry of the living one would be lost here.
        QCOMPARE(fixture.registeredIds(), ids);
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getEntityById('hero').x")).toInt(), registeredHeroX);

        // A static entity destroyed by the game unregisters itself.
        fixture.run(QStringLiteral("entityManager.getEntityById('%1').destroy()").arg(unnamed));
        fixture.settle();
        QCOMPARE(fixture.registeredIds(), QStringList{"hero"});
        QCOMPARE(log.count(QStringLiteral("just removed static entity defined in QML file with id ") + unnamed), 1);
    }

    void removal_data()
    {
        QTest::addColumn<QByteArray>("managerProperties");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("registered");
        // The sum over the whole run, so an entity that is pooled and then deleted still counts
        // once.
        QTest::addColumn<int>("destroyedSignals");
        // Boxes and obstacles in the pool, added together.
        QTest::addColumn<int>("pooled");
        // Items that still exist, whether active or pooled. With pooling on, a removal does not
        // lower this number.
        QTest::addColumn<int>("entityItems");
        QTest::addColumn<QString>("logged");

        // Three boxes, two obstacles; box_1 is protected.
        const QString five = QStringLiteral(
            "entityManager.createEntityFromUrl(box);"
            "entityManager.createEntityFromUrlWithProperties(box, {preventFromRemovalFromEntityManager: true});"
            "entityManager.createEntityFromUrl(box);"
            "entityManager.createEntityFromUrl(obstacle);"
            "entityManager.createEntityFromUrl(obstacle);");
        // The number in an id is shared by the types: three boxes take 0 to 2, so the obstacles go
        // on with 3 and 4.
        const QStringList all{"box_0", "box_1", "box_2", "obstacle_toyblock_3", "obstacle_toyblock_4"};
        const QByteArray pooling = "poolingEnabled: true";

        // Five entities less one leaves four items, and with pooling off nothing is kept back.
        QTest::newRow("by id") << QByteArray() << five + "entityManager.removeEntityById('box_2')"
                               << QStringList{"box_0", "box_1", "obstacle_toyblock_3", "obstacle_toyblock_4"} << 1
                               << 0 << 4 << "successfully removed entity with id box_2";
        // The entity's own method has to lead to the same result as a removal by id through the
        // manager.
        QTest::newRow("by the entity itself") << QByteArray()
                                              << five + "entityManager.getEntityById('box_0').removeEntity()"
                                              << QStringList{"box_1", "box_2", "obstacle_toyblock_3",
                                                             "obstacle_toyblock_4"}
                                              << 1 << 0 << 4 << QString();
        // Nothing changes for an id that is not registered; the caller merely gets a warning in
        // the log.
        QTest::newRow("unknown id") << QByteArray() << five + "entityManager.removeEntityById('ghost')" << all << 0
                                    << 0 << 5 << "WARNING: EntityManager: entity to remove could not be found with id: ghost";
        // The protection holds even when the entity is named directly, not just for removals in
        // bulk.
        QTest::newRow("protected by id") << QByteArray() << five + "entityManager.removeEntityById('box_1')" << all
                                         << 0 << 0 << 5
                                         << "preventFromRemovalFromEntityManager is set to true for this entity";
        QTest::newRow("by type") << QByteArray() << five + "entityManager.removeEntitiesByFilter(['obstacle'])"
                                 << QStringList{"box_0", "box_1", "box_2"} << 2 << 0 << 3 << QString();
        // A filter entry may be a type or a variation. "toyblock" takes the two obstacles and
        // "box" takes box_0 and box_2, which makes four; box_1 matches as well but is protected.
        QTest::newRow("by variation and type")
            << QByteArray() << five + "entityManager.removeEntitiesByFilter(['toyblock', 'box'])"
            << QStringList{"box_1"} << 4 << 0 << 1 << QString();
        QTest::newRow("all but the protected") << QByteArray() << five + "entityManager.removeAllEntities()"
                                               << QStringList{"box_1"} << 4 << 0 << 1
                                               << "EntityManager: removeAllEntities()";
        // The last one is the obstacle with the number 4, and the four before it stay untouched.
        QTest::newRow("last added") << QByteArray() << five + "entityManager.removeLastAddedEntity()"
                                    << QStringList{"box_0", "box_1", "box_2", "obstacle_toyblock_3"} << 1 << 0 << 4
                                    << "EntityManager: remove last entity with id obstacle_toyblock_4";
        // The four removed entities wait in the pool, so together with box_1 there are still five
        // items.
        QTest::newRow("all into the pool") << pooling << five + "entityManager.removeAllEntities()"
                                           << QStringList{"box_1"} << 4 << 4 << 5 << QString();
        // Emptying the pool deletes the four objects without a second report: the signals stay at
        // 4 and do not become 8.
        QTest::newRow("pool emptied") << pooling
                                      << five + "entityManager.removeAllEntities(); entityManager.removeAllPooledEntities()"
                                      << QStringList{"box_1"} << 4 << 0 << 1 << "EntityManager: removeAllPooledEntities()";
        // The pool cannot outlive the setting: changing the property alone has the same effect as
        // removeAllPooledEntities().
        QTest::newRow("pooling switched off empties the pool")
            << pooling << five + "entityManager.removeAllEntities(); entityManager.poolingEnabled = false"
            << QStringList{"box_1"} << 4 << 0 << 1 << "EntityManager: poolingEnabled changed to: false";
    }

    // Every removal route; destroyed entities report entityDestroyed once (pooled ones when they go to the pool,
    // and not again when the pool is emptied).
    void removal()
    {
        QFETCH(QByteArray, managerProperties);
        QFETCH(QString, script);
        QFETCH(QStringList, registered);
        QFETCH(int, destroyedSignals);
        QFETCH(int, pooled);
        QFETCH(int, entityItems);
        QFETCH(QString, logged);

        MessageLog log;
        EntityFixture fixture(managerProperties);
        QVERIFY(fixture.loaded());
        const int sceneNodes = fixture.nodeCount();
        // The return value is of no interest. A script that stopped half way shows up in
        // scriptError on the next line.
        fixture.run(withUrls(script));
        QCOMPARE(fixture.scriptError, QString());
        fixture.settle();

        QCOMPARE(fixture.registeredIds(), registered);
        QCOMPARE(fixture.lifeLog.count(QStringLiteral("destroyed")), destroyedSignals);
        // The rows share the same five creations at the start, and none creates more. A new row
        // has to keep to that, or this number needs a column of its own.
        QCOMPARE(fixture.lifeLog.count(QStringLiteral("created")), 5);
        // The pool is asked by type, and pooled toyblocks are found under "obstacle". After
        // removeAllEntities() that makes two boxes and two obstacles, 4.
        const int pooledNow = fixture.run(QStringLiteral("return entityManager.getPooledEntityArrayByType('box').length"
                                                         " + entityManager.getPooledEntityArrayByType('obstacle').length"))
                                  .toInt();
        QCOMPARE(pooledNow, pooled);
        QCOMPARE(fixture.entityItems().size(), entityItems);
        // Three nodes belong to an item: five items make 15 nodes, one item 3. A node left behind
        // by a deleted entity would show here.
        QCOMPARE(fixture.nodeCount() - sceneNodes, 3 * entityItems);
        if (!logged.isEmpty())
            QVERIFY2(log.count(logged) > 0, qPrintable(log.messages.join(QLatin1Char('\n'))));
    }

    // Game code can destroy an object that is waiting in the pool. The manager has to drop it from
    // there; otherwise the next creation would hand out an object that is gone.
    void pooledEntityDestroyedElsewhereIsNotReused()
    {
        EntityFixture fixture("poolingEnabled: true");
        fixture.run(withUrls("entityManager.removeEntityById(entityManager.createEntityFromUrl(box));"
                             "entityManager.getPooledEntityArrayByType('box')[0].destroy()"));
        // destroy() is deferred, so the box has to be really gone before the pool is looked at.
        fixture.settle();
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getPooledEntityArrayByType('box').length")).toInt(), 0);
        QCOMPARE(fixture.run(withUrls("return entityManager.createEntityFromUrl(box)")).toString(), QStringLiteral("box_0"));
        // One load for the destroyed box and one for its replacement: a new object was built.
        QCOMPARE(fixture.gameWindow.loaded.size(), 2);
        QCOMPARE(fixture.registeredIds(), QStringList{"box_0"});
    }

    void queries()
    {
        // The creations below give box_0, obstacle_pillow_1 and obstacle_toyblock_2. The second
        // passes its variation in, the third takes the one its document declares.
        EntityFixture fixture;
        fixture.run(withUrls("entityManager.createEntityFromUrl(box);"
                             "entityManager.createEntityFromUrlWithProperties(obstacle, {variationType: 'pillow'});"
                             "entityManager.createEntityFromUrl(obstacle);"));
        // Mapped to ids inside the script, so that plain strings cross over to C++ and can be
        // compared as a list.
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getEntityArrayByType('obstacle')"
                                            ".map(function(e) { return e.entityId })"))
                     .toStringList(),
                 (QStringList{"obstacle_pillow_1", "obstacle_toyblock_2"}));
        // A variation name is accepted where a type is expected, so this finds the one pillow.
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getEntityArrayByType('pillow').length")).toInt(), 1);
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getEntityArrayByType('dragon').length")).toInt(), 0);
        // The empty variation of a plain box is no type of its own.
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getEntityArrayByType('').length")).toInt(), 0);
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getLastAddedEntity().entityId")).toString(),
                 QStringLiteral("obstacle_toyblock_2"));
        // String() also tells undefined from null, which would read "null".
        QCOMPARE(fixture.run(QStringLiteral("return String(entityManager.getEntityById('dragon'))")).toString(),
                 QStringLiteral("undefined"));
    }

    // Stored maps re-create the same entities after a clear, falsy values included; invisible and protected
    // entities are not stored.
    void serialisationRoundTrip()
    {
        // Runs through creating, storing, clearing, creating from the stored maps and storing
        // again. The two stored maps must be equal, so a property lost or altered on the way in
        // either direction fails the test.
        EntityFixture fixture;
        // An entity with its own id still uses up a number: crate is the third, so the invisible
        // box after it is number 3 and the protected one box_4. That id is what remains after the
        // clear below.
        fixture.run(withUrls(
            "entityManager.createEntityFromUrlWithProperties(obstacle, {x: 10, y: 20, rotation: 45, softness: 0,"
            "    solid: false, label: ''});"
            "entityManager.createEntityFromUrlWithProperties(obstacle, {variationType: 'pillow', x: 0, y: 5,"
            "    rotation: 0, softness: 0.25});"
            "entityManager.createEntityFromUrlWithProperties(box, {entityId: 'crate', x: 7, health: 0});"
            "entityManager.createEntityFromUrlWithProperties(box, {visible: false});"
            "entityManager.createEntityFromUrlWithProperties(box, {preventFromRemovalFromEntityManager: true});"));
        QCOMPARE(fixture.scriptError, QString());

        // undefined as the filter stores entities of both types. The obstacle names softness,
        // solid and label for storing itself, whereas the box names nothing, so health has to be
        // asked for here.
        const QVariantMap stored = fixture.run(QStringLiteral("return entityManager.storeEntitiesAsJsonWithProperties("
                                                              "undefined, ['health'])"))
                                       .toMap();
        // The two boxes made last are missing, one for being invisible and one for being
        // protected. QVariantMap returns its keys sorted.
        QCOMPARE(stored.keys(), (QStringList{"crate", "obstacle_pillow_1", "obstacle_toyblock_0"}));
        const QVariantMap toyblock = stored.value(QStringLiteral("obstacle_toyblock_0")).toMap();
        // These values are all falsy in JavaScript. A test for truth in place of one for undefined
        // would drop them, and the entity would come back with its defaults.
        QCOMPARE(toyblock.value(QStringLiteral("softness")), QVariant(0));
        QCOMPARE(toyblock.value(QStringLiteral("solid")), QVariant(false));
        QCOMPARE(toyblock.value(QStringLiteral("label")), QVariant(QString()));
        QCOMPARE(stored.value(QStringLiteral("crate")).toMap().value(QStringLiteral("health")), QVariant(0));

        fixture.run(QStringLiteral("entityManager.removeEntitiesByFilter(['box', 'obstacle'])"));
        fixture.settle();
        // The filter also takes the invisible box, although it was not stored. The protected one
        // stays and must not disturb what follows.
        QCOMPARE(fixture.registeredIds(), QStringList{"box_4"});

        // JSON is valid as a JavaScript expression, so the stored maps can be pasted in as a
        // literal. The same list with health goes to the creation as to the storing, as the box
        // does not name that property itself.
        fixture.run(QStringLiteral("var stored = %1; for (var id in stored)"
                                   "    entityManager.createEntityFromEntityData(stored[id], ['health']);")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(stored)).toJson())));
        QCOMPARE(fixture.scriptError, QString());
        // The entities come back under their stored ids instead of being numbered anew from what
        // is registered now.
        QCOMPARE(fixture.registeredIds(), (QStringList{"box_4", "crate", "obstacle_pillow_1", "obstacle_toyblock_0"}));
        const QVariantMap again = fixture.run(QStringLiteral("return entityManager.storeEntitiesAsJsonWithProperties("
                                                             "['box', 'obstacle'], ['health'])"))
                                      .toMap();
        QCOMPARE(again, stored);
    }

    // A plain object would take the id "__proto__" as its prototype and lose the entity.
    void storedIdsMayBeAnyText()
    {
        // Both ids are names that an ordinary JavaScript object already answers to: `constructor`
        // is inherited from Object.prototype, so a careless lookup would take it for an id in use.
        EntityFixture fixture;
        fixture.run(withUrls("entityManager.createEntityFromUrlWithProperties(box, {entityId: '__proto__', x: 3});"
                             "entityManager.createEntityFromUrlWithProperties(box, {entityId: 'constructor', x: 4});"));
        QCOMPARE(fixture.scriptError, QString());
        const QVariantMap stored = fixture.run(QStringLiteral("return entityManager.storeEntitiesAsJson()")).toMap();
        QCOMPARE(stored.keys(), (QStringList{"__proto__", "constructor"}));
        QCOMPARE(stored.value(QStringLiteral("__proto__")).toMap().value(QStringLiteral("x")).toDouble(), 3.0);

        fixture.run(QStringLiteral("entityManager.removeAllEntities()"));
        fixture.settle();
        // Just the inner record is pasted into the script. In an object literal a key written as
        // "__proto__" sets the prototype instead of creating a property, so pasting the whole
        // stored map would lose this entry before the manager saw it.
        fixture.run(QStringLiteral("entityManager.createEntityFromEntityData(%1)")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(
                                 stored.value(QStringLiteral("__proto__")).toMap())).toJson(QJsonDocument::Compact))));
        QCOMPARE(fixture.scriptError, QString());
        QCOMPARE(fixture.registeredIds(), QStringList{"__proto__"});
    }

    void serialisationByType()
    {
        EntityFixture fixture;
        fixture.run(withUrls("entityManager.createEntityFromUrl(box);"
                             "entityManager.createEntityFromUrlWithProperties(obstacle, {variationType: 'pillow'});"
                             "entityManager.createEntityFromUrl(obstacle);"));
        // The filter accepts a variation here as it does in the queries, and the toyblock obstacle
        // is left out.
        QCOMPARE(fixture.run(QStringLiteral("return Object.keys(entityManager.storeEntitiesAsJson(['pillow']))"))
                     .toStringList(),
                 QStringList{"obstacle_pillow_1"});
        // An unknown type has to give an empty object: Object.keys() throws for undefined.
        QCOMPARE(fixture.run(QStringLiteral("return Object.keys(entityManager.storeEntitiesAsJson(['dragon'])).length"))
                     .toInt(),
                 0);
        const QVariantMap box = fixture.run(QStringLiteral("return entityManager.storeEntitiesAsJson(['box'])"))
                                    .toMap()
                                    .value(QStringLiteral("box_0"))
                                    .toMap();
        // Only what every entity stores, since the box names no properties of its own.
        QCOMPARE(box.keys(), (QStringList{"entityId", "entityType", "rotation", "variationType", "x", "y"}));
    }

    // A record from outside sets only what the manager stores for the type; nothing else reaches the entity.
    void outsideDataTakesOnlyStoredKeys()
    {
        MessageLog log;
        EntityFixture fixture;
        // Creates one obstacle first, so that the manager knows a component for the type named in
        // the record.
        fixture.run(withUrls("entityManager.createEntityFromUrl(obstacle)"));
        // The record has ten keys. Id, type, variation, position, rotation and softness are
        // accepted; width, visible and the protection flag are not among the stored ones.
        const QString id = fixture.run(QStringLiteral(
                                           "return entityManager.createEntityFromEntityData({entityId: 'level_1',"
                                           " entityType: 'obstacle', variationType: 'toyblock', x: 3, y: 4,"
                                           " rotation: 90, softness: 1, width: 999, visible: false,"
                                           " preventFromRemovalFromEntityManager: true})"))
                               .toString();
        QCOMPARE(id, QStringLiteral("level_1"));
        QQuickItem *entity = qobject_cast<QQuickItem *>(
            fixture.run(QStringLiteral("return entityManager.getEntityById('level_1')")).value<QObject *>());
        QVERIFY(entity);
        QCOMPARE(entity->position(), QPointF(3, 4));
        QCOMPARE(entity->rotation(), 90.0);
        QCOMPARE(entity->property("softness").toReal(), 1.0);
        // The document's own width, not the 999 of the record.
        QCOMPARE(entity->width(), 30.0);
        QVERIFY(entity->isVisible());
        QCOMPARE(entity->property("preventFromRemovalFromEntityManager").toBool(), false);
        // One warning for each of the three ignored keys: width, visible and
        // preventFromRemovalFromEntityManager.
        QCOMPARE(log.count(QStringLiteral("WARNING: EntityManager: ignoring the key")), 3);

        // Data for a type that has not been created before gives undefined, again without an error
        // in the script.
        QCOMPARE(fixture.run(QStringLiteral("return String(entityManager.createEntityFromEntityData("
                                            "{entityType: 'dragon', x: 1}))"))
                     .toString(),
                 QStringLiteral("undefined"));
        QCOMPARE(fixture.scriptError, QString());
    }

    // The list may hold URLs and components. At start-up the manager creates one entity of each to
    // learn its type and then removes it, so that the game can ask for the types by name
    // afterwards. The number 7 is neither and must be reported without spoiling the other entries.
    void startUpCreatesFromTheList()
    {
        MessageLog log;
        EntityFixture fixture("dynamicCreationEntityList: [Qt.resolvedUrl('Box.qml'), obstacleComponent, 7]",
                              "Component { id: obstacleComponent; Obstacle { } }\n");
        QVERIFY(fixture.loaded());
        fixture.settle();
        // Nothing of the start-up remains, neither in the register nor as an item, since pooling
        // is off.
        QCOMPARE(fixture.registeredIds(), QStringList());
        QCOMPARE(fixture.entityItems().size(), 0);
        QCOMPARE(log.count(QStringLiteral("ERROR: EntityManager: unknown type of dynamicCreationEntityList entry with "
                                          "index 2 , type is: number")),
                 1);
        // Both types are now known although the game has not created either. The numbers begin at
        // 0 because the start-up entities are no longer registered.
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.createEntityFromEntityTypeAndVariationType("
                                            "{entityType: 'box'}) + ' ' + "
                                            "entityManager.createEntityFromEntityTypeAndVariationType("
                                            "{entityType: 'obstacle', variationType: 'toyblock'})"))
                     .toString(),
                 QStringLiteral("box_0 obstacle_toyblock_1"));
    }

    // With pooling on, the entity made at start-up is not thrown away but waits in the pool for
    // the first request.
    void startUpWithPoolingKeepsThePool()
    {
        EntityFixture fixture("poolingEnabled: true; dynamicCreationEntityList: [Qt.resolvedUrl('Box.qml')]");
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.getPooledEntityArrayByType('box').length")).toInt(), 1);
        QCOMPARE(fixture.run(QStringLiteral("return entityManager.createEntityFromEntityTypeAndVariationType("
                                            "{entityType: 'box'})"))
                     .toString(),
                 QStringLiteral("box_0"));
        // Still one load after the creation above, so that creation took the pooled box and built
        // nothing.
        QCOMPARE(fixture.gameWindow.loaded.size(), 1);
    }

    // The start-up needs a container to create into. Without one the manager reports the error and
    // puts the work off until a container is set.
    void startUpWithoutContainer()
    {
        MessageLog log;
        EntityFixture fixture("dynamicCreationEntityList: [Qt.resolvedUrl('Box.qml')]; entityContainer: undefined");
        QVERIFY(fixture.loaded());
        QCOMPARE(log.count(QStringLiteral("ERROR: EntityManager: no entityContainer specified in onCompleted")), 1);
        // No entity was made from the list, as there was nothing to put it in.
        QCOMPARE(fixture.gameWindow.loaded.size(), 0);
        // The first valid container runs the start-up, a later change only warns.
        fixture.run(QStringLiteral("entityManager.entityContainer = scene"));
        // Setting the container made up for the start-up at once. The load stays in the count even
        // if the entity is removed again.
        QCOMPARE(fixture.gameWindow.loaded.size(), 1);
        fixture.run(QStringLiteral("entityManager.entityContainer = game"));
        // Exactly one warning, so the first assignment, from undefined to scene, did not cause
        // one.
        QCOMPARE(log.count(QStringLiteral("WARNING: EntityManager: changing the entityContainer is not advised")), 1);
        // The list is not worked through a second time for the new container.
        QCOMPARE(fixture.gameWindow.loaded.size(), 1);
    }

    // A thousand creations and removals through the pool, then the pool emptied: no object and no node is left.
    void thousandPooledEntitiesLeaveNothingBehind()
    {
        EntityFixture fixture("poolingEnabled: true");
        QVERIFY(fixture.loaded());
        // The document is compiled once and stays cached: create and drop one entity before counting.
        fixture.run(withUrls("entityManager.removeEntityById(entityManager.createEntityFromUrl(box));"
                             "entityManager.removeAllPooledEntities()"));
        // The counts below are the baseline for the rest of the test, so objects waiting for
        // deletion have to be gone first.
        fixture.settle();
        const int objectsBefore = EntityFixture::liveObjectCount();
        const int nodesBefore = fixture.nodeCount();

        // Kept as a string because it runs twice, first with an empty pool and then with a full
        // one.
        const QString thousand = withUrls("var ids = [];"
                                          "for (var i = 0; i < 1000; ++i)"
                                          "    ids.push(entityManager.createEntityFromUrlWithProperties(box, {x: i}));"
                                          "return ids.length");
        QCOMPARE(fixture.run(thousand).toInt(), 1000);
        fixture.run(QStringLiteral("entityManager.removeAllEntities()"));
        fixture.settle();
        const int objectsWithFullPool = EntityFixture::liveObjectCount();
        const int nodesWithFullPool = fixture.nodeCount();
        // A thousand hidden boxes keep their three nodes each: 1000 * 3 = 3000.
        QCOMPARE(nodesWithFullPool - nodesBefore, 3000);

        // The second thousand comes from the pool: no new objects, no new nodes, no new mirroring.
        QCOMPARE(fixture.run(thousand).toInt(), 1000);
        fixture.settle();
        QCOMPARE(EntityFixture::liveObjectCount(), objectsWithFullPool);
        QCOMPARE(fixture.nodeCount(), nodesWithFullPool);
        // One box from the warm-up and a thousand from the first run; the second run adds none.
        QCOMPARE(fixture.gameWindow.loaded.size(), 1001);
        // The first run contributes nothing here, because the pool had been emptied before it.
        QCOMPARE(fixture.lifeLog.count(QStringLiteral("usedFromPool")), 1000);

        // The first call moves the thousand active boxes to the pool, and the second then deletes
        // them from there. In the opposite order the pool would be full again at the end.
        fixture.run(QStringLiteral("entityManager.removeAllEntities(); entityManager.removeAllPooledEntities()"));
        fixture.settle();
        QCOMPARE(fixture.entityItems().size(), 0);
        QCOMPARE(fixture.nodeCount(), nodesBefore);
        // Compared for equality, so a single object leaked per entity, or even one in total, fails
        // the test.
        QCOMPARE(EntityFixture::liveObjectCount(), objectsBefore);
    }
};

// Supplies main() with an application object and an event loop, which deferred deletion depends
// on. The moc output is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(EntityManagerTest)
#include "tst_entitymanager.moc"
