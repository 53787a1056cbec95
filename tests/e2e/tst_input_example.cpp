/*
 * Plays the input example without a window, starting it afresh for each test. init() builds a
 * launcher and a headless host on a reset Director and steps three frames; cleanup() takes both
 * down. Tests send touches and keys to the Director's dispatchers, step a number of frames and
 * read the outcome from QML items found by object name. The helpers accept points in view
 * coordinates, with y downwards, and turn them into the engine's, with y upwards.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "engine/TouchSet.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QLineF>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

const QString gameDirectory = QStringLiteral(KELVO_INPUT_EXAMPLE_DIR);
constexpr int windowWidth = 480, windowHeight = 320; // the game's logical size: no scaling

} // namespace

// The input example played headless: fingers and keys go in where the device's would, frames of a fixed dt.
class TestInputExample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void keysSteerTheHero();
    void joystickSteersTheHero();
    void pinchZoomsTheMap();
    void askedNameIsGreeted();
    void patrolWalksItsRound();
    void seekerDrivesToTheTouchedPoint();

private:
    // Finds an item by its objectName below the document's root. The result is null if there is
    // none, and the tests use it unchecked.
    QQuickItem *item(const char *name) const { return m_document->findChild<QQuickItem *>(QLatin1String(name)); }
    engine::TouchPtr press(int id, QPointF viewPoint);
    void move(std::initializer_list<std::pair<engine::TouchPtr, QPointF>> moves);
    void release(std::initializer_list<engine::TouchPtr> touches);
    void key(int key, bool pressed);

    QString m_startDirectory;
    std::unique_ptr<KelvoLauncher> m_launcher;
    // Built on a reference to the launcher, so it has to go first. The order of these members and
    // that of cleanup() both see to it.
    std::unique_ptr<HeadlessHost> m_host;
    // Not owned here; init() fetches it anew for each test.
    QQuickItem *m_document = nullptr;
};

void TestInputExample::initTestCase()
{
    m_startDirectory = QDir::currentPath();
    // Lets relative paths resolve in the game's directory. The setting is process-wide, so
    // cleanupTestCase() puts the old one back.
    QDir::setCurrent(gameDirectory);
}

void TestInputExample::cleanupTestCase()
{
    QDir::setCurrent(m_startDirectory);
}

void TestInputExample::init()
{
    // Comes before the launcher and host are made, so that they start on the new instance and not
    // on the previous test's.
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>(QDir(gameDirectory).filePath(QStringLiteral("qml/main.qml")));
    m_host = std::make_unique<HeadlessHost>(*m_launcher, QSize(windowWidth, windowHeight));
    QVERIFY(m_host->start());
    m_document = m_launcher->application()->declarativeView()->rootObject();
    QVERIFY(m_document);
    m_host->step(3);
}

void TestInputExample::cleanup()
{
    m_host.reset();
    m_launcher.reset();
}

engine::TouchPtr TestInputExample::press(int id, QPointF viewPoint)
{
    // A view point at y 175 becomes 320 - 175 = 145 for the engine. The returned touch stands for
    // the finger: later moves and the release must pass this same object.
    auto touch = std::make_shared<engine::Touch>(id, QPointF(viewPoint.x(), windowHeight - viewPoint.y()), windowHeight);
    engine::Director::instance().touchDispatcher().touchesBegan(engine::TouchSet{touch});
    return touch;
}

// Puts all the given fingers into one set and reports them in a single call, so a pinch sees both
// move together.
void TestInputExample::move(std::initializer_list<std::pair<engine::TouchPtr, QPointF>> moves)
{
    engine::TouchSet moved;
    for (const auto &[touch, viewPoint] : moves) {
        touch->moveTo(QPointF(viewPoint.x(), windowHeight - viewPoint.y()));
        moved.add(touch);
    }
    engine::Director::instance().touchDispatcher().touchesMoved(moved);
}

void TestInputExample::release(std::initializer_list<engine::TouchPtr> touches)
{
    engine::TouchSet ended;
    for (const engine::TouchPtr &touch : touches)
        ended.add(touch);
    engine::Director::instance().touchDispatcher().touchesEnded(ended);
}

void TestInputExample::key(int code, bool pressed)
{
    engine::Director::instance().keypadDispatcher().dispatchKeyEvent({code, QString(), Qt::NoModifier, pressed, false});
}

void TestInputExample::keysSteerTheHero()
{
    QQuickItem *hero = item("hero");
    const QPointF start = hero->position();
    key(Qt::Key_Right, true);
    // Sixty frames are one second of game time. The hero must cover more than 60 pixels to the
    // right without drifting vertically.
    m_host->step(60);
    key(Qt::Key_Right, false);
    QVERIFY2(hero->x() > start.x() + 60, qPrintable(QString::number(hero->x())));
    QCOMPARE(hero->y(), start.y());
    // Read right after the release, before another frame runs. The later comparison is exact, so
    // the right key must have no effect after being let go.
    const qreal x = hero->x();
    key(Qt::Key_W, true);
    m_host->step(30);
    key(Qt::Key_W, false);
    m_host->step(10);
    QCOMPARE(hero->x(), x);
    QVERIFY(hero->y() < start.y() - 30);
}

void TestInputExample::joystickSteersTheHero()
{
    QQuickItem *hero = item("hero");
    QQuickItem *joystick = item("joystick");
    const QPointF center = joystick->mapToScene(QPointF(joystick->width() / 2, joystick->height() / 2));
    const QPointF start = hero->position();
    const engine::TouchPtr finger = press(1, center);
    move({{finger, center + QPointF(-20, 0)}});
    move({{finger, center + QPointF(-60, 0)}}); // beyond the ring: full stick to the left
    m_host->step(30);
    QCOMPARE(joystick->property("controllerXPosition").toReal(), -1.0);
    QVERIFY2(hero->x() < start.x() - 30, qPrintable(QString::number(hero->x())));
    QCOMPARE(hero->y(), start.y());
    release({finger});
    // Letting go must stop the hero at once: ten further frames may not change x.
    const qreal x = hero->x();
    m_host->step(10);
    QCOMPARE(hero->x(), x);
}

void TestInputExample::pinchZoomsTheMap()
{
    QQuickItem *map = item("map");
    const engine::TouchPtr first = press(1, QPointF(250, 160));
    const engine::TouchPtr second = press(2, QPointF(330, 160));
    move({{first, QPointF(250, 175)}, {second, QPointF(330, 175)}}); // past the drag threshold together
    // The fingers start 80 apart and each moves 4 outwards per step. After ten steps they are at
    // 210 and 370, so 160 apart, which doubles the scale.
    for (int step = 1; step <= 10; ++step)
        move({{first, QPointF(250 - 4 * step, 175)}, {second, QPointF(330 + 4 * step, 175)}});
    release({first, second});
    m_host->step(2);
    QVERIFY2(qAbs(map->scale() - 2.0) < 0.01, qPrintable(QString::number(map->scale())));
}

void TestInputExample::askedNameIsGreeted()
{
    QQuickItem *field = item("nameField");
    const QPointF fieldPoint = field->mapToScene(QPointF(10, field->height() / 2));
    const engine::TouchPtr tap = press(1, fieldPoint);
    release({tap});
    m_host->step(1);
    engine::InputMethod &inputMethod = engine::Director::instance().inputMethod();
    // The tap must have given the field the input focus within one frame; otherwise the text
    // inserted next would have no receiver.
    QVERIFY(inputMethod.isAttached());
    inputMethod.insertText(QStringLiteral("Ada"));
    inputMethod.finishInput();
    m_host->step(1);
    QCOMPARE(item("greeting")->property("text").toString(), QStringLiteral("Hello, Ada!"));
}

void TestInputExample::patrolWalksItsRound()
{
    QQuickItem *patrol = item("patrol");
    m_host->step(120 + 10); // 160 pixels at 80 a second, and the frames an animation takes to start
    // The first side must end exactly at x 260, and y above 100 shows that the walk down the
    // second side has begun.
    QVERIFY2(std::abs(patrol->x() - 260) < 1e-6 && patrol->y() > 100,
             qPrintable(QStringLiteral("%1, %2").arg(patrol->x()).arg(patrol->y())));
    // 300 ms are 18 frames, so after 20 the rotation has to stand at exactly 90.
    m_host->step(20); // the turn takes 300 ms
    QCOMPARE(patrol->rotation(), 90.0); // turned down the second side
}

void TestInputExample::seekerDrivesToTheTouchedPoint()
{
    QQuickItem *seeker = item("seeker");
    QQuickItem *map = item("map");
    const QPointF goal(200, 300); // on the map
    // The tap needs a view point, so the goal is converted from the map's coordinates. The
    // seeker's position is later compared with the unconverted goal.
    const engine::TouchPtr tap = press(1, map->mapToScene(goal));
    release({tap});
    QObject *steering = m_document->findChild<QObject *>(QStringLiteral("steering"));
    // In place before the first frame after the tap, so an arrival during the stepping is counted.
    QSignalSpy reached(steering, SIGNAL(targetReached()));
    m_host->step(60 * 8);
    // Eight seconds leave time to arrive and rest. The signal has to come once, not again while
    // the seeker stays at its goal.
    QCOMPARE(reached.size(), 1);
    QVERIFY2(QLineF(seeker->position(), goal).length() < 12,
             qPrintable(QStringLiteral("%1, %2").arg(seeker->x()).arg(seeker->y())));
}

QTEST_MAIN(TestInputExample)
#include "tst_input_example.moc"
