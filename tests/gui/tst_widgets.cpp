/*
 * Runs QML widgets inside a live game and checks them by their properties and by the pixels the
 * game draws. Each test starts its own GameFixture from a short QML text and is skipped if the
 * start fails for lack of an OpenGL context. Input goes through Finger, which turns scene points
 * into engine touches, hands them to the Director's dispatcher and steps the game one frame after
 * each event. Time is counted in stepped frames, so a test must step or rest explicitly before it
 * checks an animated result or makes a press that must not count as a double click.
 */
#include "GameFixture.h"

#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/TouchSet.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A finger on the engine's touch dispatcher, in scene points (the 480x320 scene fills the 480x320 window).
class Finger
{
public:
    // Only a reference to the fixture is kept, so the game must outlive the finger. The tests
    // declare the finger after the game, which means it is destroyed first.
    explicit Finger(GameFixture &game) : m_game(game) {}

    void down(const QPointF &at)
    {
        // Each press makes a new Touch with id 1. moveTo() and up() go on using that object, so
        // down() has to be called before either of them.
        m_touch = std::make_shared<engine::Touch>(1, engineLocation(at), windowHeight());
        dispatcher().touchesBegan(engine::TouchSet{m_touch});
        // The frame after the event lets the widgets react and be redrawn before the caller reads
        // a property or a pixel.
        m_game.step(1);
    }
    void moveTo(const QPointF &at)
    {
        // The same Touch object is changed and sent again, so the dispatcher sees one continuing
        // touch and not a second finger.
        m_touch->moveTo(engineLocation(at));
        dispatcher().touchesMoved(engine::TouchSet{m_touch});
        m_game.step(1);
    }
    void up()
    {
        dispatcher().touchesEnded(engine::TouchSet{m_touch});
        m_game.step(1);
    }
    void tap(const QPointF &at)
    {
        down(at);
        up();
    }
    // Long enough that the next press is no double click.
    void rest() { m_game.step(40); }
    // Down, moved in steps of at most 4 points, up.
    void drag(const QPointF &from, const QPointF &to)
    {
        down(from);
        // The whole path is split evenly: 24 points give 6 moves of 4 points, and 3 points give 3
        // / 4 = 0, which qMax raises to a single move. The last move, with i equal to steps, lands
        // exactly on the target.
        const int steps = qMax(1, int(QLineF(from, to).length() / 4));
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        up();
    }

private:
    static engine::TouchDispatcher &dispatcher() { return engine::Director::instance().touchDispatcher(); }
    static qreal windowHeight() { return engine::Director::instance().windowSize().height(); }
    // Scene y grows downwards and engine y upwards. In the 320-point-high window the scene point
    // (100, 100) becomes (100, 220).
    static QPointF engineLocation(const QPointF &p) { return QPointF(p.x(), windowHeight() - p.y()); }

    GameFixture &m_game;
    std::shared_ptr<engine::Touch> m_touch;
};

// The result is in scene points, which is what Finger expects, so it also holds for items nested
// inside other items.
QPointF centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// Goes before the widget's QML in each test. As the first sibling it is painted underneath, which
// gives the pixel checks a known black behind the widgets.
const QByteArray background = "Rectangle { anchors.fill: parent; color: \"black\" }\n";

} // namespace

// The widgets driven by engine touches in a running game, drawn by the engine in the default skin.
class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonClicksAndShowsItsPressedState();
    void switchTogglesByTapAndDrag_data();
    void switchTogglesByTapAndDrag();
    void sliderDragsSnapsAndResets();
    void pointSelectorAndColorPickerReportValues();
    void dialogTypesItsTextsAndCloses();
    void flatSkinDrawsPlainShapes();
};

void TestWidgets::buttonClicksAndShowsItsPressedState()
{
    GameFixture game;
    if (!game.start(QSize(480, 320), background + "Button { objectName: \"button\"; x: 100; y: 100; text: \"Go\"; "
                                                  "property int clicks: 0; onClicked: clicks++ }"))
        QSKIP("no OpenGL context");
    QQuickItem *button = game.item(QStringLiteral("button"));
    // With no width set, the button takes its label's width plus 20 points.
    QCOMPARE(button->width(), button->property("textItem").value<QQuickItem *>()->width() + 20);
    const QPoint middle = centreOf(button).toPoint();
    // Away from the label: the skin's button picture (teal) fills it.
    const QPoint face(int(button->x()) + 4, middle.y());
    // The idle colour is kept as the reference: the pressed and the released looks are both
    // compared with it, not with fixed values.
    const QColor idle = game.pixel(face.x(), face.y());
    QVERIFY2(idle.blue() > 120 && idle.green() > 90 && idle.red() < 110, qPrintable(idle.name()));

    Finger finger(game);
    finger.down(centreOf(button));
    // The finger is still down here, so this is the state between press and release. The click is
    // counted only after up().
    QVERIFY(button->property("pressed").toBool());
    const QColor pressed = game.pixel(face.x(), face.y());
    QVERIFY2(pressed.blue() < idle.blue() - 30, qPrintable(pressed.name()));
    finger.up();
    QCOMPARE(button->property("clicks").toInt(), 1);
    QVERIFY(!button->property("pressed").toBool());
    QVERIFY2(closeColour(game.pixel(face.x(), face.y()), idle), "released, it looks as before");
    // A press that slides off the button before it is lifted is no click.
    finger.drag(centreOf(button), QPointF(300, 250));
    QCOMPARE(button->property("clicks").toInt(), 1);
}

void TestWidgets::switchTogglesByTapAndDrag_data()
{
    // The knob's centre travels from 16 to 48 points inside the switch, so the middle is at 32.
    // From off, a drag by 24 ends at 40 and turns it on, while one by 12 ends at 28 and falls
    // back. From on, -24 ends at 24 and turns it off. A drag by 3 ends at 19, short of the middle,
    // yet toggles because so small a move counts as a tap.
    QTest::addColumn<bool>("startChecked");
    QTest::addColumn<qreal>("dragBy"); // 0: a tap
    QTest::addColumn<bool>("checked");

    QTest::newRow("tap turns on") << false << 0.0 << true;
    QTest::newRow("tap turns off") << true << 0.0 << false;
    QTest::newRow("a 3-point drag still toggles") << false << 3.0 << true;
    QTest::newRow("dragged past the middle") << false << 24.0 << true;
    QTest::newRow("dragged back past the middle") << true << -24.0 << false;
    QTest::newRow("dragged short of the middle snaps back") << false << 12.0 << false;
}

void TestWidgets::switchTogglesByTapAndDrag()
{
    QFETCH(bool, startChecked);
    QFETCH(qreal, dragBy);
    QFETCH(bool, checked);
    GameFixture game;
    if (!game.start(QSize(480, 320), background + "Switch { objectName: \"switch\"; x: 100; y: 100; checked: "
                                         + QByteArray(startChecked ? "true" : "false") + " }"))
        QSKIP("no OpenGL context");
    QQuickItem *sw = game.item(QStringLiteral("switch"));
    // The knob (32 wide) sits at the left when off, at the right when on.
    const QPointF knob(100 + (startChecked ? 48 : 16), 116);
    // The finger starts at the knob's centre for the starting state, x 116 when off and 148 when
    // on, so a drag takes hold of the knob itself.
    Finger finger(game);
    if (dragBy == 0)
        finger.tap(knob);
    else
        finger.drag(knob, knob + QPointF(dragBy, 0));
    // The logical state is checked at once after the release. The drawing needs the further frames
    // below, until the knob has come to rest.
    QCOMPARE(sw->property("checked").toBool(), checked);
    game.step(30);
    // Settled: the knob's white face on the side of its state, the track's colour on the other.
    const QColor left = game.pixel(116, 116);
    // 116 and 148 are the knob's two resting centres, 100 + 16 and 100 + 48. Whichever one the
    // knob does not cover shows the track.
    const QColor right = game.pixel(148, 116);
    const QColor knobSide = checked ? right : left;
    QVERIFY2(knobSide.red() > 200 && knobSide.green() > 200 && knobSide.blue() > 200, qPrintable(knobSide.name()));
    const QColor trackSide = checked ? left : right;
    // An "on" track must be clearly greener than it is red; an "off" track must have the two close
    // together and be no brighter than a mid grey.
    if (checked)
        QVERIFY2(trackSide.green() > trackSide.red() + 40, qPrintable(trackSide.name()));
    else
        QVERIFY2(qAbs(trackSide.green() - trackSide.red()) < 40 && trackSide.red() < 160, qPrintable(trackSide.name()));
}

void TestWidgets::sliderDragsSnapsAndResets()
{
    GameFixture game;
    if (!game.start(QSize(480, 320), background + "Slider { objectName: \"slider\"; x: 100; y: 100; width: 213; "
                                                  "maximumValue: 10; stepSize: 1; defaultValue: 2 }"))
        QSKIP("no OpenGL context");
    QQuickItem *slider = game.item(QStringLiteral("slider"));
    // Before any touch the value is the given default of 2, so the handle stands at 13 + 2 * 18.7
    // = 50.4, where the first drag takes hold of it.
    QCOMPARE(slider->property("value").toReal(), 2.0);
    // Positions run from 13 to 200 (half a handle inside each end): 18.7 points per step.
    const qreal y = 113;
    Finger finger(game);
    // The drag ends at 6.4 steps, which snaps to the value 6.
    finger.drag(QPointF(100 + 13 + 2 * 18.7, y), QPointF(100 + 13 + 6.4 * 18.7, y));
    QCOMPARE(slider->property("value").toReal(), 6.0);
    // The handle moves to the snapped value's place, 13 + 6 * 18.7 = 125.2, and does not stay
    // under the finger at 132.7.
    QCOMPARE(slider->property("handlePosition").toReal(), 13 + 6 * 18.7);

    // A press far from the handle jumps there; beyond the end it stays at the maximum.
    finger.rest();
    // 8.9 steps round up to 9, so a jump snaps to the nearest step just as a drag does.
    finger.tap(QPointF(100 + 13 + 8.9 * 18.7, y));
    QCOMPARE(slider->property("value").toReal(), 9.0);
    finger.rest();
    // The track's last position is at x = 100 + 200 = 300, so ending at 400 is well past it and
    // the value must be held at 10.
    finger.drag(QPointF(100 + 13 + 9 * 18.7, y), QPointF(400, y));
    QCOMPARE(slider->property("value").toReal(), 10.0);

    // Drawn where the model puts it: the handle's orange centre under the value 10.
    game.step(20);
    const QColor handle = game.pixel(100 + 200, int(y));
    QVERIFY2(handle.red() > 200 && handle.green() > 120 && handle.blue() < 120, qPrintable(handle.name()));

    QVariant text;
    // With a step size of 1 the value is shown without decimals. The QML function is called by
    // name and its result comes back as a QVariant.
    QMetaObject::invokeMethod(slider, "formatValue", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, 3.0));
    QCOMPARE(text.toString(), QStringLiteral("3"));

    // A double tap resets to the default value.
    finger.rest();
    // No rest() between these two taps, since they have to be close enough to make a double tap.
    // The point x = 300 stands for the value 10, so a result of 2 can come only from the reset.
    finger.tap(QPointF(300, y));
    finger.tap(QPointF(300, y));
    QCOMPARE(slider->property("value").toReal(), 2.0);
}

void TestWidgets::pointSelectorAndColorPickerReportValues()
{
    GameFixture game;
    if (!game.start(QSize(480, 320),
                    background + "PointSelector { objectName: \"point\"; x: 10; y: 10; maximumValueX: 100; maximumValueY: 50 }\n"
                                 "ColorPicker { objectName: \"picker\"; x: 240; y: 10; width: 220; useAlpha: false }\n"
                                 "Item { objectName: \"target\"; property real px; property real py; property color tint }"))
        QSKIP("no OpenGL context");
    QQuickItem *point = game.item(QStringLiteral("point"));
    QQuickItem *picker = game.item(QStringLiteral("picker"));
    QQuickItem *target = game.item(QStringLiteral("target"));
    QVariant bound;
    // The point selector writes to two named properties of the target, one per axis. The colour
    // picker below needs just one, so its third argument is an empty QVariant.
    QMetaObject::invokeMethod(point, "addBinding", Q_RETURN_ARG(QVariant, bound), Q_ARG(QVariant, QVariant::fromValue<QObject *>(target)),
                              Q_ARG(QVariant, QStringLiteral("px")), Q_ARG(QVariant, QStringLiteral("py")));
    QVERIFY(bound.toBool());
    QMetaObject::invokeMethod(picker, "addBinding", Q_RETURN_ARG(QVariant, bound), Q_ARG(QVariant, QVariant::fromValue<QObject *>(target)),
                              Q_ARG(QVariant, QStringLiteral("tint")), Q_ARG(QVariant, QVariant()));
    QVERIFY(bound.toBool());

    // The x slider spans the selector's 160 points: a tap at its far end is the maximum.
    Finger finger(game);
    QQuickItem *sliderX = point->property("elementX").value<QQuickItem *>();
    // Two points from the end lies within the half handle's width, beyond the last handle
    // position, so the value is held at exactly 100.
    finger.tap(sliderX->mapToScene(QPointF(sliderX->width() - 2, sliderX->height() / 2)));
    QCOMPARE(point->property("valueX").toReal(), 100.0);
    QCOMPARE(target->property("px").toReal(), 100.0);

    // The red channel at its far end: the colour and the bound property follow.
    const QPointF redEnd = picker->mapToScene(QPointF(picker->width() - 2, 24 + 13));
    finger.rest();
    finger.tap(redEnd);
    QCOMPARE(picker->property("red").toReal(), 255.0);
    // Only red was touched, so green and blue must still be 0, and with useAlpha off the colour
    // stays fully opaque.
    QCOMPARE(target->property("tint").value<QColor>(), QColor(255, 0, 0, 255));

    QMetaObject::invokeMethod(point, "removeBinding", Q_RETURN_ARG(QVariant, bound), Q_ARG(QVariant, QVariant::fromValue<QObject *>(target)));
    QVERIFY(bound.toBool());
    finger.rest();
    finger.tap(sliderX->mapToScene(QPointF(2, sliderX->height() / 2)));
    QCOMPARE(point->property("valueX").toReal(), 0.0);
    // The selector itself has gone back to 0, but the target keeps the 100 it had when the binding
    // was removed.
    QCOMPARE(target->property("px").toReal(), 100.0);
}

void TestWidgets::dialogTypesItsTextsAndCloses()
{
    GameFixture game;
    if (!game.start(QSize(480, 320), background + "TextDialog { objectName: \"dialog\"; x: 100; y: 100; dialogTextDelay: 1; "
                                                  "dialogText: [\"Hi\", \"Bye\"]; property int clicked: 0; "
                                                  "onDialogButtonClicked: clicked++ }"))
        QSKIP("no OpenGL context");
    QQuickItem *dialog = game.item(QStringLiteral("dialog"));
    QQuickItem *button = game.item(QStringLiteral("dialogButton"));
    // With a text delay of 1, six frames are enough to type the two letters of "Hi". The button is
    // visible by then and can be tapped.
    game.step(6);
    QCOMPARE(dialog->property("dialogTextVisible").toString(), QStringLiteral("Hi"));
    QVERIFY(button->isVisible());
    Finger finger(game);
    finger.tap(centreOf(button));
    QCOMPARE(dialog->property("clicked").toInt(), 1);
    game.step(6);
    // Gives the second text more time and also keeps the next tap from joining the last one as a
    // double click.
    finger.rest();
    QCOMPARE(dialog->property("dialogTextVisible").toString(), QStringLiteral("Bye"));
    finger.tap(centreOf(button));
    QCOMPARE(dialog->property("clicked").toInt(), 2);
    // The first tap moved on to "Bye". With no text left, the second one still reports its click
    // and then hides the dialog.
    QVERIFY(!dialog->isVisible());
}

void TestWidgets::flatSkinDrawsPlainShapes()
{
    GameFixture game;
    if (!game.start(QSize(480, 320), background + "Button { x: 100; y: 100; width: 80; height: 30; text: \"\"; "
                                                  "platformStyle: FlatButtonSkin {} }",
                    QByteArray()))
        QSKIP("no OpenGL context");
    // No picture: the skin's plain colour right to the corners.
    QVERIFY2(closeColour(game.pixel(101, 101), QColor(0xe4, 0x57, 0x2e)), qPrintable(game.pixel(101, 101).name()));
    // The button covers x 100 to 180 and y 100 to 130, so the two samples lie just inside opposite
    // corners, where rounding or a picture's edge would show.
    QVERIFY2(closeColour(game.pixel(178, 128), QColor(0xe4, 0x57, 0x2e)), qPrintable(game.pixel(178, 128).name()));
}

// The test class has Q_OBJECT inside a .cpp file, so its moc output has to be included here, after
// the class definition.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
