/*
 * Feeds chosen frame times to a KelvoScheduler and checks how many updates each scheduled object
 * gets and with which time step. Recorder objects stand in for the real ones: they are registered
 * with schedule(), called back from scheduleUpdates(), and keep each dt they receive for
 * comparison. Their optional callback lets a test change the schedule in the middle of a pass. The
 * remaining tests cover rate and method changes, pausing, and the warnings for calls with null,
 * unknown or already scheduled objects.
 */
#include "frame/ISchedulable.h"
#include "frame/KelvoScheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Keeps every dt in call order, so the size of the list is the number of updates and its content
// the steps passed.
struct Recorder : ISchedulable
{
    void scheduledUpdate(float dt) override
    {
        dts.append(dt);
        // An empty std::function throws when called, and most tests set no callback.
        if (onUpdate)
            onUpdate();
    }

    QList<float> dts;
    std::function<void()> onUpdate;
};

QList<float> repeated(int count, float value)
{
    // Parentheses are needed for count copies of value; braces would select the initializer-list
    // constructor.
    return QList<float>(count, value);
}

// Two recorders ordered as the scheduler walks them (by address).
std::pair<Recorder *, Recorder *> ordered(Recorder *a, Recorder *b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

} // namespace

class tst_Scheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updatesPerFrame_data();
    void updatesPerFrame();
    void rateChangeKeepsRemainder();
    void methodSwitchAppliesToExistingTasks();
    void pauseSkipsTask();
    void changesDuringPass_data();
    void changesDuringPass();
    void wrongCallsWarn_data();
    void wrongCallsWarn();
    void emptySchedulerStaysSilent();
};

void tst_Scheduler::updatesPerFrame_data()
{
    // Handed to setSchedulingMethod() as a number: 0 gives fixed steps, 1 is None.
    QTest::addColumn<int>("method");
    QTest::addColumn<float>("rate");
    QTest::addColumn<QList<float>>("frames");
    QTest::addColumn<QList<int>>("updatesPerFrame");
    QTest::addColumn<QList<float>>("dts");

    const float sixtieth = 1.0f / 60.0f;
    QTest::newRow("a 0.5 s hitch is capped at 0.1 s")
        << 0 << sixtieth << QList<float>{0.5f} << QList<int>{6} << repeated(6, sixtieth);
    // A step runs only when the pending time exceeds the period. The first frame brings exactly
    // one period and waits; from the second on, two periods are pending, one runs and one stays.
    QTest::newRow("1/60 frames: first update in the second frame")
        << 0 << sixtieth << repeated(5, sixtieth) << QList<int>{0, 1, 1, 1, 1} << repeated(4, sixtieth);
    // The first frame leaves one whole period pending. The second makes it three, and float
    // rounding of that sum leaves slightly more than one period after two steps, so a third runs.
    // Later frames start from almost nothing and give two each.
    QTest::newRow("1/30 frames: two per frame on average")
        << 0 << sixtieth << repeated(6, 1.0f / 30.0f) << QList<int>{1, 3, 2, 2, 2, 2} << repeated(12, sixtieth);
    // These values are exact in binary, so no rounding blurs the rule: 0.03125 and 0.0625 wait,
    // 0.09375 gives one update and leaves 0.03125, and the cycle repeats.
    QTest::newRow("a remainder equal to the period waits")
        << 0 << 0.0625f << repeated(5, 0.03125f) << QList<int>{0, 0, 1, 0, 1} << repeated(2, 0.0625f);
    QTest::newRow("None passes the frame time, capped")
        << 1 << sixtieth << QList<float>{0.02f, 0.5f} << QList<int>{1, 1} << QList<float>{0.02f, 0.1f};
    QTest::newRow("zero rate passes the frame time")
        << 0 << 0.0f << QList<float>{0.02f, 0.5f} << QList<int>{1, 1} << QList<float>{0.02f, 0.1f};
    QTest::newRow("negative rate passes the frame time")
        << 0 << -1.0f << QList<float>{0.02f} << QList<int>{1} << QList<float>{0.02f};
    // A frame of 1/60 s holds about 166667 such periods, so the limit of 32 steps per pass is what
    // ends the loop.
    QTest::newRow("a tiny period runs a bounded number of steps and drops the rest")
        << 0 << 1e-7f << QList<float>{1.0f / 60, 1.0f / 60} << QList<int>{32, 32} << repeated(64, 1e-7f);
    // Taking 1e-12 from 0.1f gives 0.1f again, so the pending time would never shrink. The pass
    // has to notice this and stop after one update.
    QTest::newRow("a period below float resolution ends the pass")
        << 0 << 1e-12f << QList<float>{0.1f} << QList<int>{1} << QList<float>{1e-12f};
}

void tst_Scheduler::updatesPerFrame()
{
    QFETCH(int, method);
    QFETCH(float, rate);
    QFETCH(QList<float>, frames);
    QFETCH(QList<int>, updatesPerFrame);
    QFETCH(QList<float>, dts);

    KelvoScheduler scheduler;
    Recorder recorder;
    scheduler.schedule(&recorder, rate);
    // Set after schedule(), because the method is applied to the objects already in the table.
    scheduler.setSchedulingMethod(method);

    QList<int> counts;
    for (float frame : std::as_const(frames)) {
        // The difference in size gives the updates of this frame alone. Totals would hide an
        // update that runs one frame early or late.
        const auto before = recorder.dts.size();
        scheduler.scheduleUpdates(frame);
        counts.append(int(recorder.dts.size() - before));
    }
    QCOMPARE(counts, updatesPerFrame);
    QCOMPARE(recorder.dts, dts);
}

void tst_Scheduler::rateChangeKeepsRemainder()
{
    KelvoScheduler scheduler;
    Recorder recorder;
    scheduler.schedule(&recorder, 0.0625f);
    scheduler.scheduleUpdates(0.03125f);
    // The sum is now 0.0625, equal to the period, so it still waits.
    scheduler.scheduleUpdates(0.03125f);
    QVERIFY(recorder.dts.isEmpty());

    // 0.0625 s are pending; with the new period they make two updates.
    scheduler.setUpdateRate(&recorder, 0.03125f);
    // The small frame lifts the pending time to 0.078125. Two steps of 0.03125 bring it to
    // 0.046875 and then 0.015625; without it, the second step would equal the remainder and wait.
    scheduler.scheduleUpdates(0.015625f);
    QCOMPARE(recorder.dts, repeated(2, 0.03125f));
}

void tst_Scheduler::methodSwitchAppliesToExistingTasks()
{
    KelvoScheduler scheduler;
    QSignalSpy changed(&scheduler, &KelvoScheduler::schedulingMethodChanged);
    Recorder existing;
    Recorder later;
    scheduler.schedule(&existing, 1.0f / 60.0f);
    scheduler.setSchedulingMethod(KelvoScheduler::None);
    // Setting the same method again must not emit a second signal.
    scheduler.setSchedulingMethod(KelvoScheduler::None);
    QCOMPARE(changed.count(), 1);
    scheduler.schedule(&later, 1.0f / 60.0f);

    scheduler.scheduleUpdates(0.02f);
    QCOMPARE(existing.dts, QList<float>{0.02f});
    // An object added after the switch starts with fixed steps, although the scheduler was set to
    // None: 0.02 s gives one step of 1/60 s instead of the frame time. The switch reaches only
    // what is in the table when it is made.
    QCOMPARE(later.dts, QList<float>{1.0f / 60.0f});
}

void tst_Scheduler::pauseSkipsTask()
{
    KelvoScheduler scheduler;
    Recorder recorder;
    scheduler.schedule(&recorder, 0.0625f);
    scheduler.setPauseState(&recorder, true);
    // Long enough for an update at this rate, so an empty list is due to the pause.
    scheduler.scheduleUpdates(0.1f);
    QVERIFY(recorder.dts.isEmpty());

    // Paused frames are not accumulated either.
    scheduler.setPauseState(&recorder, false);
    scheduler.scheduleUpdates(0.03125f);
    QVERIFY(recorder.dts.isEmpty());
    // Now 0.09375 s are pending, which is one update. Had the paused 0.1 s been kept, the frame
    // before would already have run one.
    scheduler.scheduleUpdates(0.0625f);
    QCOMPARE(recorder.dts, QList<float>{0.0625f});
}

void tst_Scheduler::changesDuringPass_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("laterScheduledAtStart");
    // Expected updates of the later object in the first and second pass. An entry made during a
    // pass waits for the next one, even when the object was in the table as the pass began.
    QTest::addColumn<QList<int>>("laterUpdatesPerPass");

    QTest::newRow("unscheduled by an earlier object") << "unschedule" << true << QList<int>{0, 0};
    QTest::newRow("destroyed by an earlier object") << "destroy" << true << QList<int>{0, 0};
    QTest::newRow("unscheduled and scheduled again") << "reschedule" << true << QList<int>{0, 1};
    // It must start outside the table, since scheduling an object twice is refused with a warning.
    QTest::newRow("scheduled during the pass") << "schedule" << false << QList<int>{0, 1};
}

void tst_Scheduler::changesDuringPass()
{
    QFETCH(QString, change);
    QFETCH(bool, laterScheduledAtStart);
    QFETCH(QList<int>, laterUpdatesPerPass);

    KelvoScheduler scheduler;
    auto a = std::make_unique<Recorder>();
    auto b = std::make_unique<Recorder>();
    // The scheduler walks its objects by address.
    std::unique_ptr<Recorder> &earlier = a.get() < b.get() ? a : b;
    // References to the owning pointers, so that later.reset() below really destroys the object.
    // The callback sits on the earlier one because it has to run before the later one has had its
    // turn.
    std::unique_ptr<Recorder> &later = a.get() < b.get() ? b : a;
    // A rate of 0 gives one update per pass, so the counts depend on the table alone.
    scheduler.schedule(earlier.get(), 0.0f);
    if (laterScheduledAtStart)
        scheduler.schedule(later.get(), 0.0f);

    // Counted outside the recorder, which may be destroyed before the count is read.
    int laterUpdates = 0;
    later->onUpdate = [&laterUpdates] { ++laterUpdates; };
    bool changed = false;
    earlier->onUpdate = [&] {
        // The change is made in the first pass only. A repeat would unschedule an object that is
        // already gone or schedule one twice.
        if (std::exchange(changed, true))
            return;
        if (change == QLatin1String("destroy")) {
            // The scheduler works with the plain pointer, so the entry has to go before the object
            // does.
            scheduler.unschedule(later.get());
            later.reset();
        } else if (change == QLatin1String("unschedule")) {
            scheduler.unschedule(later.get());
        } else if (change == QLatin1String("reschedule")) {
            scheduler.unschedule(later.get());
            scheduler.schedule(later.get(), 0.0f);
        } else {
            scheduler.schedule(later.get(), 0.0f);
        }
    };

    QList<int> perPass;
    // The first pass shows the effect on a walk in progress, the second the state it leaves
    // behind.
    for (int pass = 0; pass < 2; ++pass) {
        const int before = laterUpdates;
        scheduler.scheduleUpdates(0.02f);
        perPass.append(laterUpdates - before);
    }
    QCOMPARE(perPass, laterUpdatesPerPass);
}

void tst_Scheduler::wrongCallsWarn_data()
{
    QTest::addColumn<QString>("call");
    // Compared as a whole with the logged text, so a row must match its spelling and punctuation
    // exactly.
    QTest::addColumn<QString>("message");

    QTest::newRow("schedule null") << "schedule null"
                                   << "WARNING: No schedulable element found! Schedulable element not added!";
    QTest::newRow("schedule twice") << "schedule twice"
                                    << "WARNING: Schedulable element already sheduling! Schedulable element not added!";
    QTest::newRow("unschedule null") << "unschedule null"
                                     << "WARNING: No shedulable element found! Schedulable element not removed!";
    QTest::newRow("unschedule unknown") << "unschedule unknown"
                                        << "WARNING: Schedulable element not found! Schedulable element not removed!";
    QTest::newRow("pause unknown") << "pause unknown"
                                   << "WARNING: No shedulable element found! Pause state of Schedulable element not changed!";
    QTest::newRow("pause null") << "pause null"
                                << "WARNING: No shedulable element found! Pause state of Schedulable element not changed!";
    QTest::newRow("rate unknown") << "rate unknown"
                                  << "WARNING: No shedulable element found! UpdateRate of Schedulable element not removed!";
}

void tst_Scheduler::wrongCallsWarn()
{
    QFETCH(QString, call);
    QFETCH(QString, message);

    KelvoScheduler scheduler;
    Recorder scheduled;
    Recorder unknown;
    // One entry is needed: with an empty table the calls for unknown or null objects stay silent.
    scheduler.schedule(&scheduled, 0.0625f);

    // Has to be announced before the call. A message that never comes fails the test, and the next
    // line makes any other warning fail it too.
    QTest::ignoreMessage(QtWarningMsg, message.toUtf8().constData());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    if (call == QLatin1String("schedule null"))
        scheduler.schedule(nullptr, 0.0625f);
    else if (call == QLatin1String("schedule twice"))
        scheduler.schedule(&scheduled, 0.03125f);
    else if (call == QLatin1String("unschedule null"))
        scheduler.unschedule(nullptr);
    else if (call == QLatin1String("unschedule unknown"))
        scheduler.unschedule(&unknown);
    else if (call == QLatin1String("pause unknown"))
        scheduler.setPauseState(&unknown, true);
    else if (call == QLatin1String("pause null"))
        scheduler.setPauseState(nullptr, true);
    else if (call == QLatin1String("rate unknown"))
        scheduler.setUpdateRate(&unknown, 0.03125f);

    // The table is unchanged: the first object still runs at its first rate,
    // and nothing else was added.
    QVERIFY(!scheduler.isScheduled(&unknown));
    QVERIFY(!scheduler.isScheduled(nullptr));
    // One update is due at the first period of 0.0625. Had the second schedule() replaced it with
    // 0.03125, this frame would give two.
    scheduler.scheduleUpdates(0.09375f);
    QCOMPARE(scheduled.dts, QList<float>{0.0625f});
    QVERIFY(unknown.dts.isEmpty());
}

void tst_Scheduler::emptySchedulerStaysSilent()
{
    KelvoScheduler scheduler;
    Recorder unknown;
    // The calls below warn once the table has an entry; here the first warning fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    scheduler.unschedule(&unknown);
    scheduler.unschedule(nullptr);
    scheduler.setPauseState(&unknown, true);
    scheduler.setUpdateRate(&unknown, 0.5f);
    scheduler.scheduleUpdates(0.1f);
    QVERIFY(!scheduler.isScheduled(&unknown));
}

QTEST_GUILESS_MAIN(tst_Scheduler)

#include "tst_scheduler.moc"
