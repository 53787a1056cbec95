#include "frame/FrameAnimationDriver.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <memory>

// Animations and timers must follow the frames the engine runs, not the wall clock: the frames
// here pass in a fraction of a millisecond each, so anything on the wall clock would barely move.
class TestFrameAnimationDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void animationFollowsFrames_data();
    void animationFollowsFrames();
    void timerFollowsFramesWithoutOtherAnimations_data();
    void timerFollowsFramesWithoutOtherAnimations();
    void zeroAndNegativeFramesDoNotMoveTime();

private:
    std::unique_ptr<QObject> create(const QByteArray &qml);
    void step(int frames, double dt = 1.0 / 60);

    FrameAnimationDriver *m_driver = nullptr;
    QQmlEngine *m_engine = nullptr;
};

void TestFrameAnimationDriver::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_driver = new FrameAnimationDriver(this);
    m_driver->installFrameClock();
    m_engine = new QQmlEngine(this);
}

void TestFrameAnimationDriver::cleanupTestCase()
{
    delete m_engine;
    m_driver->uninstall();
}

std::unique_ptr<QObject> TestFrameAnimationDriver::create(const QByteArray &qml)
{
    QQmlComponent component(m_engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning() << component.errors();
    return object;
}

void TestFrameAnimationDriver::step(int frames, double dt)
{
    for (int i = 0; i < frames; ++i) {
        QCoreApplication::processEvents();
        m_driver->advanceFrame(dt);
    }
}

void TestFrameAnimationDriver::animationFollowsFrames_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("expected");
    QTest::newRow("not yet at the end one frame early") << 59 << 98.3;
    QTest::newRow("at the end after one second of frames") << 60 << 100.0;
    QTest::newRow("stays at the end") << 90 << 100.0;
}

void TestFrameAnimationDriver::animationFollowsFrames()
{
    QFETCH(int, frames);
    QFETCH(double, expected);
    auto object = create("import QtQuick\n"
                         "Item { property real value: 0\n"
                         "  NumberAnimation on value { from: 0; to: 100; duration: 1000 } }");
    QVERIFY(object);
    step(frames);
    QVERIFY2(qAbs(object->property("value").toDouble() - expected) < 0.05,
             qPrintable(QString::number(object->property("value").toDouble(), 'f', 4)));
}

void TestFrameAnimationDriver::timerFollowsFramesWithoutOtherAnimations_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("expectedTicks");
    // A timer's start and its signal each take one pumped frame, hence the few frames of margin.
    QTest::newRow("not before its interval") << 5 << 0;
    QTest::newRow("half a second") << 33 << 5;
    QTest::newRow("one second") << 63 << 10;
    QTest::newRow("three seconds") << 183 << 30;
}

void TestFrameAnimationDriver::timerFollowsFramesWithoutOtherAnimations()
{
    QFETCH(int, frames);
    QFETCH(int, expectedTicks);
    // A Timer alone is only a pause to Qt's animation clock, the case Qt would hand to a wall-clock timer.
    auto object = create("import QtQuick\n"
                         "Item { id: root; property int ticks: 0\n"
                         "  Timer { interval: 100; repeat: true; running: true; onTriggered: root.ticks++ } }");
    QVERIFY(object);
    step(frames);
    QCOMPARE(object->property("ticks").toInt(), expectedTicks);
}

void TestFrameAnimationDriver::zeroAndNegativeFramesDoNotMoveTime()
{
    const qint64 before = m_driver->elapsed();
    m_driver->advanceFrame(0);
    m_driver->advanceFrame(-1);
    QCOMPARE(m_driver->elapsed(), before);
    m_driver->advanceFrame(0.25);
    QCOMPARE(m_driver->elapsed(), before + 250);
}

QTEST_MAIN(TestFrameAnimationDriver)
#include "tst_frameanimationdriver.moc"
