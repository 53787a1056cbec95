/*
 * Feeds engine touches and keys into a root layer and checks the Qt events that come out at a
 * QQuickView. init() builds the view, the wrapper around it and the layer, and puts a recorder
 * item over the whole view. run() turns step strings into touch objects and calls the layer with
 * them, while the recorder turns each event it gets into a line of text for comparison. Tests that
 * need real QML items swap the recorder for a document with loadDocument() and read its properties
 * instead.
 */
#include "bridge/EngineScene.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QTouchEvent>
#include <memory>

namespace {

// Both the side of the square view and the height used to flip y in run().
constexpr int viewSize = 200;

// Covers the whole view and writes down every touch, mouse and key event it gets, one line each.
class InputRecorder : public QQuickItem
{
    Q_OBJECT
public:
    explicit InputRecorder(QQuickItem *parent = nullptr)
        : QQuickItem(parent)
    {
        // An item gets no touch events without this, and no mouse presses for buttons it has not
        // accepted.
        setAcceptTouchEvents(true);
        setAcceptedMouseButtons(Qt::LeftButton);
        setFlag(ItemIsFocusScope);
        setActiveFocusOnTab(true);
    }

    // In order of arrival. Tests compare the whole list, so an extra event fails them just as a
    // missing one does.
    QStringList log;

protected:
    void touchEvent(QTouchEvent *event) override
    {
        QStringList points;
        for (const QEventPoint &point : event->points()) {
            // The default number format drops trailing zeros: 10.0 is written as 10, while 10.25
            // stays as it is.
            points << QStringLiteral("%1 %2 %3,%4")
                          .arg(point.id())
                          .arg(stateName(point.state()))
                          .arg(point.position().x())
                          .arg(point.position().y());
        }
        log << typeName(event->type()) + QLatin1Char(' ') + points.join(QLatin1String(" | "));
        // An item that ignores TouchBegin gets no updates for that touch, so the rest of the
        // sequence would be lost.
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override { recordMouse(event); }
    void mouseMoveEvent(QMouseEvent *event) override { recordMouse(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { recordMouse(event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { recordMouse(event); }
    void keyPressEvent(QKeyEvent *event) override { recordKey(event); }
    void keyReleaseEvent(QKeyEvent *event) override { recordKey(event); }

private:
    void recordMouse(QMouseEvent *event)
    {
        // button is the one that caused the event, buttons are those held after it. A left press
        // therefore reads 1 and 1, a move 0 and 1, a release 1 and 0.
        log << QStringLiteral("%1 %2,%3 button %4 buttons %5")
                   .arg(typeName(event->type()))
                   .arg(event->position().x())
                   .arg(event->position().y())
                   .arg(int(event->button()))
                   .arg(int(event->buttons()));
        // Accepting the press makes this item the mouse grabber, which brings it the moves and the
        // release that follow.
        event->accept();
    }
    void recordKey(QKeyEvent *event)
    {
        // Key and modifiers are in hexadecimal without a prefix: Shift with A gives "41 modifiers
        // 2000000".
        log << QStringLiteral("%1 %2 modifiers %3 text '%4' repeat %5 count %6")
                   .arg(typeName(event->type()))
                   .arg(event->key(), 0, 16)
                   .arg(int(event->modifiers()), 0, 16)
                   .arg(event->text())
                   .arg(event->isAutoRepeat())
                   .arg(event->count());
        event->accept();
    }
    static QString typeName(QEvent::Type type)
    {
        switch (type) {
        case QEvent::TouchBegin: return QStringLiteral("TouchBegin");
        case QEvent::TouchUpdate: return QStringLiteral("TouchUpdate");
        case QEvent::TouchEnd: return QStringLiteral("TouchEnd");
        case QEvent::MouseButtonPress: return QStringLiteral("press");
        case QEvent::MouseButtonDblClick: return QStringLiteral("doubleclick");
        case QEvent::MouseMove: return QStringLiteral("move");
        case QEvent::MouseButtonRelease: return QStringLiteral("release");
        case QEvent::KeyPress: return QStringLiteral("keypress");
        case QEvent::KeyRelease: return QStringLiteral("keyrelease");
        // An unexpected type is logged by number, so that it still shows up in a failed
        // comparison.
        default: return QString::number(int(type));
        }
    }
    static QString stateName(QEventPoint::State state)
    {
        switch (state) {
        case QEventPoint::State::Pressed: return QStringLiteral("pressed");
        case QEventPoint::State::Updated: return QStringLiteral("moved");
        case QEventPoint::State::Stationary: return QStringLiteral("stationary");
        case QEventPoint::State::Released: return QStringLiteral("released");
        default: return QStringLiteral("unknown");
        }
    }
};

} // namespace

// Engine touches in through the root layer, Qt events out at the view.
class TestTouchDispatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void touchSequences_data();
    void touchSequences();
    void quickTapsAlternatePressAndDoubleClick();
    void mouseAreaClicksFromOneFinger();
    void multiPointTouchAreaSeesEveryFinger();
    void keypadKeysArePressesOnly_data();
    void keypadKeysArePressesOnly();
    void keyboardKeysReachTheViewWhileTheLayerRuns();

private:
    // Runs steps such as "begin 1@10,20 2@30,40", "move 2@35,45", "end 1", "cancel 2" (view
    // coordinates: origin top-left, y down).
    void run(const QStringList &steps);
    void tap(int id, int x, int y);
    QQuickItem *loadDocument(const QByteArray &qml);

    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<EngineWrapper> m_wrapper;
    EngineScenePtr m_layer;
    // Owned by the view's content item, and null once loadDocument() has replaced it.
    InputRecorder *m_recorder = nullptr;
    std::unique_ptr<QObject> m_document;
    // The touch object of each finger, by id, so that later steps pass on the same object. Ended
    // touches stay until the id begins again or cleanup() runs.
    QHash<int, engine::TouchPtr> m_touches;
};

void TestTouchDispatch::initTestCase()
{
    // The graphics API has to be chosen before the first QQuickWindow is made, hence here and not
    // in init().
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void TestTouchDispatch::init()
{
    // The director is shared by the whole process, so it is reset and sized before the wrapper and
    // the layer are built.
    engine::Director::resetInstance();
    engine::Director::instance().reshape(QSizeF(viewSize, viewSize));
    // Taps are far apart unless a test says otherwise.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    m_view = std::make_unique<QQuickView>();
    m_view->resize(viewSize, viewSize);
    // The wrapper gets the view by reference, so the view must outlive it.
    m_wrapper = std::make_unique<EngineWrapper>(*m_view, nullptr);
    m_layer = EngineScene::node();
    m_wrapper->setTargetScene(m_layer.get());
    m_recorder = new InputRecorder(m_view->contentItem());
    // Pointer events are delivered by position, and an item without a size would receive none.
    m_recorder->setSize(QSizeF(viewSize, viewSize));
}

void TestTouchDispatch::cleanup()
{
    // Roughly the reverse of init(): the document goes while the view's QML engine still exists,
    // and the wrapper goes before the view it refers to. The recorder, if still there, is deleted
    // along with the view's content item.
    m_touches.clear();
    m_document.reset();
    m_layer.reset();
    m_wrapper.reset();
    m_view.reset();
}

// Each step becomes one touch set and one call on the layer. An id has to appear in a "begin" with
// a place before another step may use it, as the lookup otherwise gives a null touch.
void TestTouchDispatch::run(const QStringList &steps)
{
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        engine::TouchSet set;
        for (const QString &word : words.mid(1)) {
            const QStringList idAndPlace = word.split(QLatin1Char('@'));
            const int id = idAndPlace[0].toInt();
            engine::TouchPtr touch = m_touches.value(id);
            // Without a place the touch stays where it was: "end 1" after "move 1@15,30" lifts the
            // finger at 15,30.
            if (idAndPlace.size() > 1) {
                const QStringList xy = idAndPlace[1].split(QLatin1Char(','));
                // The engine's own coordinates have y up.
                const QPointF location(xy[0].toDouble(), viewSize - xy[1].toDouble());
                if (words[0] == QLatin1String("begin")) {
                    // An id can be used again after its finger has left: a begin makes a new
                    // object, and insert() replaces the old one.
                    touch = std::make_shared<engine::Touch>(id, location, viewSize);
                    m_touches.insert(id, touch);
                } else {
                    // Changes the shared object in place, so the layer sees the same touch as at
                    // its begin.
                    touch->moveTo(location);
                }
            }
            // Touches are added in the order written, and this order matters: the first of a set
            // that starts a gesture drives the mouse.
            set.add(touch);
        }
        // The layer is called once the set is complete, so fingers named in one step arrive
        // together. Any word other than begin, move or end is treated as a cancel.
        if (words[0] == QLatin1String("begin"))
            m_layer->touchesBegan(set);
        else if (words[0] == QLatin1String("move"))
            m_layer->touchesMoved(set);
        else if (words[0] == QLatin1String("end"))
            m_layer->touchesEnded(set);
        else
            m_layer->touchesCancelled(set);
    }
}

void TestTouchDispatch::tap(int id, int x, int y)
{
    // The end carries the same place as the begin, so tap(1, 10, 20) runs "begin 1@10,20" and then
    // "end 1@10,20", with no move between.
    const QString place = QStringLiteral("%1@%2,%3").arg(id).arg(x).arg(y);
    run({QStringLiteral("begin ") + place, QStringLiteral("end ") + place});
}

void TestTouchDispatch::touchSequences_data()
{
    // A row lists the complete log for its steps. The touch event comes first each time, followed
    // by the mouse event made from it, if there is one.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("one finger tap")
        << QStringList{"begin 1@10,20", "end 1"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchEnd 1 released 10,20", "release 10,20 button 1 buttons 0"};
    QTest::newRow("two fingers in one set: one press, for the first of the set")
        << QStringList{"begin 4@50,60 2@10,20"}
        << QStringList{"TouchBegin 4 pressed 50,60 | 2 pressed 10,20", "press 50,60 button 1 buttons 1"};
    // A touch event lists every finger that is down, not just the changed one, so the held finger
    // appears as stationary.
    QTest::newRow("second finger while the first is held: no mouse event")
        << QStringList{"begin 1@10,20", "begin 2@50,60"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchUpdate 1 stationary 10,20 | 2 pressed 50,60"};
    QTest::newRow("moving only the second finger: no mouse move")
        << QStringList{"begin 1@10,20", "begin 2@50,60", "move 2@55,66"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchUpdate 1 stationary 10,20 | 2 pressed 50,60",
                       "TouchUpdate 1 stationary 10,20 | 2 moved 55,66"};
    QTest::newRow("moving the first finger moves the mouse")
        << QStringList{"begin 1@10,20", "begin 2@50,60", "move 1@12,25 2@52,62"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchUpdate 1 stationary 10,20 | 2 pressed 50,60",
                       "TouchUpdate 1 moved 12,25 | 2 moved 52,62", "move 12,25 button 0 buttons 1"};
    // TouchEnd is sent when the last finger leaves; until then a lifted finger is a released point
    // in a TouchUpdate. Finger 2 does not take over the mouse, so its own end brings no release.
    QTest::newRow("first finger lifted before the second: the release comes with the first")
        << QStringList{"begin 1@10,20", "begin 2@50,60", "end 1", "end 2"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchUpdate 1 stationary 10,20 | 2 pressed 50,60",
                       "TouchUpdate 1 released 10,20 | 2 stationary 50,60", "release 10,20 button 1 buttons 0",
                       "TouchEnd 2 released 50,60"};
    QTest::newRow("a cancelled touch ends like a lifted one")
        << QStringList{"begin 1@10,20", "move 1@15,30", "cancel 1"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchUpdate 1 moved 15,30", "move 15,30 button 0 buttons 1", "TouchEnd 1 released 15,30",
                       "release 15,30 button 1 buttons 0"};
    // Quarters are exact in binary, so 20.75 survives the flip to 179.25 and back unchanged. The
    // mouse gets 10.25 as 10 and 20.75 as 21.
    QTest::newRow("touch points keep fractions, the mouse is rounded")
        << QStringList{"begin 1@10.25,20.75", "end 1"}
        << QStringList{"TouchBegin 1 pressed 10.25,20.75", "press 10,21 button 1 buttons 1",
                       "TouchEnd 1 released 10.25,20.75", "release 10,21 button 1 buttons 0"};
    QTest::newRow("a new gesture after the last finger left drives the mouse again")
        << QStringList{"begin 1@10,20", "end 1", "begin 3@70,80"}
        << QStringList{"TouchBegin 1 pressed 10,20", "press 10,20 button 1 buttons 1",
                       "TouchEnd 1 released 10,20", "release 10,20 button 1 buttons 0",
                       "TouchBegin 3 pressed 70,80", "press 70,80 button 1 buttons 1"};
}

void TestTouchDispatch::touchSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    run(steps);
    // init() runs before every data row, so the log holds this row's events alone.
    QCOMPARE(m_recorder->log, events);
}

void TestTouchDispatch::quickTapsAlternatePressAndDoubleClick()
{
    // A minute is long enough for all three taps to count as quick, even on a slow machine. The
    // hint is application-wide, and init() sets it back to 0 before the next test.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60 * 1000);
    tap(1, 10, 20);
    tap(1, 10, 20);
    tap(1, 10, 20);

    // Reduces the log to the kinds of press, with "/" for each release. Lines for touch events
    // start with "Touch" and drop out.
    QStringList presses;
    for (const QString &line : std::as_const(m_recorder->log)) {
        if (line.startsWith(QLatin1String("press")) || line.startsWith(QLatin1String("doubleclick")))
            presses << line.section(QLatin1Char(' '), 0, 0);
        if (line.startsWith(QLatin1String("release")))
            presses << QStringLiteral("/");
    }
    // A double click comes after its press, as Qt Quick expects it, and a third tap starts over.
    QCOMPARE(presses, QStringList({"press", "/", "press", "doubleclick", "/", "press", "/"}));
}

QQuickItem *TestTouchDispatch::loadDocument(const QByteArray &qml)
{
    // The recorder covers the whole view and accepts everything, so it must go before the document
    // can be tested.
    delete m_recorder;
    m_recorder = nullptr;
    QQmlComponent component(m_view->engine());
    component.setData("import QtQuick 2.15\n" + qml, QUrl(QStringLiteral("file:///touch-test.qml")));
    // m_document owns the created object. It is destroyed in cleanup(), or by the next reset.
    m_document.reset(component.create(m_view->rootContext()));
    auto *root = qobject_cast<QQuickItem *>(m_document.get());
    // Null both when the QML failed to compile and when its root is not an Item.
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    // Puts the item into the window's scene, without which it would get no events. This sets the
    // visual parent only and leaves ownership with m_document.
    root->setParentItem(m_view->contentItem());
    return root;
}

void TestTouchDispatch::mouseAreaClicksFromOneFinger()
{
    QQuickItem *root = loadDocument("Item { width: 200; height: 200\n"
                                    "  property int clicks: 0\n"
                                    "  property int presses: 0\n"
                                    "  MouseArea { x: 20; y: 20; width: 100; height: 100\n"
                                    "    onPressed: presses++\n"
                                    "    onClicked: clicks++ } }");
    QVERIFY(root);
    tap(1, 50, 50);
    QCOMPARE(root->property("presses").toInt(), 1);
    QCOMPARE(root->property("clicks").toInt(), 1);

    tap(1, 150, 150); // outside the area
    // Both fingers lie inside the area, which spans 20 to 120 each way, yet the counts rise by
    // just one, from 1 to 2.
    run({"begin 1@50,50", "begin 2@60,60", "end 2", "end 1"}); // a second finger is no second press
    QCOMPARE(root->property("presses").toInt(), 2);
    QCOMPARE(root->property("clicks").toInt(), 2);

    // With the long interval the second tap also produces a double click. Its release must still
    // count as a click, which takes the total from 2 to 4.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60 * 1000);
    tap(1, 50, 50);
    tap(1, 50, 50);
    // Each quick tap still clicks.
    QCOMPARE(root->property("clicks").toInt(), 4);
}

void TestTouchDispatch::multiPointTouchAreaSeesEveryFinger()
{
    // A pressed point whose id is not positive is noted as 'mouse' instead of by its place, so a
    // press made from the mouse would show up in the list.
    QQuickItem *root = loadDocument("Item { width: 200; height: 200\n"
                                    "  property var pressedAt: []\n"
                                    "  property int mostPoints: 0\n"
                                    "  MultiPointTouchArea { x: 10; y: 20; width: 150; height: 150\n"
                                    "    onPressed: (points) => { for (var i = 0; i < points.length; ++i)\n"
                                    "                               pressedAt.push(points[i].pointId > 0 ?\n"
                                    "                                   points[i].x + ',' + points[i].y : 'mouse') }\n"
                                    "    onTouchUpdated: (points) => { mostPoints = Math.max(mostPoints, "
                                    "points.length) } } }");
    QVERIFY(root);
    run({"begin 1@30,40", "begin 2@110,120", "move 2@115,125", "end 1 2"});
    // Points are relative to the area at 10,20: 30,40 becomes 20,20 and 110,120 becomes 100,100.
    QCOMPARE(root->property("pressedAt").toStringList(), QStringList({"20,20", "100,100"}));
    // The mouse made from the first finger is not taken for a third one.
    QCOMPARE(root->property("mostPoints").toInt(), 2);
}

void TestTouchDispatch::keypadKeysArePressesOnly_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("event");
    // 1000061 and 1000055 are Qt::Key_Back and Qt::Key_Menu in hexadecimal.
    QTest::newRow("back") << false << QStringLiteral("keypress 1000061 modifiers 0 text '' repeat 0 count 1");
    QTest::newRow("menu") << true << QStringLiteral("keypress 1000055 modifiers 0 text '' repeat 0 count 1");
}

void TestTouchDispatch::keypadKeysArePressesOnly()
{
    QFETCH(bool, menu);
    QFETCH(QString, event);
    m_recorder->forceActiveFocus();
    // Checked separately, so that missing focus is not mistaken for a key that was never sent.
    QVERIFY(m_recorder->hasActiveFocus());
    if (menu)
        m_layer->keyMenuClicked();
    else
        m_layer->keyBackClicked();
    // The list has one entry, so a key release following the press would fail the test.
    QCOMPARE(m_recorder->log, QStringList{event});
}

void TestTouchDispatch::keyboardKeysReachTheViewWhileTheLayerRuns()
{
    m_recorder->forceActiveFocus();
    engine::KeypadDispatcher &keys = engine::Director::instance().keypadDispatcher();
    // The two events differ only in the fourth value, which is true for key down and false for key
    // up.
    const engine::KeyEvent press{Qt::Key_A, QStringLiteral("a"), Qt::ShiftModifier, true, false};
    const engine::KeyEvent release{Qt::Key_A, QStringLiteral("a"), Qt::ShiftModifier, false, false};

    // The result tells whether somebody took the key. Before onEnter() and after onExit() nobody
    // does, so of the four dispatches just the middle two reach the log.
    QVERIFY(!keys.dispatchKeyEvent(press));
    m_layer->onEnter();
    QVERIFY(keys.dispatchKeyEvent(press));
    QVERIFY(keys.dispatchKeyEvent(release));
    m_layer->onExit();
    QVERIFY(!keys.dispatchKeyEvent(press));
    // The text goes along, so that text items take typed keys.
    QCOMPARE(m_recorder->log, QStringList({"keypress 41 modifiers 2000000 text 'a' repeat 0 count 1",
                                           "keyrelease 41 modifiers 2000000 text 'a' repeat 0 count 1"}));
}

QTEST_MAIN(TestTouchDispatch)
#include "tst_touchdispatch.moc"
