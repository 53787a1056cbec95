/*
 * Checks the way of an accelerometer sample from the director's accelerometer to a QML item and
 * its readingChanged signal. Samples enter through deliver(), or from DesktopAccelerometer when
 * arrow keys replace the sensor, and reach one receiver at a time. The director is a shared
 * instance and is reset before each test, so no receiver carries over, while the QML engine is
 * kept for the whole run. The QML types must be registered before the first item is created.
 */
#include "app/KelvoTypeRegistry.h"
#include "engine/Director.h"
#include "host/DesktopAccelerometer.h"
#include "input/AccelerometerItem.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

using Sample = QList<double>; // x, y, z
// Lets lists of samples travel as QVariant values through addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<Sample>)

class TestAccelerometer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { KelvoTypeRegistry::registerInputTypes(); }
    void init() { engine::Director::resetInstance(); }

    void publishing_data();
    void publishing();
    void lastActivatedItemReceives();
    void deactivatingAnotherItemKeepsTheReceiver();
    void destroyedReceiverLeavesNoDelegate();
    void arrowKeysTiltWithoutASensor();

private:
    std::unique_ptr<AccelerometerItem> create(const QByteArray &properties = QByteArray());
    static void deliver(const Sample &s) { engine::Director::instance().accelerometer().deliverSample(s[0], s[1], s[2], 0); }

    QQmlEngine m_engine;
};

// A snippet that does not compile, or that yields another type, gives null after a warning. The
// caller owns the item, and destroying it is how a test ends its receiver.
std::unique_ptr<AccelerometerItem> TestAccelerometer::create(const QByteArray &properties)
{
    QQmlComponent component(&m_engine);
    component.setData("import Kelvo 1.0\nAccelerometer { " + properties + " }", QUrl());
    auto *item = qobject_cast<AccelerometerItem *>(component.create());
    if (!item)
        qWarning() << component.errorString();
    return std::unique_ptr<AccelerometerItem>(item);
}

void TestAccelerometer::publishing_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<QList<Sample>>("published");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The later samples stay within 0.005 of the first on each axis, so one report is expected.
    QTest::newRow("still device with noise below the threshold")
        << QByteArray()
        << QList<Sample>{{0.2, 0.1, -1}, {0.205, 0.1, -1}, {0.197, 0.104, -0.995}, {0.2, 0.1, -1.004}}
        << QList<Sample>{{0.2, 0.1, -1}};
    // Counted from the last published x: 0.115 is 0.015 from 0.1 and passes, 0.12 is 0.005 from
    // 0.115 and is dropped, 0.14 is 0.025 from 0.115 and passes.
    QTest::newRow("unfiltered: every change beyond the threshold")
        << QByteArray("filterFactor: 0")
        << QList<Sample>{{0.1, 0, 0}, {0.115, 0, 0}, {0.12, 0, 0}, {0.14, 0, 0}}
        << QList<Sample>{{0.1, 0, 0}, {0.115, 0, 0}, {0.14, 0, 0}};
    // 0.5 of 0.2 and 0.5 of 0 is 0.1, not beyond 0.15; the next compares 0.2 with itself.
    QTest::newRow("filtered with the previous sample")
        << QByteArray("filterFactor: 0.5; changeSignalThreshold: 0.15")
        << QList<Sample>{{0.2, 0, 0}, {0.2, 0, 0}} << QList<Sample>{{0.2, 0, 0}};
    // With no blending, 0.2 is beyond 0.15 at once; the factor of 0.5 above needs a second sample.
    QTest::newRow("a factor of 1 or more compares the raw sample")
        << QByteArray("filterFactor: 1; changeSignalThreshold: 0.15")
        << QList<Sample>{{0.2, 0, 0}} << QList<Sample>{{0.2, 0, 0}};
    // One bad axis discards the whole sample: the infinite y takes its valid x of 0.5 with it.
    QTest::newRow("samples that are not numbers are dropped")
        << QByteArray("filterFactor: 0")
        << QList<Sample>{{nan, 0, 0}, {0.5, 0, 0}, {0.5, INFINITY, 0}, {0.6, 0, 0}}
        << QList<Sample>{{0.5, 0, 0}, {0.6, 0, 0}};
    QTest::newRow("inactive item hears nothing")
        << QByteArray("active: false") << QList<Sample>{{0.5, 0, 0}} << QList<Sample>{};
}

void TestAccelerometer::publishing()
{
    QFETCH(QByteArray, properties);
    QFETCH(QList<Sample>, samples);
    QFETCH(QList<Sample>, published);
    const auto item = create(properties);
    QVERIFY(item);
    QList<Sample> seen;
    // Connected before the first sample so that none is missed; it reads the item during the
    // signal, so an entry is what a handler would see.
    connect(item.get(), &AccelerometerItem::readingChanged, this, [&seen, &item] {
        seen << Sample{item->reading()->x(), item->reading()->y(), item->reading()->z()};
    });
    for (const Sample &sample : samples)
        deliver(sample);
    // Equal sizes also keep the index into `published` in range below.
    QCOMPARE(seen.size(), published.size());
    for (int i = 0; i < seen.size(); ++i) {
        for (int axis = 0; axis < 3; ++axis)
            QVERIFY(std::abs(seen[i][axis] - published[i][axis]) < 1e-6);
    }
}

void TestAccelerometer::lastActivatedItemReceives()
{
    const auto first = create();
    const auto second = create();
    deliver({0.5, 0, 0});
    QCOMPARE(first->reading()->x(), 0.0);
    QVERIFY(std::abs(second->reading()->x() - 0.5) < 1e-6);

    // Switching the receiver off leaves no receiver, rather than handing the role back to the
    // first item, which lost it when the second was created.
    second->setActive(false);
    deliver({0.7, 0, 0}); // the first is no longer the receiver either
    QCOMPARE(first->reading()->x(), 0.0);
    // The first item has been active all along, so it goes off and on to be activated anew.
    first->setActive(false);
    first->setActive(true); // and takes the samples again
    deliver({0.8, 0, 0});
    QVERIFY(std::abs(first->reading()->x() - 0.8) < 1e-6);
    QVERIFY(std::abs(second->reading()->x() - 0.5) < 1e-6);
}

void TestAccelerometer::deactivatingAnotherItemKeepsTheReceiver()
{
    const auto first = create();
    const auto second = create();
    first->setActive(false); // not the receiver: that stays the second
    deliver({0.5, 0, 0});
    QVERIFY(std::abs(second->reading()->x() - 0.5) < 1e-6);
}

void TestAccelerometer::destroyedReceiverLeavesNoDelegate()
{
    auto item = create();
    item.reset();
    // The item has to withdraw itself as it is destroyed, or the next sample would go to an object
    // that no longer exists. Without a receiver, deliverSample returns false.
    QVERIFY(!engine::Director::instance().accelerometer().delegate());
    QVERIFY(!engine::Director::instance().accelerometer().deliverSample(1, 0, 0, 0));
}

void TestAccelerometer::arrowKeysTiltWithoutASensor()
{
    DesktopAccelerometer keyboard;
    if (keyboard.usesSensor())
        QSKIP("this machine has an accelerometer");
    // A filter factor of 0 lets a key change show in the very next sample, with nothing of the
    // previous one blended in.
    const auto item = create("filterFactor: 0");
    // The key state is set first and sampled second: the tilt reaches the item with
    // deliverKeyboardSample.
    const auto key = [&keyboard](int code, bool pressed) {
        keyboard.followKey(QKeyEvent(pressed ? QEvent::KeyPress : QEvent::KeyRelease, code, Qt::NoModifier), pressed);
        keyboard.deliverKeyboardSample(0);
    };
    key(Qt::Key_Left, true);
    QCOMPARE(item->reading()->x(), -DesktopAccelerometer::KeyTilt);
    QCOMPARE(item->reading()->z(), -1.0);
    key(Qt::Key_Up, true);
    QCOMPARE(item->reading()->y(), DesktopAccelerometer::KeyTilt);
    key(Qt::Key_Right, true); // left and right together cancel
    QCOMPARE(item->reading()->x(), 0.0);
    key(Qt::Key_Left, false);
    key(Qt::Key_Up, false);
    // Right is still down, so letting Left go turns the cancelled 0 into a full tilt to the right.
    QCOMPARE(item->reading()->x(), DesktopAccelerometer::KeyTilt);
    QCOMPARE(item->reading()->y(), 0.0);
}

QTEST_MAIN(TestAccelerometer)
#include "tst_accelerometer.moc"
