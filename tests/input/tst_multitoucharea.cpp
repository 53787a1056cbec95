/*
 * Plays touch and mouse input into a MultiTouchArea and checks where its target ends up and which
 * signals came, often in exact order. load() builds the scene from sceneWith(), whose QML handlers
 * append names to the root's log property; the tests read, filter or clear that log between steps.
 * Drags share one pattern: a press, a move past the platform's drag distance that starts the
 * gesture, then moves that the target follows from that point. Expected positions are therefore
 * counted from the starting move, not from the press.
 */
#include "app/KelvoTypeRegistry.h"
#include "input/MultiTouch.h"
#include "input/MultiTouchArea.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlContext>
#include <QRegularExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QTest>
#include <QtMath>
#include <qpa/qwindowsysteminterface.h>
#include <memory>

namespace {

// A 400x400 view with a 50x50 target at (100, 100) and an area over all of it that writes every signal
// it emits into `log`. `settings` go into the area.
QByteArray sceneWith(const QByteArray &settings)
{
    // The pinchUpdated handler stores the latest values instead of adding to the log, as updates
    // can come with each move. refusePinch and keepEvent are switches that tests set from C++
    // after loading. The settings go on a line of their own at the end of the area, so they may
    // hold several bindings parted by semicolons.
    return "import QtQuick 2.15\nimport Kelvo 1.0\n"
           "Item { width: 400; height: 400\n"
           "  property var log: []\n"
           "  property var kept: null\n"
           "  property real lastScale: 1\n"
           "  property real lastAngle: 0\n"
           "  property bool refusePinch: false\n"
           "  property bool keepEvent: false\n"
           "  Item { id: target; objectName: 'target'; x: 100; y: 100; width: 50; height: 50 }\n"
           "  MultiTouchArea { id: area; objectName: 'area'; anchors.fill: parent; multiTouch.target: target\n"
           "    onPressed: (event) => { log.push('pressed'); if (keepEvent) kept = event }\n"
           "    onReleased: (event) => { log.push('released'); if (keepEvent) log.push(kept === null ? 'gone' : 'kept') }\n"
           "    onClicked: (event) => log.push('clicked')\n"
           "    onPinchStarted: (event) => { log.push('pinchStarted'); if (refusePinch) event.accepted = false }\n"
           "    onPinchUpdated: (event) => { lastScale = event.scale; lastAngle = event.angle }\n"
           "    onPinchFinished: (event) => log.push('pinchFinished')\n"
           "    onScaleChanged: (event) => log.push('scaleChanged')\n"
           "    onRotationChanged: (event) => log.push('rotationChanged')\n"
           "    onPositionChanged: (event) => log.push('positionChanged')\n"
           "    onSwipe: (angle) => log.push('swipe ' + Math.round(angle))\n"
           "    onSwipeUp: log.push('swipeUp')\n"
           "    onSwipeDown: log.push('swipeDown')\n"
           "    onSwipeLeft: log.push('swipeLeft')\n"
           "    onSwipeRight: log.push('swipeRight')\n"
           + settings + "\n  }\n}\n";
}

// A finger's way as angle and distance about a centre, so a pinch and a turn are both straight lines in
// those terms.
QPointF alongArc(const QPointF &center, const QPointF &from, const QPointF &to, qreal t)
{
    // At t 0 the result is `from` and at t 1 it is `to`, with radius and angle blended separately.
    // A straight line between the ends of a quarter turn would bring a finger from radius 50 to
    // about 35 half way, and so mix a pinch into the turn.
    const QPointF a = from - center, b = to - center;
    const qreal radius = std::hypot(a.x(), a.y()) * (1 - t) + std::hypot(b.x(), b.y()) * t;
    qreal angleA = std::atan2(a.y(), a.x()), angleB = std::atan2(b.y(), b.x());
    // Both corrections make the finger take the short way round. From (-50, 0) to (0, -50) about
    // the centre the angles are 180 and -90 degrees; adding 360 to the second gives a sweep from
    // 180 to 270 instead of one back through 0.
    if (angleB - angleA > M_PI)
        angleB -= 2 * M_PI;
    if (angleA - angleB > M_PI)
        angleB += 2 * M_PI;
    const qreal angle = angleA * (1 - t) + angleB * t;
    return center + QPointF(std::cos(angle), std::sin(angle)) * radius;
}

} // namespace

class TestMultiTouchArea : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void twoFingerGestures_data();
    void twoFingerGestures();
    void dragThreshold_data();
    void dragThreshold();
    void oneFingerDragFollowsTheFingerWithinLimits();
    void tapDoesNotMoveTheTargetByTheDragOffset();
    void dragOffsetHoldsTheTargetAwayFromTheFinger();
    void refusedPinchChangesNothing();
    void liftingOneOfTwoFingersKeepsTheCentre();
    void swipes_data();
    void swipes();
    void mouseDrivesTheAreaUntilARealTouchArrives();
    void cancelledGestureEndsWithoutClick();
    void unknownAndRepeatedEndsAreIgnored();
    void keptEventReadsAsNullAfterItsSignal();

private:
    bool load(const QByteArray &settings);
    QStringList log() const { return m_root->property("log").toStringList(); }
    void clearLog() { m_root->setProperty("log", QVariantList()); }
    // The sequence sends its points as one touch event when the temporary ends, at the semicolon,
    // so chained press, move and release calls arrive together.
    QTest::QTouchEventSequence touch() { return QTest::touchEvent(m_view.get(), m_device); }
    void twoFingerMove(const QPointF &from0, const QPointF &from1, const QPointF &to0, const QPointF &to1, int steps);

    QPointingDevice *m_device = nullptr;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_root = nullptr;
    // Like the root and the area, borrowed from the loaded scene: usable from load() to cleanup().
    QQuickItem *m_target = nullptr;
    MultiTouchArea *m_area = nullptr;
};

void TestMultiTouchArea::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    KelvoTypeRegistry::registerInputTypes();
    m_device = QTest::createTouchDevice();
}

void TestMultiTouchArea::init()
{
    // A fresh view per test also means a fresh area, with no fingers or log entries left from the
    // test before.
    m_view = std::make_unique<QQuickView>();
}

void TestMultiTouchArea::cleanup()
{
    m_view.reset();
    m_root = m_target = nullptr;
    m_area = nullptr;
}

bool TestMultiTouchArea::load(const QByteArray &settings)
{
    QQmlComponent component(m_view->engine());
    component.setData(sceneWith(settings), QUrl());
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return false;
    }
    m_view->setContent(QUrl(), &component, component.create());
    m_root = m_view->rootObject();
    m_target = m_root ? m_root->findChild<QQuickItem *>(QStringLiteral("target")) : nullptr;
    m_area = m_root ? m_root->findChild<MultiTouchArea *>(QStringLiteral("area")) : nullptr;
    // This covers a missing root too, since both pointers are null in that case.
    if (!m_target || !m_area)
        return false;
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get());
}

void TestMultiTouchArea::twoFingerMove(const QPointF &from0, const QPointF &from1, const QPointF &to0,
                                       const QPointF &to1, int steps)
{
    // Both fingers first slide past the drag threshold together: the gesture starts with the fingers' distance
    // and line as they were pressed.
    const QPointF slide(QGuiApplication::styleHints()->startDragDistance() + 1, 0);
    // The centre is moved by the slide as well, because the arcs below run between positions that
    // have already slid.
    const QPointF center = (from0 + from1) / 2 + slide;
    touch().press(0, from0.toPoint()).press(1, from1.toPoint());
    // Step 0 has t 0 and places the fingers just slid, with no pinch or turn yet. That move starts
    // the gesture, so `steps` of 20 sends 21 moves, and `steps` of 0 would divide by zero.
    for (int step = 0; step <= steps; ++step) {
        const qreal t = qreal(step) / steps;
        touch().move(0, alongArc(center, from0 + slide, to0 + slide, t).toPoint())
            .move(1, alongArc(center, from1 + slide, to1 + slide, t).toPoint());
    }
    touch().release(0, (to0 + slide).toPoint()).release(1, (to1 + slide).toPoint());
}

void TestMultiTouchArea::twoFingerGestures_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<qreal>("startRotation");
    QTest::addColumn<QPointF>("to0");
    QTest::addColumn<QPointF>("to1");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<QStringList>("signalsSeen");
    QTest::addColumn<QStringList>("signalsNotSeen");

    // The fingers start at (150, 200) and (250, 200), 100 apart on a level line.
    const QPointF apart0(100, 200), apart1(300, 200); // twice as far apart
    const QPointF turned0(200, 150), turned1(200, 250); // a quarter turn clockwise
    // The distance goes from 100 to 200, a factor of 2, which the maximum of 3 lets through.
    QTest::newRow("pinch to twice the distance")
        << QByteArray("multiTouch.maximumScale: 3") << 0.0 << apart0 << apart1 << 2.0 << 0.0
        << QStringList{"pinchStarted", "scaleChanged", "pinchFinished"} << QStringList{"clicked", "rotationChanged"};
    QTest::newRow("scale stops at the maximum")
        << QByteArray("multiTouch.maximumScale: 1.5") << 0.0 << apart0 << apart1 << 1.5 << 0.0
        << QStringList{"scaleChanged"} << QStringList{"clicked"};
    // The fingers end 30 apart, a factor of 0.3, which is held at 0.75.
    QTest::newRow("scale stops at the minimum")
        << QByteArray("multiTouch.minimumScale: 0.75") << 0.0 << QPointF(185, 200) << QPointF(215, 200) << 0.75 << 0.0
        << QStringList{"scaleChanged"} << QStringList{};
    // Without limits in the settings the scale stays at 1 and, being unchanged, is not reported,
    // though the pinch itself still runs to its end.
    QTest::newRow("default limits neither scale nor report a scale")
        << QByteArray() << 0.0 << apart0 << apart1 << 1.0 << 0.0 << QStringList{"pinchFinished"}
        << QStringList{"scaleChanged", "rotationChanged"};
    QTest::newRow("no rotation mode keeps the target upright")
        << QByteArray("multiTouch.rotationMode: MultiTouch.NoRotation") << 0.0 << turned0 << turned1 << 1.0 << 0.0
        << QStringList{} << QStringList{"rotationChanged"};
    // The turn is added to the rotation the target already had: 10 + 90 = 100.
    QTest::newRow("infinite rotation follows the fingers")
        << QByteArray("multiTouch.rotationMode: MultiTouch.Infinity") << 10.0 << turned0 << turned1 << 1.0 << 100.0
        << QStringList{"rotationChanged"} << QStringList{"scaleChanged"};
    QTest::newRow("rotation stops at the maximum")
        << QByteArray("multiTouch.rotationMode: MultiTouch.Default; multiTouch.minimumRotation: -30; "
                      "multiTouch.maximumRotation: 30")
        << 0.0 << turned0 << turned1 << 1.0 << 30.0 << QStringList{"rotationChanged"} << QStringList{};
    // The start of 45 is already over the maximum of 30. The target is neither pulled back to 30
    // nor turned further, so there is no change to report.
    QTest::newRow("a target turned beyond the limits stays")
        << QByteArray("multiTouch.rotationMode: MultiTouch.Default; multiTouch.minimumRotation: -30; "
                      "multiTouch.maximumRotation: 30")
        << 45.0 << turned0 << turned1 << 1.0 << 45.0 << QStringList{} << QStringList{"rotationChanged"};
}

void TestMultiTouchArea::twoFingerGestures()
{
    QFETCH(QByteArray, settings);
    QFETCH(qreal, startRotation);
    QFETCH(QPointF, to0);
    QFETCH(QPointF, to1);
    QFETCH(qreal, scale);
    QFETCH(qreal, rotation);
    QFETCH(QStringList, signalsSeen);
    QFETCH(QStringList, signalsNotSeen);
    QVERIFY(load(settings));
    // Set before the fingers go down, since the gesture adds its turn to the rotation it finds.
    m_target->setRotation(startRotation);

    // Of the 21 moves this sends, the first starts the gesture, which leaves at most 20 that can
    // change the scale: the bound checked below.
    twoFingerMove(QPointF(150, 200), QPointF(250, 200), to0, to1, 20);

    QCOMPARE(m_target->scale(), scale);
    // Finger positions are rounded to whole pixels, and half a pixel at radius 50 is about 0.6
    // degrees, hence the tolerance.
    QVERIFY2(qAbs(m_target->rotation() - rotation) < 1.5, qPrintable(QString::number(m_target->rotation())));
    const QStringList seen = log();
    for (const QString &name : signalsSeen)
        QVERIFY2(seen.contains(name), qPrintable(name + QLatin1String(" missing in ") + seen.join(QLatin1Char(' '))));
    for (const QString &name : signalsNotSeen)
        QVERIFY2(!seen.contains(name), qPrintable(name + QLatin1String(" in ") + seen.join(QLatin1Char(' '))));
    // A change is reported once per change, not once per update.
    QVERIFY(seen.count(QStringLiteral("scaleChanged")) <= 20);
    QVERIFY(!m_area->isGestureActive());
    QVERIFY(!m_area->multiTouch()->active());
}

void TestMultiTouchArea::dragThreshold_data()
{
    QTest::addColumn<int>("beyondThreshold");
    QTest::addColumn<QStringList>("signalsAfterPress");
    QTest::newRow("at the threshold: a tap") << 0 << QStringList{"released", "clicked"};
    QTest::newRow("one pixel beyond: a drag") << 1 << QStringList{"positionChanged", "positionChanged", "released"};
}

void TestMultiTouchArea::dragThreshold()
{
    QFETCH(int, beyondThreshold);
    QFETCH(QStringList, signalsAfterPress);
    QVERIFY(load(QByteArray()));
    // The drag distance is a platform setting, so the test builds on it instead of on a fixed
    // number of pixels.
    const int distance = QGuiApplication::styleHints()->startDragDistance() + beyondThreshold;

    touch().press(0, QPoint(200, 200));
    QCOMPARE(log(), QStringList{"pressed"});
    clearLog();
    touch().move(0, QPoint(200 + distance, 200));
    // A drag starts where the finger crossed the threshold: the target follows from there.
    touch().move(0, QPoint(200 + distance, 205));
    touch().release(0, QPoint(200 + distance, 205));

    // The pattern keeps entries that do not begin with "swipe". The finger's way may be long
    // enough for one, and swipes() covers those.
    QCOMPARE(log().filter(QRegularExpression(QStringLiteral("^(?!swipe)"))), signalsAfterPress);
    // The drag has its second move 5 down from where it began, so y is 100 + 5. The tap leaves y
    // alone, although the same move takes the finger farther from the press, in a straight line,
    // than the threshold.
    QCOMPARE(m_target->y(), beyondThreshold ? 105.0 : 100.0);
}

void TestMultiTouchArea::oneFingerDragFollowsTheFingerWithinLimits()
{
    QVERIFY(load("multiTouch.minimumX: 0; multiTouch.maximumX: 150"));
    touch().press(0, QPoint(200, 200));
    touch().move(0, QPoint(170, 190)); // starts the drag
    touch().move(0, QPoint(200, 200));
    // Counted from (170, 190), where the drag began: 30 right and 10 down from (100, 100).
    QCOMPARE(m_target->position(), QPointF(130, 110));
    clearLog();
    touch().move(0, QPoint(300, 220)); // x beyond the maximum: held at it, y still follows
    // The finger is 130 right of the drag's start, so x would be 230 and is held at 150; y is 100
    // + 30.
    QCOMPARE(m_target->position(), QPointF(150, 130));
    QCOMPARE(log(), QStringList{"positionChanged"}); // y is within its limits
    touch().move(0, QPoint(-200, 220));
    // The finger has left the window but still drives the target: 100 - 370 is far below 0 and is
    // held there.
    QCOMPARE(m_target->x(), 0.0);
    clearLog();
    touch().release(0, QPoint(-200, 220));
    // No pinch began, so none may end, and the single finger is reported as released once.
    QVERIFY(!log().contains(QStringLiteral("pinchFinished")));
    QCOMPARE(log().filter(QStringLiteral("released")).size(), 1);
}

void TestMultiTouchArea::tapDoesNotMoveTheTargetByTheDragOffset()
{
    QVERIFY(load("multiTouch.dragOffsetX: 20; multiTouch.dragOffsetY: -40"));
    touch().press(0, QPoint(120, 120));
    touch().release(0, QPoint(120, 120));
    QCOMPARE(log(), QStringList({"pressed", "released", "clicked"}));
    // The offset is taken up when a drag starts. Applied at the press, it would have put the
    // target at (120, 60).
    QCOMPARE(m_target->position(), QPointF(100, 100));
}

void TestMultiTouchArea::dragOffsetHoldsTheTargetAwayFromTheFinger()
{
    QVERIFY(load("multiTouch.dragOffsetY: -40"));
    touch().press(0, QPoint(120, 120));
    touch().move(0, QPoint(140, 120)); // starts the drag: the target takes up the offset
    // The starting move brings no movement of its own: x stays 100, and y takes the offset, 100 -
    // 40 = 60.
    QCOMPARE(m_target->position(), QPointF(100, 60));
    touch().move(0, QPoint(160, 120));
    QCOMPARE(m_target->position(), QPointF(120, 60));
    // A second finger restarts the gesture without adding the offset again.
    touch().move(0, QPoint(160, 120)).press(1, QPoint(200, 120));
    touch().move(0, QPoint(180, 120)).move(1, QPoint(220, 120)); // starts again
    touch().move(0, QPoint(190, 120)).move(1, QPoint(230, 120));
    // From the restart at 180 and 220 both fingers go 10 right, so x is 120 + 10. y stays at 60,
    // where a second offset would give 20.
    QCOMPARE(m_target->position(), QPointF(130, 60));
    // Changing the offset while the target is held moves it by the difference.
    m_area->multiTouch()->setDragOffsetY(-50);
    // The new offset differs from the old by -10, so y goes from 60 to 50; adding the whole -50
    // would give 10.
    QCOMPARE(m_target->position(), QPointF(130, 50));
    touch().release(0, QPoint(190, 120)).release(1, QPoint(230, 120));
    QCOMPARE(m_target->position(), QPointF(130, 50));
}

void TestMultiTouchArea::refusedPinchChangesNothing()
{
    QVERIFY(load("multiTouch.maximumScale: 3"));
    // Makes the pinchStarted handler set event.accepted to false, which is how QML turns a pinch
    // down.
    m_root->setProperty("refusePinch", true);
    twoFingerMove(QPointF(150, 200), QPointF(250, 200), QPointF(100, 200), QPointF(300, 200), 10);
    QCOMPARE(m_target->scale(), 1.0);
    QCOMPARE(m_target->position(), QPointF(100, 100));
    // The exact list matters: a refused pinch reports no pinchFinished, yet the fingers' end is
    // still reported, once for both. Two fingers landing in one event give no "pressed".
    QCOMPARE(log(), QStringList({"pinchStarted", "released"}));
}

void TestMultiTouchArea::liftingOneOfTwoFingersKeepsTheCentre()
{
    QVERIFY(load(QByteArray()));
    touch().press(0, QPoint(150, 200)).press(1, QPoint(250, 200));
    touch().move(0, QPoint(170, 200)).move(1, QPoint(270, 200)); // starts the drag
    touch().move(0, QPoint(160, 200)).move(1, QPoint(260, 200)); // both left by 10
    // The centre of the fingers goes from 220 to 210, so x is 100 - 10.
    QCOMPARE(m_target->position(), QPointF(90, 100));
    touch().release(0, QPoint(160, 200)).move(1, QPoint(260, 200));
    // Lifting a finger moves the centre of the touches from 210 to 260 at a stroke; that jump of
    // 50 must not reach the target.
    QCOMPARE(m_target->position(), QPointF(90, 100));
    touch().move(1, QPoint(260, 230)); // the finger left goes down by 30
    // All 30 pixels count: the remaining finger goes on with the running drag. Having to pass the
    // threshold again would use this move up as a starting move.
    QCOMPARE(m_target->position(), QPointF(90, 130));
    touch().release(1, QPoint(260, 230));
    QVERIFY(!m_area->isGestureActive());
}

void TestMultiTouchArea::swipes_data()
{
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<QStringList>("swipeSignals");
    // From (200, 200).
    QTest::newRow("left") << QPoint(150, 200) << QStringList{"swipeLeft", "swipe 180"};
    // Angles grow clockwise from the right because y points down the screen, so down is 90 and up
    // is 270.
    QTest::newRow("right") << QPoint(250, 200) << QStringList{"swipeRight", "swipe 0"};
    QTest::newRow("up") << QPoint(200, 150) << QStringList{"swipeUp", "swipe 270"};
    QTest::newRow("down") << QPoint(200, 250) << QStringList{"swipeDown", "swipe 90"};
    // The offset (-10, 50) has an angle of about 101.3 degrees, which the handler logs rounded; of
    // the four directions, down is still the nearest.
    QTest::newRow("down and a little left") << QPoint(190, 250) << QStringList{"swipeDown", "swipe 101"};
    QTest::newRow("shorter than the swipe distance") << QPoint(195, 200) << QStringList{};
}

void TestMultiTouchArea::swipes()
{
    QFETCH(QPoint, end);
    QFETCH(QStringList, swipeSignals);
    QVERIFY(load(QByteArray()));
    touch().press(0, QPoint(200, 200));
    // The half-way move gets the drag under way in the long rows before the finger reaches its
    // end.
    touch().move(0, (QPoint(200, 200) + end) / 2);
    touch().move(0, end);
    touch().release(0, end);
    // The filter matches a substring, so it catches the direction signals and the one with the
    // angle, in the order they came: direction first.
    QCOMPARE(log().filter(QStringLiteral("swipe")), swipeSignals);
}

void TestMultiTouchArea::mouseDrivesTheAreaUntilARealTouchArrives()
{
    QVERIFY(load(QByteArray()));
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(m_view.get(), QPoint(215, 200)); // starts the drag
    QTest::mouseMove(m_view.get(), QPoint(245, 200));
    // Counted from the start at 215: 30 here, and 40 once the release at 255 adds its stretch.
    QCOMPARE(m_target->x(), 130.0);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(255, 200)); // the last step comes with the release
    QCOMPARE(m_target->x(), 140.0);
    QCOMPARE(log().first(), QStringLiteral("pressed"));

    // One tap is enough to change the area over to touches. Its own signals are cleared
    // afterwards, so the log shows what the mouse alone does.
    touch().press(0, QPoint(200, 200));
    touch().release(0, QPoint(200, 200));
    clearLog();
    // From now on only touches count: the mouse (or a copy of a finger) is ignored.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(log(), QStringList());
}

void TestMultiTouchArea::cancelledGestureEndsWithoutClick()
{
    QVERIFY(load(QByteArray()));
    touch().press(0, QPoint(200, 200));
    // Synchronous delivery means the area has handled the cancel before the next line reads the
    // log.
    QWindowSystemInterface::handleTouchCancelEvent<QWindowSystemInterface::SynchronousDelivery>(m_view.get(), m_device);
    // A cancelled touch still gets its "released", so handlers see a matched pair, but no
    // "clicked".
    QCOMPARE(log(), QStringList({"pressed", "released"}));
    QVERIFY(!m_area->isGestureActive());
    clearLog();
    // A tap with another finger id shows that the cancelled finger is no longer counted: as a
    // second finger, this one would not give a plain tap.
    touch().press(1, QPoint(200, 200));
    touch().release(1, QPoint(200, 200));
    QCOMPARE(log(), QStringList({"pressed", "released", "clicked"}));
}

void TestMultiTouchArea::unknownAndRepeatedEndsAreIgnored()
{
    QVERIFY(load(QByteArray()));
    touch().release(7, QPoint(200, 200)); // never began
    touch().press(0, QPoint(200, 200));
    touch().release(0, QPoint(200, 200));
    touch().release(0, QPoint(200, 200)); // ends twice
    // Neither stray release adds an entry; the repeated one could otherwise pass for a second
    // click.
    QCOMPARE(log(), QStringList({"pressed", "released", "clicked"}));
    QVERIFY(!m_area->isGestureActive());
    clearLog();
    touch().press(0, QPoint(200, 200));
    touch().move(0, QPoint(220, 200));
    touch().move(0, QPoint(260, 200));
    touch().release(0, QPoint(260, 200));
    // The drag starts at 220 and ends at 260, so x is 100 + 40. A leftover finger lying still
    // would halve the way of the centre and give 120.
    QCOMPARE(m_target->x(), 140.0);
}

void TestMultiTouchArea::keptEventReadsAsNullAfterItsSignal()
{
    QVERIFY(load(QByteArray()));
    // Makes the pressed handler store its event in `kept`, which the released handler then tests.
    m_root->setProperty("keepEvent", true);
    touch().press(0, QPoint(200, 200));
    touch().release(0, QPoint(200, 200));
    // The event lives no longer than its signal, so the reference QML kept has turned null by the
    // time the finger is lifted, and the handler logs "gone". "kept" in the log would mean that a
    // script can still reach an old event.
    QVERIFY2(log().contains(QStringLiteral("gone")), qPrintable(log().join(QLatin1Char(' '))));
}

QTEST_MAIN(TestMultiTouchArea)
#include "tst_multitoucharea.moc"
