/*
 * Checks which contact signals fixtures send, in what order, to whom, and under which filters.
 * Most tests start from one document, a box just above a static ground, attach a ContactLog or QML
 * listeners, and step the world until the two touch. Signals end up as short texts in a list, so a
 * test can compare a whole step's delivery, order included, with what it expects. The remaining
 * tests disturb the delivery: handlers delete fixtures or bodies, or attach new listeners, and
 * receivers join after steps in which nobody listened.
 */
#include "PhysicsScene.h"

#include <box2d/box2d.h>

namespace {

// A box resting 8 px above a static ground: it touches within a few steps.
const QByteArray kBoxOverGround = R"(
    World { objectName: "world" }
    Body {
        objectName: "ground"; bodyType: Body.Static; y: 400
        fixtures: Box { objectName: "groundFixture"; width: 640; height: 32 }
    }
    Body {
        objectName: "box"; x: 100; y: 360
        fixtures: Box { objectName: "boxFixture"; width: 32; height: 32; density: 1 }
    }
)";

// Writes every contact signal of the watched fixtures as "receiver:signal:other".
class ContactLog : public QObject
{
public:
    // The name is copied when the fixture is connected, so an entry does not read it from the
    // receiver later. Qt calls receivers in the order they were connected: a handler connected
    // after watch() runs once the log has its entry.
    void watch(Box2DFixture *fixture)
    {
        const QString name = fixture->objectName();
        connect(fixture, &Box2DFixture::beginContact, this, [this, name](Box2DFixture *other, QPointF normal) {
            add(name, "begin", other);
            // Begin is the one signal here that hands over a normal. It is kept by receiver, and a
            // later begin of the same fixture replaces it.
            normals.insert(name, normal);
        });
        connect(fixture, &Box2DFixture::endContact, this, [this, name](Box2DFixture *other) { add(name, "end", other); });
        connect(fixture, &Box2DFixture::preSolve, this, [this, name](Box2DFixture *other) { add(name, "preSolve", other); });
        connect(fixture, &Box2DFixture::postSolve, this, [this, name](Box2DFixture *other) { add(name, "postSolve", other); });
        connect(fixture, &Box2DFixture::contactChanged, this, [this, name](Box2DFixture *other) { add(name, "contactChanged", other); });
    }

    // Reads the partner's name at delivery, so the partner has to be alive when the signal
    // arrives.
    void add(const QString &receiver, const char *signal, Box2DFixture *other)
    {
        entries.append(receiver + QLatin1Char(':') + QLatin1String(signal) + QLatin1Char(':') + other->objectName());
    }

    // Counts entries equal to the whole text, so receiver, signal and partner must all match.
    int count(const QString &entry) const { return int(entries.count(entry)); }

    QStringList entries;
    QHash<QString, QPointF> normals;
};

// The flags as a document writes them.
QString flagsExpression(int bits)
{
    // The full mask and the empty one have names of their own; the empty one also needs this
    // branch because joining no flags would leave an empty expression.
    if (bits == 0xFFFF)
        return QStringLiteral("Box.All");
    if (bits == 0)
        return QStringLiteral("Box.None");
    QStringList flags;
    // Bit n is written as Category n + 1. The value 6 has bits 1 and 2 set and becomes
    // "Box.Category2 | Box.Category3".
    for (int n = 0; n < 16; ++n) {
        if (bits & (1 << n))
            flags.append(QStringLiteral("Box.Category%1").arg(n + 1));
    }
    return flags.join(QLatin1String(" | "));
}

} // namespace

// No state is shared between the tests: a test loads its own scene and, where it needs one, makes
// its own log.
class tst_PhysicsContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PhysicsScene::registerTypes(); }
    void deliveryOrderAndCounts();
    void destructionDuringDelivery_data();
    void destructionDuringDelivery();
    void filtering_data();
    void filtering();
    void documentListeners_data();
    void documentListeners();
    void listenersAttachedDuringDelivery();
    void receiversAttachedAfterQuietSteps_data();
    void receiversAttachedAfterQuietSteps();
};

void tst_PhysicsContacts::deliveryOrderAndCounts()
{
    PhysicsScene scene(physicsDocument(kBoxOverGround));
    Box2DWorld *world = scene.world();
    auto *box = scene.find<Box2DBody>("box");
    ContactLog log;
    log.watch(scene.find<Box2DFixture>("groundFixture"));
    log.watch(scene.find<Box2DFixture>("boxFixture"));
    QStringList itemYAtBegin;
    // Connected to note where the box item is while begin is being delivered, for comparison with
    // its place after the step.
    QObject::connect(scene.find<Box2DFixture>("boxFixture"), &Box2DFixture::beginContact, &log,
                     [&] { itemYAtBegin.append(QString::number(box->y())); });
    QObject::connect(world, &Box2DWorld::stepped, &log, [&log] { log.entries.append(QStringLiteral("stepped")); });

    int steps = 0;
    // The log is emptied before each step, so when the loop ends it holds the signals of just the
    // step in which the contact began.
    while (log.entries.filter(QStringLiteral(":begin:")).isEmpty() && steps < 60) {
        log.entries.clear();
        steps += scene.step(1);
    }
    QVERIFY(steps < 60);
    // Which of the two fixtures comes first in the contact is up to Box2D, so it is read from the
    // receiver of the first entry, and the expected order is built from that.
    const QString first = log.entries.first().section(QLatin1Char(':'), 0, 0);
    const QString second = first == QLatin1String("boxFixture") ? QStringLiteral("groundFixture") : QStringLiteral("boxFixture");
    // Gives the two entries of one signal, the first fixture's and then the second's, each naming
    // the other as its partner.
    const auto pair = [&](const char *signal) {
        return QStringList{first + QLatin1Char(':') + QLatin1String(signal) + QLatin1Char(':') + second,
                           second + QLatin1Char(':') + QLatin1String(signal) + QLatin1Char(':') + first};
    };
    // Pre-solve inside the step; then, after it, begin, post-solve and the
    // touching report, each to the contact's first fixture first; then stepped.
    QCOMPARE(log.entries, pair("preSolve") + pair("begin") + pair("postSolve") + pair("contactChanged")
                              + QStringList{QStringLiteral("stepped")});
    // Both sides get the same normal seen from their own end, so one is the negative of the other.
    QCOMPARE(log.normals.value(second), -log.normals.value(first));
    // The normal points from the first fixture to the second, in physics axes.
    const QPointF groundNormal = log.normals.value(QStringLiteral("groundFixture"));
    // From the ground to the box is upwards, which is positive y in physics axes although it is
    // negative y for items.
    QVERIFY(qFuzzyCompare(groundNormal.y(), 1.0));
    // Handlers ran before the box item was moved to its new position.
    const qreal yBeforeStep = itemYAtBegin.first().toDouble();
    QVERIFY(box->y() != yBeforeStep);

    // While the box rests, the touching report comes once per step to either side, 10 times in 10
    // steps, and begin is not repeated.
    log.entries.clear();
    scene.step(10);
    for (const QString &entry : pair("contactChanged"))
        QCOMPARE(log.count(entry), 10);
    QCOMPARE(log.entries.filter(QStringLiteral(":begin:")).size(), 0);

    // Lifted away from outside: both are told once that the contact ended.
    log.entries.clear();
    box->setY(100);
    scene.step(1);
    // The whole step is compared, so this also shows that no pre-solve, post-solve or touching
    // report accompanies the end.
    QCOMPARE(log.entries, pair("end") + QStringList{QStringLiteral("stepped")});
    log.entries.clear();
    // Five steps are too few for the box to fall back from y 100, so neither another end nor a
    // touching report may appear.
    scene.step(5);
    QCOMPARE(log.entries.filter(QStringLiteral(":end:")).size(), 0);
    QCOMPARE(log.entries.filter(QStringLiteral(":contactChanged:")).size(), 0);
}

// Sixteen rows, four signals by four victims. Pre-solve is the hardest case, since it is sent
// inside Box2D's step, while the world is locked and bodies cannot be destroyed.
void tst_PhysicsContacts::destructionDuringDelivery_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("victim");

    for (const char *signal : {"preSolve", "begin", "postSolve", "contactChanged"}) {
        for (const char *victim : {"other body", "other fixture", "own body", "own fixture"})
            QTest::addRow("%s deletes %s", signal, victim) << signal << victim;
    }
}

// The first fixture to hear of the contact deletes something; nothing that
// is gone may hear of the contact afterwards, nor be named as the partner.
void tst_PhysicsContacts::destructionDuringDelivery()
{
    QFETCH(QString, signal);
    QFETCH(QString, victim);

    PhysicsScene scene(physicsDocument(kBoxOverGround));
    Box2DWorld *world = scene.world();
    ContactLog log;
    QString destroyed;
    bool acted = false;
    for (const char *name : {"groundFixture", "boxFixture"}) {
        Box2DFixture *fixture = scene.find<Box2DFixture>(QLatin1String(name));
        // Watching comes before the deleting handler is connected, so the signal that triggers the
        // deletion is logged ahead of the "destroyed" marker and does not count as a late
        // delivery.
        log.watch(fixture);
        const auto act = [&, fixture](Box2DFixture *other) {
            // The flag is shared by both fixtures' handlers, so one deletion takes place however
            // many signals follow.
            if (std::exchange(acted, true))
                return;
            // For "own" the victim is the fixture that is receiving the signal at this moment;
            // otherwise it is its partner.
            Box2DFixture *target = victim.startsWith(QLatin1String("own")) ? fixture : other;
            destroyed = target->objectName();
            log.entries.append(QStringLiteral("destroyed"));
            // A fixture's parent item is its body, so the body rows delete the fixture along with
            // it.
            if (victim.endsWith(QLatin1String("body")))
                delete target->parentItem();
            else
                delete target;
        };
        if (signal == QLatin1String("preSolve"))
            QObject::connect(fixture, &Box2DFixture::preSolve, &log, act);
        else if (signal == QLatin1String("begin"))
            QObject::connect(fixture, &Box2DFixture::beginContact, &log, act);
        else if (signal == QLatin1String("postSolve"))
            QObject::connect(fixture, &Box2DFixture::postSolve, &log, act);
        else
            QObject::connect(fixture, &Box2DFixture::contactChanged, &log, act);
    }

    for (int i = 0; i < 60 && !acted; ++i)
        scene.step(1);
    QVERIFY(acted);
    // More steps give a late signal or a stale reference the chance to show up.
    scene.step(30);

    // The names of the two fixtures do not contain each other, so a plain text search finds the
    // deleted one both as receiver and as partner.
    const QStringList after = log.entries.mid(log.entries.indexOf(QStringLiteral("destroyed")) + 1);
    for (const QString &entry : after)
        QVERIFY2(!entry.contains(destroyed), qPrintable(entry));
    // Whatever remains of the scene is consistent with Box2D.
    const int expectedBodies = victim.endsWith(QLatin1String("body")) ? 1 : 2;
    // A deleted body leaves one of two, while a deleted fixture leaves both bodies in place. The
    // world item's register and Box2D must give the same number.
    QCOMPARE(world->registeredBodies().size(), expectedBodies);
    QCOMPARE(world->world()->GetBodyCount(), expectedBodies);
    // Whichever victim was chosen, exactly one of the two fixtures is gone, so one must be left
    // over all bodies.
    int fixtures = 0;
    for (b2Body *body = world->world()->GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture *fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            ++fixtures;
    }
    QCOMPARE(fixtures, 1);
}

// The table separates touching from stopping, because a sensor reports the contact but lets the
// box fall through.
void tst_PhysicsContacts::filtering_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("groundCategories");
    QTest::addColumn<int>("groundCollidesWith");
    QTest::addColumn<int>("groundGroup");
    QTest::addColumn<int>("boxCategories");
    QTest::addColumn<int>("boxCollidesWith");
    QTest::addColumn<int>("boxGroup");
    QTest::addColumn<bool>("boxSensor");
    QTest::addColumn<bool>("touches");
    QTest::addColumn<bool>("stops");

    // The six numbers follow the order of the columns above: categories, mask and group of the
    // ground, then the same for the box.
    struct Row
    {
        const char *name;
        int gc, gm, gg, bc, bm, bg;
        bool sensor, touches, stops;
    };
    const int all = 0xFFFF;
    // Without a shared group, both sides must accept each other. Box categories 2|4 against the
    // ground's mask 4 leave 4, so they collide; category 2 against mask 1 leaves 0, so they do
    // not. Equal nonzero groups decide before the masks do: 3 collides even with both masks 0, and
    // -3 prevents contact even with full masks. The groups -3 and -4 differ, so the masks count
    // again.
    const Row rows[] = {
        {"defaults collide", 1, all, 0, 1, all, 0, false, true, true},
        {"ground collides with nothing", 1, 0, 0, 1, all, 0, false, false, false},
        {"box collides with nothing", 1, all, 0, 1, 0, 0, false, false, false},
        {"box category outside ground mask", 1, 1, 0, 2, all, 0, false, false, false},
        {"box category 2|3 inside ground mask", 1, 4, 0, 2 | 4, all, 0, false, true, true},
        {"positive shared group overrides masks", 1, 0, 3, 1, 0, 3, false, true, true},
        {"negative shared group never collides", 1, all, -3, 1, all, -3, false, false, false},
        {"different negative groups use masks", 1, all, -3, 1, all, -4, false, true, true},
        {"sensor touches without response", 1, all, 0, 1, all, 0, true, true, false},
    };
    // Declared with the flag names, declared with plain numbers, assigned from
    // a script with numbers while the fixtures exist, set from C++.
    for (const char *written : {"names", "numbers", "script", "native"}) {
        // Nine filters in four ways of setting them make 36 rows with the same expectations, so
        // the way a filter is written must not affect the outcome.
        for (const Row &row : rows) {
            QTest::addRow("%s (%s)", row.name, written)
                << QString::fromLatin1(written) << row.gc << row.gm << row.gg << row.bc << row.bm << row.bg
                << row.sensor << row.touches << row.stops;
        }
    }
}

void tst_PhysicsContacts::filtering()
{
    QFETCH(QString, written);
    QFETCH(int, groundCategories);
    QFETCH(int, groundCollidesWith);
    QFETCH(int, groundGroup);
    QFETCH(int, boxCategories);
    QFETCH(int, boxCollidesWith);
    QFETCH(int, boxGroup);
    QFETCH(bool, boxSensor);
    QFETCH(bool, touches);
    QFETCH(bool, stops);

    // Categories in decimal, masks in hexadecimal: both literal forms.
    const auto filterText = [&written](int categories, int collidesWith, int group) {
        // With plain numbers the box of the 2|4 row reads "categories: 6; collidesWith: 0xffff;
        // groupIndex: 0"; with names the same filter becomes flag expressions.
        if (written == QLatin1String("names"))
            return QStringLiteral("categories: %1; collidesWith: %2; groupIndex: %3")
                .arg(flagsExpression(categories), flagsExpression(collidesWith)).arg(group);
        return QStringLiteral("categories: %1; collidesWith: 0x%2; groupIndex: %3")
            .arg(categories).arg(collidesWith, 0, 16).arg(group);
    };
    const QString groundFilter = filterText(groundCategories, groundCollidesWith, groundGroup);
    // The sensor flag is written for the box alone; the ground stays solid in every row.
    const QString boxFilter = filterText(boxCategories, boxCollidesWith, boxGroup)
                              + QStringLiteral("; sensor: %1").arg(boxSensor ? "true" : "false");
    QByteArray document = kBoxOverGround;
    if (written == QLatin1String("names") || written == QLatin1String("numbers")) {
        // The replaced texts have to stay in step with the shared document. If they no longer
        // matched, nothing would be inserted and the fixtures would keep their defaults.
        document.replace("width: 640; height: 32", "width: 640; height: 32; " + groundFilter.toUtf8());
        document.replace("density: 1", "density: 1; " + boxFilter.toUtf8());
    } else if (written == QLatin1String("script")) {
        // "categories: 6; ..." becomes "boxFixture.categories = 6; ..."
        const auto assignments = [](const QString &id, const QString &filter) {
            // The first replacement puts the id in front of the properties after the first one,
            // which gets it here. The second turns the colons into assignments.
            QString text = id + QLatin1Char('.') + filter;
            return text.replace(QLatin1String("; "), QLatin1String("; ") + id + QLatin1Char('.'))
                .replace(QLatin1String(": "), QLatin1String(" = "));
        };
        // The shared document ends after its two bodies, so the function added here becomes one of
        // the root item.
        document += "    function applyFilters() { " + assignments(QStringLiteral("groundFixture"), groundFilter).toUtf8()
                    + "; " + assignments(QStringLiteral("boxFixture"), boxFilter).toUtf8() + " }\n";
        // The script addresses the fixtures by id, which the shared document does not give them.
        document.replace("objectName: \"groundFixture\";", "objectName: \"groundFixture\"; id: groundFixture;");
        document.replace("objectName: \"boxFixture\";", "objectName: \"boxFixture\"; id: boxFixture;");
    }
    PhysicsScene scene(physicsDocument(document));
    QVERIFY(scene.root());
    auto *ground = scene.find<Box2DFixture>("groundFixture");
    auto *box = scene.find<Box2DFixture>("boxFixture");
    if (written == QLatin1String("script")) {
        // Runs after loading, so the filters change on fixtures that Box2D already has. No step
        // has been made yet, so no contact exists under the default filters.
        QVERIFY(QMetaObject::invokeMethod(scene.root(), "applyFilters"));
    } else if (written == QLatin1String("native")) {
        ground->setCategories(Box2DFixture::CategoryFlags(groundCategories));
        ground->setCollidesWith(Box2DFixture::CategoryFlags(groundCollidesWith));
        ground->setGroupIndex(groundGroup);
        box->setCategories(Box2DFixture::CategoryFlags(boxCategories));
        box->setCollidesWith(Box2DFixture::CategoryFlags(boxCollidesWith));
        box->setGroupIndex(boxGroup);
        box->setSensor(boxSensor);
    }
    // The value is checked on the items first and then in Box2D, which tells a badly parsed
    // property from one that was not passed on.
    QCOMPARE(box->categories(), boxCategories);
    QCOMPARE(box->collidesWith(), boxCollidesWith);
    QCOMPARE(ground->property("categories").toInt(), groundCategories);
    // Box2D keeps these fields in 16 bits, so a full mask must come back as 65535 and a negative
    // group must keep its sign.
    const b2Filter filter = box->fixture()->GetFilterData();
    QCOMPARE(int(filter.categoryBits), boxCategories);
    QCOMPARE(int(filter.maskBits), boxCollidesWith);
    QCOMPARE(int(filter.groupIndex), boxGroup);

    ContactLog log;
    log.watch(ground);
    log.watch(box);
    scene.step(90);
    // One begin is expected whether the box rests on the ground or falls through it, so a repeated
    // begin fails as well as a missing one.
    QCOMPARE(log.count(QStringLiteral("boxFixture:begin:groundFixture")), touches ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("groundFixture:begin:boxFixture")), touches ? 1 : 0);
    // The box rests on the ground's top face (y 400) or falls through it.
    const qreal y = scene.find<Box2DBody>("box")->y();
    QCOMPARE(y < 400, stops);
    // The sensor enters the ground and leaves it at the bottom, so the contact must also have
    // ended once within the 90 steps.
    if (boxSensor)
        QCOMPARE(log.count(QStringLiteral("boxFixture:end:groundFixture")), 1);
}

// Fifteen rows, five signals by three ways in which a document can listen.
void tst_PhysicsContacts::documentListeners_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("listener");

    for (const char *signal : {"beginContact", "contactChanged", "endContact", "preSolve", "postSolve"}) {
        for (const char *listener : {"handler", "Connections", "connect()"})
            QTest::addRow("%s through %s", signal, listener) << signal << listener;
    }
}

// Contact signals reach what a document attaches to them, whichever way it
// attaches, with the partner fixture.
void tst_PhysicsContacts::documentListeners()
{
    QFETCH(QString, signal);
    QFETCH(QString, listener);

    // QML's handler name is "on" plus the signal with a capital first letter: beginContact becomes
    // onBeginContact.
    const QString handlerName = QStringLiteral("on") + signal.at(0).toUpper() + signal.mid(1);
    QString attach;
    if (listener == QLatin1String("handler"))
        attach = QStringLiteral("%1: function(other) { heard.push(other.objectName) }").arg(handlerName);
    else if (listener == QLatin1String("Connections"))
        attach = QStringLiteral("Connections { function %1(other) { boxFixture.heard.push(other.objectName) } }").arg(handlerName);
    else
        attach = QStringLiteral("Component.onCompleted: %1.connect(function(other) { heard.push(other.objectName) })").arg(signal);

    QByteArray document = kBoxOverGround;
    // The listener goes inside the box fixture. Its handlers push to the fixture's own list, and a
    // Connections element without a target listens to its parent, which is the same fixture.
    document.replace("density: 1", "density: 1; id: boxFixture; property var heard: []\n" + attach.toUtf8());
    PhysicsScene scene(physicsDocument(document));
    QVERIFY(scene.root());
    auto *fixture = scene.find<Box2DFixture>("boxFixture");
    scene.step(30);
    // A resting box sends no end, so it is lifted away once the contact exists, and the steps
    // after that end it.
    if (signal == QLatin1String("endContact")) {
        scene.find<Box2DBody>("box")->setY(100);
        scene.step(2);
    }
    const QStringList heard = fixture->property("heard").toStringList();
    QVERIFY(!heard.isEmpty());
    QCOMPARE(heard.first(), QStringLiteral("groundFixture"));
    // Begin and end come once per contact. The other signals repeat while the box rests, so for
    // them the first entry is enough.
    if (signal == QLatin1String("beginContact") || signal == QLatin1String("endContact"))
        QCOMPARE(heard.size(), 1);
}

// A receiver attached by a handler hears what is still to come: the rest of
// the step's signals, and pre-solve from the next step on, even where nothing
// listened to them before.
void tst_PhysicsContacts::listenersAttachedDuringDelivery()
{
    // Only the ground has a contact listener at the start; the box gets its listeners in the
    // middle of the delivery.
    PhysicsScene scene(physicsDocument(kBoxOverGround));
    auto *ground = scene.find<Box2DFixture>("groundFixture");
    auto *box = scene.find<Box2DFixture>("boxFixture");
    ContactLog log;
    QObject::connect(scene.world(), &Box2DWorld::stepped, &log, [&log] { log.entries.append(QStringLiteral("stepped")); });
    bool attached = false;
    QObject::connect(ground, &Box2DFixture::beginContact, &log, [&] {
        // Replacing the list drops the "stepped" entries of earlier steps, so the log starts at
        // the moment of attaching.
        log.entries = QStringList{QStringLiteral("attached")};
        log.watch(box);
        attached = true;
    });
    for (int i = 0; i < 60 && !attached; ++i)
        scene.step(1);
    QVERIFY(attached);
    // (The box hears its own begin too when the ground is told first.)
    log.entries.removeOne(QStringLiteral("boxFixture:begin:groundFixture"));
    // The ground is not watched, so the entries are the box's own. Pre-solve is missing because it
    // had already been sent, inside the step, before the handler ran.
    QCOMPARE(log.entries, (QStringList{QStringLiteral("attached"), QStringLiteral("boxFixture:postSolve:groundFixture"),
                                       QStringLiteral("boxFixture:contactChanged:groundFixture"), QStringLiteral("stepped")}));
    log.entries.clear();
    scene.step(1);
    // Pre-solve comes first in the following step, which shows that the new listener is noticed
    // for signals sent from inside Box2D's step too.
    QCOMPARE(log.entries.first(), QStringLiteral("boxFixture:preSolve:groundFixture"));
}

// Twelve rows, three ways to attach by four changes. In three of the changes the fixtures touch
// beforehand and the contact ends; the dropped box starts apart from the ground and makes contact
// later.
void tst_PhysicsContacts::receiversAttachedAfterQuietSteps_data()
{
    QTest::addColumn<QString>("attach");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");

    struct Change
    {
        const char *name;
        const char *expected;
    };
    const Change changes[] = {
        {"box lifted away", "end"}, {"ground switched off", "end"}, {"box switched off", "end"}, {"box dropped", "begin"}};
    for (const char *attach : {"native", "connect()", "Connections"}) {
        for (const Change &change : changes)
            QTest::addRow("%s, %s", change.name, attach) << attach << change.name << change.expected;
    }
}

// Steps in which nobody listens to contacts must still leave every contact's
// end (or start) to receivers attached afterwards, whether Box2D ends it
// inside the next step or at once, between steps.
void tst_PhysicsContacts::receiversAttachedAfterQuietSteps()
{
    QFETCH(QString, attach);
    QFETCH(QString, change);
    QFETCH(QString, expected);

    // The fixture gets a list, and a function that attaches to both signals when it is called.
    // Until then nothing in the document listens.
    QByteArray document = kBoxOverGround;
    document.replace("density: 1", R"(density: 1; id: boxFixture; property var heard: []
        function note(signal, other) { heard.push(signal + ":" + other.objectName) }
        function listen() {
            beginContact.connect(function(other) { note("begin", other) })
            endContact.connect(function(other) { note("end", other) })
        })");
    // With a null target this element hears nothing; the test points it at the fixture later.
    document += R"(
    Connections {
        objectName: "late"; target: null
        function onBeginContact(other) { boxFixture.note("begin", other) }
        function onEndContact(other) { boxFixture.note("end", other) }
    })";
    PhysicsScene scene(physicsDocument(document));
    QVERIFY(scene.root());
    auto *box = scene.find<Box2DBody>("box");
    auto *ground = scene.find<Box2DBody>("ground");
    auto *fixture = scene.find<Box2DFixture>("boxFixture");
    QStringList heard;
    // Raised to y 200, the box has 168 pixels to fall, which keeps its landing out of the 30 quiet
    // steps. A begin during those would be lost to the receivers.
    if (change == QLatin1String("box dropped"))
        box->setY(200);
    // The quiet steps must really have been made, or the receivers would not be attached late.
    QCOMPARE(scene.step(30), 30);

    if (attach == QLatin1String("native")) {
        QObject::connect(fixture, &Box2DFixture::beginContact, scene.root(),
                         [&heard](Box2DFixture *other) { heard.append(QStringLiteral("begin:") + other->objectName()); });
        QObject::connect(fixture, &Box2DFixture::endContact, scene.root(),
                         [&heard](Box2DFixture *other) { heard.append(QStringLiteral("end:") + other->objectName()); });
    } else if (attach == QLatin1String("connect()")) {
        QVERIFY(QMetaObject::invokeMethod(fixture, "listen"));
    } else {
        // Changing the target is what makes the existing element connect, so no new QML object is
        // needed at this point.
        QVERIFY(scene.find<QObject>("late")->setProperty("target", QVariant::fromValue<QObject *>(fixture)));
    }
    // Lifting the box leaves the contact in place until the next step finds the fixtures apart.
    // Switching a body off makes Box2D destroy its contacts at once, between steps, and the end
    // must still be delivered.
    if (change == QLatin1String("box lifted away"))
        box->setY(100);
    else if (change == QLatin1String("ground switched off"))
        ground->setActive(false);
    else if (change == QLatin1String("box switched off"))
        box->setActive(false);
    // The dropped box needs time to reach the ground; in the other rows the end is due within two
    // steps.
    scene.step(change == QLatin1String("box dropped") ? 60 : 2);

    // Native receivers write to the local list and document receivers to the fixture's list. A row
    // uses one kind, so joining the two gives what was heard in either case.
    heard += fixture->property("heard").toStringList();
    // Comparing the whole list demands a single entry, so a signal delivered twice or an
    // unexpected one fails too.
    QCOMPARE(heard, QStringList{expected + QStringLiteral(":groundFixture")});
}

// The class above is declared in a source file, so moc's output for it is included after it.
QTEST_MAIN(tst_PhysicsContacts)

#include "tst_physicscontacts.moc"
