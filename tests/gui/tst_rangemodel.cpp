/*
 * Sets up a KelvoRangeModel with a range, a step, a span of positions and a direction, feeds it
 * one value or position at a time, and checks the published pair of both. The tables give the
 * expected results for ordinary, snapped, inverted and zero-width ranges. Other tests count the
 * change signals, follow a drag made of small moves, and pass NaN or a negative step. Expected
 * warnings are announced before the call that triggers them.
 */
#include "gui/KelvoRangeModel.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

// The range model: value and position derived from each other, snapped to the step, clamped, inverted,
// and safe on ranges of no width and impossible input.
class TestRangeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueAndPosition_data();
    void valueAndPosition();
    void maximumBelowMinimumCollapsesTheRange();
    void signalsOnlyForWhatChanged();
    void dragKeepsTheUnsnappedValue();
    void impossibleInputIsRefused_data();
    void impossibleInputIsRefused();
};

void TestRangeModel::valueAndPosition_data()
{
    QTest::addColumn<qreal>("minimum");
    QTest::addColumn<qreal>("maximum");
    QTest::addColumn<qreal>("step");
    QTest::addColumn<bool>("inverted");
    // Chooses the setter that receives input. The last two columns are what the model publishes
    // afterwards, whichever side was set.
    QTest::addColumn<QString>("set"); // "value" or "position"
    QTest::addColumn<qreal>("input");
    QTest::addColumn<qreal>("value");
    QTest::addColumn<qreal>("position");

    // Positions 0..100 throughout.
    QTest::newRow("value to position") << 0.0 << 10.0 << 0.0 << false << "value" << 2.5 << 2.5 << 25.0;
    QTest::newRow("position to value") << 0.0 << 10.0 << 0.0 << false << "position" << 40.0 << 4.0 << 40.0;
    // Measured from the minimum: 7.5 is 2.5 above 5, a quarter of the width of 10, hence position
    // 25.
    QTest::newRow("offset range") << 5.0 << 15.0 << 0.0 << false << "value" << 7.5 << 7.5 << 25.0;
    QTest::newRow("snaps down") << 0.0 << 10.0 << 3.0 << false << "value" << 4.4 << 3.0 << 30.0;
    QTest::newRow("snaps up") << 0.0 << 10.0 << 3.0 << false << "value" << 8.0 << 9.0 << 90.0;
    // The nearest multiple of 3 is 9, but the step after it is cut from 12 to 10, and 9.8 is
    // nearer to 10 than to 9.
    QTest::newRow("last step capped at the maximum") << 0.0 << 10.0 << 3.0 << false << "value" << 9.8 << 10.0 << 100.0;
    // Position 52 stands for 5.2, which snaps to 6, and the published position follows to 60.
    QTest::newRow("position snaps") << 0.0 << 10.0 << 3.0 << false << "position" << 52.0 << 6.0 << 60.0;
    QTest::newRow("clamped below") << 0.0 << 10.0 << 0.0 << false << "value" << -4.0 << 0.0 << 0.0;
    QTest::newRow("clamped above") << 0.0 << 10.0 << 0.0 << false << "value" << 14.0 << 10.0 << 100.0;
    QTest::newRow("position clamped") << 0.0 << 10.0 << 0.0 << false << "position" << 130.0 << 10.0 << 100.0;
    QTest::newRow("below the minimum with a step") << 0.0 << 10.0 << 3.0 << false << "value" << -2.0 << 0.0 << 0.0;
    QTest::newRow("inverted") << 0.0 << 10.0 << 0.0 << true << "value" << 2.5 << 2.5 << 75.0;
    // Inversion swaps the ends of the positions: 10 from the low end is 90 from the end that
    // stands for the minimum, so the value is 9.
    QTest::newRow("inverted position") << 0.0 << 10.0 << 0.0 << true << "position" << 10.0 << 9.0 << 10.0;
    // The published position stands for the published value, also where the steps do not fill the span.
    QTest::newRow("inverted snapped") << 0.0 << 10.0 << 3.0 << true << "value" << 6.4 << 6.0 << 40.0;
    // With no width there is no fraction to compute, so the position falls back to the end that
    // stands for the minimum: 0 here, 100 in the inverted row below.
    QTest::newRow("no width") << 5.0 << 5.0 << 1.0 << false << "value" << 7.0 << 5.0 << 0.0;
    QTest::newRow("no width, inverted") << 5.0 << 5.0 << 1.0 << true << "position" << 30.0 << 5.0 << 100.0;
    // The only stops are 0 and the maximum, as the first step of 5 is cut to 2; 1.5 is nearer to
    // 2.
    QTest::newRow("step wider than the range") << 0.0 << 2.0 << 5.0 << false << "value" << 1.5 << 2.0 << 100.0;
}

void TestRangeModel::valueAndPosition()
{
    QFETCH(qreal, minimum);
    QFETCH(qreal, maximum);
    QFETCH(qreal, step);
    QFETCH(bool, inverted);
    QFETCH(QString, set);
    QFETCH(qreal, input);
    QFETCH(qreal, value);
    QFETCH(qreal, position);

    KelvoRangeModel model;
    model.setRange(minimum, maximum);
    model.setStepSize(step);
    model.setPositionRange(0, 100);
    model.setInverted(inverted);
    if (set == QLatin1String("value"))
        model.setValue(input);
    else
        model.setPosition(input);
    // Catches a NaN or infinity from dividing by a range of no width before the values are
    // compared.
    QVERIFY(std::isfinite(model.value()) && std::isfinite(model.position()));
    // QCOMPARE allows doubles a relative tolerance, which covers rounding in the scaling but
    // vanishes at 0, so rows that expect 0 need exactly 0.
    QCOMPARE(model.value(), value);
    QCOMPARE(model.position(), position);
}

void TestRangeModel::maximumBelowMinimumCollapsesTheRange()
{
    KelvoRangeModel model;
    model.setRange(0, 10);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the maximum -5 is below the minimum"));
    // The new maximum wins: the minimum is pulled down to it, and the value follows to the only
    // point left.
    model.setMaximum(-5);
    QCOMPARE(model.minimum(), -5.0);
    QCOMPARE(model.maximum(), -5.0);
    QCOMPARE(model.value(), -5.0);
}

void TestRangeModel::signalsOnlyForWhatChanged()
{
    KelvoRangeModel model;
    model.setRange(0, 10);
    model.setStepSize(2);
    model.setPositionRange(0, 100);
    // The spies start after the setup, so its own signals are not counted.
    QSignalSpy values(&model, &KelvoRangeModel::valueChanged);
    QSignalSpy positions(&model, &KelvoRangeModel::positionChanged);
    model.setValue(4.3); // published 4
    model.setValue(4.6); // still 4
    QCOMPARE(values.count(), 1);
    // The signal carries the snapped value, not the 4.3 that was set.
    QCOMPARE(values.first().first().toReal(), 4.0);
    QCOMPARE(positions.count(), 1);
    model.setInverted(true); // the value stays, the position moves
    QCOMPARE(values.count(), 1);
    QCOMPARE(positions.count(), 2);
    // The value 4 stood at 40; inverted, it stands at 60.
    QCOMPARE(model.position(), 60.0);
}

void TestRangeModel::dragKeepsTheUnsnappedValue()
{
    // Small moves below a step add up: the drag ends on the next step, not stuck on the first.
    KelvoRangeModel model;
    model.setRange(0, 10);
    model.setStepSize(1);
    model.setPositionRange(0, 100);
    // A step is 10 positions wide and each move is 4. The values behind the moves are 0, 0.4, 0.8,
    // 1.2 and 1.6, published as 0, 0, 1, 1 and 2.
    for (int p = 0; p <= 16; p += 4)
        model.setPosition(p);
    QCOMPARE(model.value(), 2.0);
}

void TestRangeModel::impossibleInputIsRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("warning");
    QTest::newRow("NaN value") << "value" << "a value that is not a number";
    QTest::newRow("NaN position") << "position" << "a position that is not a number";
    QTest::newRow("negative step") << "step" << "the step -1 is below 0";
}

void TestRangeModel::impossibleInputIsRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, warning);
    KelvoRangeModel model;
    model.setRange(0, 10);
    model.setPositionRange(0, 100);
    model.setStepSize(2);
    // 4 lies on a step of 2, so it is published unchanged and stays the same when the step becomes
    // 0.
    model.setValue(4);
    // Escaped so that the text is matched literally, wherever it stands in the message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    if (what == QLatin1String("value"))
        model.setValue(qQNaN());
    else if (what == QLatin1String("position"))
        model.setPosition(qQNaN());
    else
        model.setStepSize(-1);
    QVERIFY(std::isfinite(model.value()) && std::isfinite(model.position()));
    QCOMPARE(model.value(), 4.0);
    // A negative step is not ignored like NaN: it replaces the earlier 2 with 0, which means no
    // snapping.
    QCOMPARE(model.stepSize(), what == QLatin1String("step") ? 0.0 : 2.0);
}

// No application object is created, as these tests use only direct calls and signals and need no
// event loop.
QTEST_APPLESS_MAIN(TestRangeModel)
#include "tst_rangemodel.moc"
