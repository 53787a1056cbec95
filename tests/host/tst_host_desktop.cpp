/*
 * Drives a real DesktopHost window with simulated mouse, touch, key and window events and checks
 * what reaches the engine. init() resets the Director and prepares an application whose launch
 * runs an empty scene; a test may replace that launch function, but must do so before startHost().
 * startHost() shows a 200x100 window, waits until it is exposed and then attaches the recorders to
 * the Director's dispatchers. Most expected touch positions therefore follow from y = 100 minus
 * the window's y. cleanup() destroys the host before the application it refers to.
 */
#include "tst_host_support.h"

#include "host/DesktopHost.h"

#include "engine/ColorLayer.h"
#include "engine/Director.h"
#include "engine/KeypadDelegate.h"
#include "engine/Scene.h"
#include "engine/TouchDelegate.h"

#include <QPointingDevice>
#include <QtTest>

using namespace engine;

namespace {

// One touch of one event, copied out when it arrives, since the Touch object itself may move on
// later.
struct TouchRecord
{
    QString phase;
    int id;
    QPointF location;
};

// Claims every touch and notes what it receives.
class TouchRecorder : public TouchDelegate
{
public:
    // The comma operator runs note(), which returns nothing, and then yields true, the answer that
    // claims the touches.
    bool touchesBegan(const TouchSet &touches) override { return note(QStringLiteral("began"), touches), true; }
    void touchesMoved(const TouchSet &touches) override { note(QStringLiteral("moved"), touches); }
    void touchesEnded(const TouchSet &touches) override { note(QStringLiteral("ended"), touches); }
    void touchesCancelled(const TouchSet &touches) override { note(QStringLiteral("cancelled"), touches); }

    std::vector<TouchRecord> records;

private:
    void note(const QString &phase, const TouchSet &touches)
    {
        // An event with several touches adds one record for each, in the set's order, so the
        // records can be compared as a flat list.
        for (const TouchPtr &touch : touches)
            records.push_back({phase, touch->id(), touch->location()});
    }
};

// Notes only the keys the engine treats as back and menu. Other keys arrive through the key
// listener set in startHost().
class KeyRecorder : public KeypadDelegate
{
public:
    void keyBackClicked() override { keys.append(QStringLiteral("back")); }
    void keyMenuClicked() override { keys.append(QStringLiteral("menu")); }
    QStringList keys;
};

} // namespace

class DesktopHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void launchesOnceWhenExposed();
    void mouseIsTouchZeroWithYUp();
    void touchPointsKeepTheirIds();
    void keys_data();
    void keys();
    void hidingAndShowingChangeLifecycleOnce();
    void resizeReshapesDirector();
    void frameLoopObeysDirector();
    void frameIsNotReentered();
    void grabFrameShowsScene();

private:
    void startHost();

    // Declared before m_host because the host is built on a reference to it: members are destroyed
    // in reverse order, so the host goes first here too.
    std::unique_ptr<hosttest::RecordingApplication> m_app;
    std::unique_ptr<DesktopHost> m_host;
    TouchRecorder m_touches;
    KeyRecorder m_keypad;
    QList<KeyEvent> m_keyEvents;
};

void DesktopHostTest::init()
{
    // The Director is shared by the whole process. A fresh one drops the previous test's scene and
    // the pointers to this object's recorders.
    Director::resetInstance();
    m_touches.records.clear();
    m_keypad.keys.clear();
    m_keyEvents.clear();
    m_app = std::make_unique<hosttest::RecordingApplication>();
    // The default launch, enough for tests that do not care what is drawn. A test with its own
    // scene assigns another function before startHost().
    m_app->onLaunch = [] {
        Director::instance().runWithScene(Scene::create());
        return true;
    };
}

void DesktopHostTest::cleanup()
{
    // The order matters: the host holds a reference to the application and must be gone before it.
    m_host.reset();
    m_app.reset();
}

void DesktopHostTest::startHost()
{
    m_host = std::make_unique<DesktopHost>(*m_app, QSize(200, 100));
    m_host->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // The recorders are attached only after the window is exposed, so nothing that happens during
    // start-up gets into the records.
    Director::instance().touchDispatcher().addDelegate(&m_touches, 0);
    Director::instance().keypadDispatcher().addDelegate(&m_keypad);
    Director::instance().keypadDispatcher().setKeyListener([this](const KeyEvent &e) { m_keyEvents.append(e); });
}

void DesktopHostTest::launchesOnceWhenExposed()
{
    QSizeF windowAtLaunch;
    m_app->onLaunch = [&] {
        // Read inside the launch to show that the Director already knows the window size when the
        // application starts building its scene.
        windowAtLaunch = Director::instance().windowSize();
        return true;
    };
    startHost();
    QCOMPARE(m_app->launches, 1);
    QVERIFY(m_app->contextAtLaunch != nullptr);
    QCOMPARE(windowAtLaunch, QSizeF(200, 100));
    QVERIFY(m_host->isFrameLoopRunning());
    // The count is taken first because the running loop may already have drawn frames. Only the
    // difference made by one tick is certain.
    const int drawn = m_host->framesDrawn();
    m_host->frameTick();
    QCOMPARE(m_host->framesDrawn(), drawn + 1);
    QCOMPARE(m_app->launches, 1);
}

void DesktopHostTest::mouseIsTouchZeroWithYUp()
{
    startHost();
    // Releases where the pointer already is: Qt reports a move first when the release position differs.
    QTest::mousePress(m_host.get(), Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(m_host.get(), QPoint(30, 40));
    QTest::mouseRelease(m_host.get(), Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseMove(m_host.get(), QPoint(50, 50)); // no button held: not a touch
    // The right button makes a touch with id 0 as well. At the window's last pixel, y 99 becomes
    // 100 - 99 = 1.
    QTest::mousePress(m_host.get(), Qt::RightButton, {}, QPoint(199, 99));
    QTest::mouseRelease(m_host.get(), Qt::RightButton, {}, QPoint(199, 99));

    const std::vector<TouchRecord> expected{
        {QStringLiteral("began"), 0, {10, 80}},
        {QStringLiteral("moved"), 0, {30, 60}},
        {QStringLiteral("ended"), 0, {30, 60}},
        {QStringLiteral("began"), 0, {199, 1}},
        {QStringLiteral("ended"), 0, {199, 1}},
    };
    // The sizes are compared first, and a mismatch ends the test, so the loop cannot index past
    // the recorded touches.
    QCOMPARE(m_touches.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(m_touches.records[i].phase, expected[i].phase);
        QCOMPARE(m_touches.records[i].id, expected[i].id);
        QCOMPARE(m_touches.records[i].location, expected[i].location);
    }
}

void DesktopHostTest::touchPointsKeepTheirIds()
{
    startHost();
    QPointingDevice *screen = QTest::createTouchDevice();
    // Each touchEvent() is a temporary that sends its points when it is destroyed at the end of
    // the statement, so this line delivers both presses in one event.
    QTest::touchEvent(m_host.get(), screen).press(3, QPoint(10, 10)).press(7, QPoint(100, 50));
    // A stationary point belongs to the Qt event but must not produce a "moved" record. That is
    // why finger 7 is absent from the expected list until its release.
    QTest::touchEvent(m_host.get(), screen).move(3, QPoint(20, 30)).stationary(7);
    QTest::touchEvent(m_host.get(), screen).release(3, QPoint(20, 30)).stationary(7);
    // The release is at another place than the press. It is reported as "ended" at the new
    // position, (110, 100 - 60), with no "moved" before it.
    QTest::touchEvent(m_host.get(), screen).release(7, QPoint(110, 60));

    QStringList seen;
    for (const TouchRecord &r : m_touches.records)
        seen.append(QStringLiteral("%1 %2 %3,%4").arg(r.phase).arg(r.id).arg(r.location.x()).arg(r.location.y()));
    // Only the touch events: the mouse events Qt may make from them are not a second finger.
    QCOMPARE(seen, QStringList({QStringLiteral("began 3 10,90"), QStringLiteral("began 7 100,50"),
                                QStringLiteral("moved 3 20,70"), QStringLiteral("ended 3 20,70"),
                                QStringLiteral("ended 7 110,40")}));
}

void DesktopHostTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("keypad");
    QTest::addColumn<QList<bool>>("listenerPresses"); // pressed flags the generic listener got

    // Back and menu keys go to the keypad delegate and never reach the listener, hence the empty
    // lists. Any ordinary key does the opposite: no keypad call, but a press and a release for the
    // listener.
    QTest::newRow("escape is back") << int(Qt::Key_Escape) << QStringList{QStringLiteral("back")} << QList<bool>{};
    QTest::newRow("menu") << int(Qt::Key_Menu) << QStringList{QStringLiteral("menu")} << QList<bool>{};
    QTest::newRow("F2 is menu") << int(Qt::Key_F2) << QStringList{QStringLiteral("menu")} << QList<bool>{};
    QTest::newRow("other key") << int(Qt::Key_A) << QStringList{} << QList<bool>{true, false};
}

void DesktopHostTest::keys()
{
    QFETCH(int, key);
    QFETCH(QStringList, keypad);
    QFETCH(QList<bool>, listenerPresses);
    startHost();
    // keyClick() sends both a press and a release, yet a keypad key must be recorded once.
    QTest::keyClick(m_host.get(), Qt::Key(key));

    QCOMPARE(m_keypad.keys, keypad);
    QList<bool> presses;
    for (const KeyEvent &e : std::as_const(m_keyEvents)) {
        QCOMPARE(e.key, key);
        presses.append(e.pressed);
    }
    QCOMPARE(presses, listenerPresses);
}

void DesktopHostTest::hidingAndShowingChangeLifecycleOnce()
{
    startHost();
    m_host->hide();
    // Hiding a window that is already hidden must not report "background" a second time.
    m_host->hide();
    QCOMPARE(m_app->calls, QStringList{QStringLiteral("background")});
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QCOMPARE(m_app->calls, QStringList({QStringLiteral("background"), QStringLiteral("foreground")}));
    // Showing the window exposes it again, which must resume the application and not launch it
    // anew.
    QCOMPARE(m_app->launches, 1);
}

void DesktopHostTest::resizeReshapesDirector()
{
    startHost();
    m_host->resize(300, 160);
    // The new size arrives with a window event, so the check is repeated while events are
    // processed until it holds or times out.
    QTRY_COMPARE(Director::instance().windowSize(), QSizeF(300, 160));
}

void DesktopHostTest::frameLoopObeysDirector()
{
    startHost();
    const int drawn = m_host->framesDrawn();
    // A stopped Director makes the tick do nothing at all: the count stays the same, and after
    // startAnimation() exactly one more frame is drawn.
    Director::instance().stopAnimation();
    m_host->frameTick();
    QCOMPARE(m_host->framesDrawn(), drawn);
    Director::instance().startAnimation();
    m_host->frameTick();
    QCOMPARE(m_host->framesDrawn(), drawn + 1);

    // The spy has to be connected before the tick, because ended is emitted from the first tick
    // that finds the Director ended.
    QSignalSpy ended(m_host.get(), &DesktopHost::ended);
    Director::instance().end();
    m_host->frameTick();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_host->isFrameLoopRunning());
}

void DesktopHostTest::frameIsNotReentered()
{
    startHost();
    // A frame's update pumps the event queue, where the frame timer or an expose may start another frame.
    int updates = 0;
    // The callback asks for a frame from within a frame. The inner call must return without
    // updating or drawing, otherwise this function would call itself without end.
    Director::instance().scheduler().scheduleUpdate(this, 0, [&](float) {
        ++updates;
        m_host->frameTick();
    });
    const int drawn = m_host->framesDrawn();
    m_host->frameTick();
    QCOMPARE(updates, 1);
    QCOMPARE(m_host->framesDrawn(), drawn + 1);
    // The callback refers to the local counter, so it must be removed before this function
    // returns.
    Director::instance().scheduler().unscheduleUpdate(this);
}

void DesktopHostTest::grabFrameShowsScene()
{
    m_app->onLaunch = [] {
        ScenePtr scene = Scene::create();
        // The layer is smaller than the window, 50x40 in 200x100, so the samples can fall inside
        // it, to its right and above it.
        scene->addChild(ColorLayer::create({0, 255, 0, 255}, QSizeF(50, 40)));
        Director::instance().runWithScene(scene);
        return true;
    };
    startHost();
    const QImage image = m_host->grabFrame();
    // The picture is in device pixels, while the window size is in points.
    QCOMPARE(image.size(), m_host->size() * m_host->devicePixelRatio());
    const qreal dpr = m_host->devicePixelRatio();
    // Turns a point with y up into an image pixel with y down. At a ratio of 2 the image is
    // 400x200, and (5, 45) reads column 10, row 200 - 1 - 90 = 109.
    auto at = [&](int x, int yUp) { return image.pixelColor(int(x * dpr), image.height() - 1 - int(yUp * dpr)); };
    QCOMPARE(at(5, 5), QColor(Qt::green)); // the layer sits in the bottom-left corner
    QCOMPARE(at(60, 5), QColor(Qt::black));
    QCOMPARE(at(5, 45), QColor(Qt::black));
}

QTEST_MAIN(DesktopHostTest)
#include "tst_host_desktop.moc"
