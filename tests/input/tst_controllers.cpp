/*
 * Drives the QML joystick, two-axis controller and button in a software-rendered QQuickView and
 * reads the results back as properties. Each test gets its own view from init() and fills it
 * through load(), which wraps a snippet in a 300x300 root with a log array; items are then found
 * by objectName. Touch, mouse and key events go to the window and take the usual delivery path,
 * while joystickAxes() calls the QML function directly. item() and call() need a successful load()
 * first, as they work from the root it stores.
 */
#include "app/KelvoTypeRegistry.h"

#include <QKeyEvent>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <cmath>
#include <memory>

// The module's on-screen and keyboard controls in a plain view.
class TestControllers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joystickAxes_data();
    void joystickAxes();
    void joystickFollowsTouchesAndResets();
    void keyboardAxes_data();
    void keyboardAxes();
    void fireActionLeavesTheAxes();
    void buttonFitsItsText();

private:
    bool load(const QByteArray &body);
    QVariant call(const char *function, const QVariant &a = {}, const QVariant &b = {});
    QQuickItem *item(const char *name) const { return m_root->findChild<QQuickItem *>(QLatin1String(name)); }

    QPointingDevice *m_device = nullptr;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_root = nullptr;
};

void TestControllers::initTestCase()
{
    // The scene graph backend has to be chosen before the first window is created; the software
    // one needs no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    KelvoTypeRegistry::registerInputTypes();
    m_device = QTest::createTouchDevice();
}

void TestControllers::init()
{
    m_view = std::make_unique<QQuickView>();
    // The import path belongs to the view's engine, so each new view needs it again.
    m_view->engine()->addImportPath(QStringLiteral(":/qml"));
}

void TestControllers::cleanup()
{
    // Destroying the view destroys the root item with it, so the stored pointer is of no use until
    // the next load().
    m_view.reset();
    m_root = nullptr;
}

bool TestControllers::load(const QByteArray &body)
{
    QQmlComponent component(m_view->engine());
    component.setData("import QtQuick 2.15\nimport Kelvo 1.0\nItem { width: 300; height: 300\n"
                      "  property var log: []\n" + body + "\n}\n", QUrl());
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return false;
    }
    m_view->setContent(QUrl(), &component, component.create());
    m_root = m_view->rootObject();
    if (!m_root)
        return false;
    m_view->show();
    // Tests send input right after this returns, so the window has to be up first.
    return QTest::qWaitForWindowExposed(m_view.get());
}

QVariant TestControllers::call(const char *function, const QVariant &a, const QVariant &b)
{
    QVariant result;
    // Untyped parameters and results of QML functions are QVariant to the meta-object system, so
    // both are passed as such to match the signature. If the call does not match, the result stays
    // an invalid QVariant.
    QMetaObject::invokeMethod(item("joystick"), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                              Q_ARG(QVariant, b));
    return result;
}

void TestControllers::joystickAxes_data()
{
    QTest::addColumn<QPointF>("touch"); // in the stick, 100x100 with radius 50
    QTest::addColumn<QPointF>("axes");
    QTest::addColumn<QPointF>("thumb");
    // Axes are the offset from the centre divided by the radius of 50, with y turned round. In the
    // rows below, x 90 gives 40 / 50 = 0.8, while the thumb moves by the offset itself and stops
    // at 25.
    QTest::newRow("centre") << QPointF(50, 50) << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("top edge: up is positive") << QPointF(50, 0) << QPointF(0, 1) << QPointF(0, -25);
    QTest::newRow("inside the thumb's reach") << QPointF(60, 50) << QPointF(0.2, 0) << QPointF(10, 0);
    QTest::newRow("beyond the thumb's reach") << QPointF(90, 50) << QPointF(0.8, 0) << QPointF(25, 0);
    // The offset (100, 100) is about 141 long and is cut to length 1: about 0.707 on each axis, y
    // negative because the touch is below the centre. The thumb goes 25 the same way, about 17.7
    // on each axis.
    QTest::newRow("outside the circle: length 1")
        << QPointF(150, 150) << QPointF(M_SQRT1_2, -M_SQRT1_2) << QPointF(25 * M_SQRT1_2, 25 * M_SQRT1_2);
}

void TestControllers::joystickAxes()
{
    QFETCH(QPointF, touch);
    QFETCH(QPointF, axes);
    QFETCH(QPointF, thumb);
    QVERIFY(load("JoystickControllerHUD { objectName: 'joystick'; joystickRadius: 50 }"));
    QQuickItem *joystick = item("joystick");
    call("setJoystickPosition", touch.x(), touch.y());
    QVERIFY(std::abs(joystick->property("controllerXPosition").toReal() - axes.x()) < 1e-9);
    QVERIFY(std::abs(joystick->property("controllerYPosition").toReal() - axes.y()) < 1e-9);
    const QQuickItem *thumbImage = item("thumbImage");
    QVERIFY(std::abs(thumbImage->x() - thumb.x()) < 1e-9);
    QVERIFY(std::abs(thumbImage->y() - thumb.y()) < 1e-9);
    // The thumb's reach is a circle: its distance from rest is limited, not x and y apart.
    QVERIFY(std::hypot(thumbImage->x(), thumbImage->y()) <= 25 + 1e-9);
}

void TestControllers::joystickFollowsTouchesAndResets()
{
    QVERIFY(load("JoystickControllerHUD { objectName: 'joystick'; x: 100; y: 100; joystickRadius: 50 }"));
    QQuickItem *joystick = item("joystick");
    // The stick's centre is at (150, 150) in the window: its corner (100, 100) plus the radius.
    QTest::touchEvent(m_view.get(), m_device).press(0, QPoint(150, 150));
    QTest::touchEvent(m_view.get(), m_device).move(0, QPoint(150, 130)); // starts the drag
    QTest::touchEvent(m_view.get(), m_device).move(0, QPoint(150, 110));
    // The finger is 40 above the centre, and 40 / 50 is 0.8. The axis comes from the finger's
    // place, not from its way since the drag began, which would give 20 / 50 = 0.4.
    QVERIFY(std::abs(joystick->property("controllerYPosition").toReal() - 0.8) < 1e-9);
    QCOMPARE(joystick->property("controllerXPosition").toReal(), 0.0);
    QTest::touchEvent(m_view.get(), m_device).move(0, QPoint(150, 20)); // far beyond the top
    // At 130 above the centre the offset is well over the radius, so the axis is held at 1.
    QCOMPARE(joystick->property("controllerYPosition").toReal(), 1.0);
    QTest::touchEvent(m_view.get(), m_device).release(0, QPoint(150, 20));
    QCOMPARE(joystick->property("controllerXPosition").toReal(), 0.0);
    QCOMPARE(joystick->property("controllerYPosition").toReal(), 0.0);
    QCOMPARE(item("thumbImage")->position(), QPointF(0, 0));
}

void TestControllers::keyboardAxes_data()
{
    QTest::addColumn<QStringList>("steps"); // "+Key" presses, "-Key" releases
    QTest::addColumn<QList<QPointF>>("axesAfterEachStep");
    // The newer key wins while both are down: x turns from -1 to 1 with Right, stays there when
    // Left is let go, and returns to 0 with the release of Right.
    QTest::newRow("left then right, left let go first")
        << QStringList{"+Left", "+Right", "-Left", "-Right"}
        << QList<QPointF>{{-1, 0}, {1, 0}, {1, 0}, {0, 0}};
    QTest::newRow("up and down")
        << QStringList{"+Up", "-Up", "+Down", "-Down"} << QList<QPointF>{{0, 1}, {0, 0}, {0, -1}, {0, 0}};
    // The two axes are independent and diagonals are not shortened: W with D gives (1, 1), where
    // the joystick would give length 1.
    QTest::newRow("WASD")
        << QStringList{"+W", "+D", "-W", "+S", "-D", "-S", "+A", "-A"}
        << QList<QPointF>{{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {0, 0}, {-1, 0}, {0, 0}};
    QTest::newRow("diagonal with arrows")
        << QStringList{"+Up", "+Left", "-Up", "-Left"} << QList<QPointF>{{0, 1}, {-1, 1}, {-1, 0}, {0, 0}};
}

void TestControllers::keyboardAxes()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QPointF>, axesAfterEachStep);
    QVERIFY(load("TwoAxisController { objectName: 'controller' }"));
    QQuickItem *controller = item("controller");
    // The window passes keys to its focused item, so without this the controller would get none.
    controller->forceActiveFocus();
    const QHash<QString, Qt::Key> keys{{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
                                       {"Down", Qt::Key_Down}, {"W", Qt::Key_W}, {"A", Qt::Key_A},
                                       {"S", Qt::Key_S}, {"D", Qt::Key_D}};
    for (int i = 0; i < steps.size(); ++i) {
        const Qt::Key key = keys.value(steps[i].mid(1));
        if (steps[i].startsWith(QLatin1Char('+')))
            QTest::keyPress(m_view.get(), key);
        else
            QTest::keyRelease(m_view.get(), key);
        // Reading after each step catches a wrong state in between that the final (0, 0) would
        // hide.
        const QPointF axes(controller->property("xAxis").toReal(), controller->property("yAxis").toReal());
        QVERIFY2(axes == axesAfterEachStep[i], qPrintable(QStringLiteral("step %1: %2, %3").arg(steps[i]).arg(axes.x()).arg(axes.y())));
    }
}

void TestControllers::fireActionLeavesTheAxes()
{
    QVERIFY(load("TwoAxisController { objectName: 'controller'\n"
                 "  onInputActionPressed: (name) => log.push('+' + name + ' ' + isPressed(name))\n"
                 "  onInputActionReleased: (name) => log.push('-' + name + ' ' + isPressed(name)) }"));
    QQuickItem *controller = item("controller");
    controller->forceActiveFocus();
    QTest::keyPress(m_view.get(), Qt::Key_Return);
    // QTest::keyPress sends a fresh press, so the repeat is built by hand, with the auto-repeat
    // flag as the last argument.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QCoreApplication::sendEvent(m_view.get(), &repeated); // the key held down repeats: ignored
    QTest::keyRelease(m_view.get(), Qt::Key_Return);
    // One press and one release come through despite the repeat, and isPressed() is already up to
    // date when each handler runs.
    QCOMPARE(m_root->property("log").toStringList(), QStringList({"+fire true", "-fire false"}));
    QCOMPARE(controller->property("xAxis").toReal(), 0.0);
    QCOMPARE(controller->property("yAxis").toReal(), 0.0);
    // A disabled item receives no keys, so Left must leave x at 0.
    controller->setEnabled(false);
    QTest::keyPress(m_view.get(), Qt::Key_Left);
    QCOMPARE(controller->property("xAxis").toReal(), 0.0);
}

void TestControllers::buttonFitsItsText()
{
    QVERIFY(load("SimpleButton { objectName: 'button'; text: 'OK'; onClicked: log.push('clicked') }"));
    QQuickItem *button = item("button");
    // The text's size depends on the font in use, so the expected button size is worked out from
    // it: 20 more across and 10 more down. A text without width would make that comparison
    // meaningless.
    const auto *text = button->property("textItem").value<QQuickItem *>();
    QVERIFY(text && text->width() > 0);
    QCOMPARE(button->width(), text->width() + 20);
    QCOMPARE(button->height(), text->height() + 10);
    // The button sits at the root's origin and is more than 20 wide and at least 10 high, so (5,
    // 5) is on it.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_root->property("log").toStringList(), QStringList{"clicked"});
}

QTEST_MAIN(TestControllers)
#include "tst_controllers.moc"
