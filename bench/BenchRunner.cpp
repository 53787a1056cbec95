/*
 * Measures each chosen scene on both sides and gathers times, memory and draw calls into one
 * result per scene. run() picks a routine by the scene's kind; the frame and physics routines set
 * both sides up, note how far memory grew, and then alternate in rounds, with share() setting the
 * length of a turn and withinBudget() ending it early. The times collect in a MeasuredSide per
 * side, which record() turns into statistics at the end. Startup scenes have no rounds or budget
 * and alternate whole process starts instead. A failure ends its own scene only, and the run goes
 * on.
 */
#include "BenchRunner.h"

#include "Box2DPeer.h"
#include "KelvoProcessSide.h"
#include "KelvoSide.h"
#include "MemoryProbe.h"
#include "QuickPeer.h"
#include "SceneAnimator.h"
#include "StartupProbe.h"

#include "physics/Box2DWorld.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QQuickItem>

namespace {
// The same seed on both sides gives both the same motion.
constexpr unsigned motionSeed = 20261222;
// Items changed to estimate a frame's cost before running one.
constexpr int probedItems = 100;

// Times one call on a clock that counts nanoseconds, so a frame far below a millisecond still gets
// a usable figure: 250000 ns become 0.25. Whatever `work` returns is dropped.
template<typename Work>
double millisecondsOf(Work &&work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Starts a new memory peak; returns the resident size it starts from.
qint64 beginPeak()
{
    // The order matters: free heap is given back first, then the peak is reset, and the size is
    // read last, so that memory left over from earlier work weighs less on the next side.
    MemoryProbe::releaseFreeHeap();
    MemoryProbe::resetPeak();
    return MemoryProbe::residentKiB();
}

// Clamped at 0, since the peak read later can lie below the start value, for instance where the
// peak could not be reset as expected.
qint64 peakGrowthSince(qint64 start)
{
    return qMax<qint64>(0, MemoryProbe::peakKiB() - start);
}

// Takes a copy because nth_element reorders it. With an even count it gives the upper of the two
// middle values: 4, 1, 3, 2 yields 3. No values yield -1.
int medianOf(std::vector<int> values)
{
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Works on a copy of the result, so the scene and whatever was measured before the failure stay in
// it.
SceneResult failed(SceneResult result, const QString &message)
{
    result.status = SceneResult::Failed;
    result.message = message;
    return result;
}
} // namespace

// A side's measured frames and the time they took.
struct MeasuredSide {
    std::vector<double> milliseconds;
    double seconds = 0;
    bool cutShort = false;

    void add(double frameMilliseconds)
    {
        milliseconds.push_back(frameMilliseconds);
        seconds += frameMilliseconds / 1000;
    }
};

// Fills in what is known before any scene runs. The GL renderer is added by runFrames() once a
// Kelvo side has started, so environment() is complete only after run().
BenchRunner::BenchRunner(const BenchOptions &options)
    : m_options(options)
{
    m_environment.insert(QStringLiteral("qt_version"), QString::fromLatin1(qVersion()));
    m_environment.insert(QStringLiteral("window_size"), QStringLiteral("%1x%2").arg(options.windowSize().width()).arg(options.windowSize().height()));
    m_environment.insert(QStringLiteral("warmup_frames"), options.warmupFrames());
    m_environment.insert(QStringLiteral("rounds"), options.rounds());
    m_environment.insert(QStringLiteral("side_budget_seconds"), options.sideBudgetSeconds());
    m_environment.insert(QStringLiteral("peak_memory_resettable"), MemoryProbe::resetPeak());
}

QList<SceneResult> BenchRunner::run(const std::function<void(const SceneResult &)> &finished)
{
    QList<SceneResult> results;
    const QList<BenchScene> scenes = BenchScene::catalog();
    for (const BenchScene &scene : scenes) {
        // Scenes run in catalog order, whatever order the names were given in.
        if (!m_options.sceneNames().isEmpty() && !m_options.sceneNames().contains(scene.name))
            continue;
        SceneResult result(scene);
        if (!QFileInfo(documentPath(scene)).isFile()) {
            result = failed(result, QStringLiteral("%1 does not exist").arg(documentPath(scene)));
        } else {
            switch (scene.kind) {
            case BenchScene::Drawing:
            case BenchScene::Synchronisation:
                result = runFrames(scene);
                break;
            case BenchScene::Physics:
                result = runPhysics(scene);
                break;
            case BenchScene::Startup:
                result = runStartup(scene);
                break;
            }
        }
        finished(result);
        results.append(result);
    }
    return results;
}

QString BenchRunner::documentPath(const BenchScene &scene) const
{
    return QDir(m_options.scenesDirectory()).absoluteFilePath(scene.document);
}

QString BenchRunner::peerDocumentPath(const BenchScene &scene) const
{
    if (scene.peerDocument.isEmpty())
        return documentPath(scene);
    return QDir(m_options.scenesDirectory()).absoluteFilePath(scene.peerDocument);
}

int BenchRunner::measuredFrames(const BenchScene &scene) const
{
    return m_options.frames() > 0 ? m_options.frames() : scene.frames;
}

// The limit grows with the rounds and is compared with all the time the side has used so far. With
// 20 s and 5 rounds it is 4 s in round 0 and 8 s in round 1, so time left over from a quick turn
// carries on to the next. A side without a measured frame may always go on, which gives even a
// very slow one a single time to report.
bool BenchRunner::withinBudget(MeasuredSide &side, int round) const
{
    if (side.milliseconds.empty())
        return true;
    const bool within = side.seconds < m_options.sideBudgetSeconds() * (round + 1) / m_options.rounds();
    side.cutShort = side.cutShort || !within;
    return within;
}

void BenchRunner::warmUp(const std::function<void()> &frame, int minimumFrames) const
{
    // A quarter of the budget at most, but a frame at least: the first frame builds what later ones reuse.
    QElapsedTimer clock;
    clock.start();
    // The larger of the two counts wins: with the default of 30, a scene that asks for 90 gets 90.
    // At the default budget of 20 s the loop stops after the first frame that takes it past 5 s.
    for (int i = 0; i < qMax(m_options.warmupFrames(), minimumFrames); ++i) {
        if (i > 0 && double(clock.elapsed()) / 1000 > m_options.sideBudgetSeconds() / 4)
            return;
        frame();
    }
}

void BenchRunner::record(const MeasuredSide &side, SideResult *into, const QString &label, SceneResult *result)
{
    into->frameTimes = FrameStatistics(side.milliseconds);
    if (side.cutShort)
        result->details.insert(label + QStringLiteral("_cut_short_after_frames"), int(side.milliseconds.size()));
}

// Subtracts two running totals, so the turns add up to `frames` exactly whatever the division
// drops. 11 frames in 5 rounds give 2, 2, 2, 2 and 3.
int BenchRunner::share(int frames, int round) const
{
    const int rounds = m_options.rounds();
    return frames * (round + 1) / rounds - frames * round / rounds;
}

SceneResult BenchRunner::runFrames(const BenchScene &scene)
{
    if (scene.kelvoInOwnProcess)
        return runFramesWithKelvoApart(scene);
    SceneResult result(scene);
    const QString document = documentPath(scene);
    const bool drawing = scene.kind == BenchScene::Drawing;
    const int frames = measuredFrames(scene);

    qint64 memoryStart = beginPeak();
    KelvoSide kelvo(document, m_options.windowSize());
    if (!kelvo.start())
        return failed(result, kelvo.error());
    if (!m_environment.contains(QStringLiteral("gl_renderer")))
        m_environment.insert(QStringLiteral("gl_renderer"), kelvo.glRenderer());
    SceneAnimator kelvoMotion(scene.motion, kelvo.root(), motionSeed);
    const QList<QQuickItem *> changed = kelvoMotion.items();
    // Only the first and last changed items are asked, as a sample for all of them. Scenes that do
    // not draw, or that change nothing, pass without asking.
    const bool kelvoDraws = !drawing || changed.isEmpty() || (kelvo.drawsItem(changed.first()) && kelvo.drawsItem(changed.last()));
    // A frame that alone would overrun the budget is not run at all: the run has to end.
    const double kelvoFrameEstimate = kelvoDraws ? kelvoMotion.estimateSecondsPerFrame(probedItems) : 0;
    const bool kelvoRuns = kelvoDraws && kelvoFrameEstimate <= m_options.sideBudgetSeconds();
    int kelvoFrame = 0;
    // The frame number runs on from warm-up into measuring, so the motion never jumps back. Moving
    // the items is part of the step and is therefore timed along with the frame; the peer's step
    // does the same with its own counter.
    const auto kelvoStep = [&] {
        kelvoMotion.advance(kelvoFrame++);
        if (drawing)
            kelvo.drawFrame();
        else
            kelvo.tickFrame();
    };
    if (kelvoRuns)
        warmUp(kelvoStep, scene.warmupFrames);
    result.kelvo.peakMemoryKiB = peakGrowthSince(memoryStart);

    // A fresh start value, taken with Kelvo still alive, keeps Kelvo's memory out of the peer's
    // growth.
    memoryStart = beginPeak();
    QuickPeer peer(peerDocumentPath(scene), m_options.windowSize());
    if (!peer.start())
        return failed(result, peer.error());
    SceneAnimator peerMotion(scene.motion, peer.root(), motionSeed);
    int peerFrame = 0;
    const auto peerStep = [&] {
        peerMotion.advance(peerFrame++);
        if (drawing)
            peer.drawFrame();
        else
            peer.syncFrame();
    };
    warmUp(peerStep, scene.warmupFrames);
    result.peer.peakMemoryKiB = peakGrowthSince(memoryStart);

    // Without items advance() would have nothing to move and the times would describe a still
    // scene. Scenes that are still on purpose are let through.
    if (scene.motion != SceneAnimator::Still && (kelvoMotion.itemCount() == 0 || peerMotion.itemCount() == 0))
        return failed(result, QStringLiteral("the scene has no items to change"));

    MeasuredSide kelvoTimes;
    MeasuredSide peerTimes;
    std::vector<int> drawCalls;
    for (int round = 0; round < m_options.rounds(); ++round) {
        const int turn = share(frames, round);
        // The turn's length is tested before the budget because withinBudget() marks the side as
        // cut short: a turn that ran all its frames must not reach that call. When Kelvo does not
        // run, the peer is still measured.
        for (int i = 0; i < turn && kelvoRuns && withinBudget(kelvoTimes, round); ++i) {
            kelvoTimes.add(millisecondsOf(kelvoStep));
            // Read outside the timed call and before the next frame replaces the count.
            if (drawing)
                drawCalls.push_back(kelvo.drawCallsLastFrame());
        }
        for (int i = 0; i < turn && withinBudget(peerTimes, round); ++i)
            peerTimes.add(millisecondsOf(peerStep));
    }
    record(kelvoTimes, &result.kelvo, QStringLiteral("kelvo"), &result);
    record(peerTimes, &result.peer, QStringLiteral("peer"), &result);
    if (drawing && kelvoRuns) {
        // The maximum has to be taken first, as the next line moves the vector away.
        result.kelvo.drawCallsMax = drawCalls.empty() ? -1 : *std::max_element(drawCalls.begin(), drawCalls.end());
        result.kelvo.drawCalls = medianOf(std::move(drawCalls));
        result.details.insert(QStringLiteral("kelvo_quads_per_frame"), kelvo.quadsLastFrame());
    }
    // The causes are tested from the earliest on. The quads are only compared when Kelvo ran,
    // because otherwise there is no measured frame for the count to belong to.
    if (!kelvoDraws) {
        result.status = SceneResult::NotDrawnByKelvo;
        result.message = QStringLiteral("the engine mirrors the items without drawing them");
    } else if (!kelvoRuns) {
        result.status = SceneResult::KelvoTooSlow;
        result.message = QStringLiteral("changing the items alone would take about %1 s per frame (estimated from %2 items)")
                             .arg(kelvoFrameEstimate, 0, 'f', 1)
                             .arg(qMin(probedItems, int(changed.size())));
    } else if (drawing && kelvo.quadsLastFrame() < scene.drawnItems) {
        result.status = SceneResult::NotDrawnByKelvo;
        result.message = QStringLiteral("Kelvo drew %1 quads of the %2 items").arg(kelvo.quadsLastFrame()).arg(scene.drawnItems);
    }
    return result;
}

// Kelvo's frames in its own process, in turns with the peer's in this one: the child waits between its
// turns, so that each side's turn has the machine as the other side left it.
SceneResult BenchRunner::runFramesWithKelvoApart(const BenchScene &scene)
{
    SceneResult result(scene);
    const int frames = measuredFrames(scene);
    KelvoProcessSide kelvo(documentPath(scene), m_options.windowSize(), qMax(m_options.warmupFrames(), scene.warmupFrames));
    if (!kelvo.start())
        return failed(result, kelvo.error());
    result.kelvo.peakMemoryKiB = kelvo.peakKiB();

    const qint64 memoryStart = beginPeak();
    QuickPeer peer(peerDocumentPath(scene), m_options.windowSize());
    if (!peer.start())
        return failed(result, peer.error());
    warmUp([&peer] { peer.drawFrame(); }, scene.warmupFrames);
    result.peer.peakMemoryKiB = peakGrowthSince(memoryStart);

    MeasuredSide kelvoTimes;
    MeasuredSide peerTimes;
    for (int round = 0; round < m_options.rounds(); ++round) {
        const int turn = share(frames, round);
        // Asked once per turn and not per frame, since the child measures the whole turn in one
        // request. A turn that has begun is therefore finished even when it passes the limit.
        if (withinBudget(kelvoTimes, round)) {
            // The child side's list grows over the rounds; remembering its size keeps earlier
            // turns from being added again.
            const size_t before = kelvo.milliseconds().size();
            if (!kelvo.measureFrames(turn))
                return failed(result, kelvo.error());
            for (size_t i = before; i < kelvo.milliseconds().size(); ++i)
                kelvoTimes.add(kelvo.milliseconds()[i]);
        }
        for (int i = 0; i < turn && withinBudget(peerTimes, round); ++i)
            peerTimes.add(millisecondsOf([&peer] { peer.drawFrame(); }));
    }
    record(kelvoTimes, &result.kelvo, QStringLiteral("kelvo"), &result);
    record(peerTimes, &result.peer, QStringLiteral("peer"), &result);
    const std::vector<int> &drawCalls = kelvo.drawCalls();
    result.kelvo.drawCallsMax = drawCalls.empty() ? -1 : *std::max_element(drawCalls.begin(), drawCalls.end());
    result.kelvo.drawCalls = medianOf(drawCalls);
    result.details.insert(QStringLiteral("kelvo_quads_per_frame"), kelvo.quadsLastFrame());
    result.details.insert(QStringLiteral("kelvo_in_own_process"), true);
    if (kelvo.quadsLastFrame() < scene.drawnItems) {
        result.status = SceneResult::NotDrawnByKelvo;
        result.message = QStringLiteral("Kelvo drew %1 quads of the %2 items").arg(kelvo.quadsLastFrame()).arg(scene.drawnItems);
    }
    return result;
}

SceneResult BenchRunner::runPhysics(const BenchScene &scene)
{
    SceneResult result(scene);
    const int steps = measuredFrames(scene);

    qint64 memoryStart = beginPeak();
    KelvoSide kelvo(documentPath(scene), m_options.windowSize());
    if (!kelvo.start())
        return failed(result, kelvo.error());
    // Searched below the root, so the document may nest its world anywhere. The inner b2World is
    // needed as well, because the peer is copied from it.
    auto *world = kelvo.root() ? kelvo.root()->findChild<Box2DWorld *>() : nullptr;
    if (!world || !world->world())
        return failed(result, QStringLiteral("the scene has no physics world"));
    int kelvoSteps = 0;
    // Counting the signal is how the loop below tells a tick that stepped the world from one that
    // did not.
    QObject::connect(world, &Box2DWorld::stepped, world, [&kelvoSteps] { ++kelvoSteps; });
    result.kelvo.peakMemoryKiB = peakGrowthSince(memoryStart);

    // Copied before Kelvo's first step, so both start from the same bodies.
    memoryStart = beginPeak();
    Box2DPeer peer(*world->world(), world->timeStep(), world->velocityIterations(), world->positionIterations());
    result.peer.peakMemoryKiB = peakGrowthSince(memoryStart);

    MeasuredSide kelvoTimes;
    MeasuredSide peerTimes;
    int kelvoTarget = 0;
    // The scheduler may hand a step out a frame late; a frame without a step is not a step's time.
    int idleFramesLeft = 2 * steps + 2;
    for (int round = 0; round < m_options.rounds(); ++round) {
        // The target is a running total: 600 steps in 5 rounds make it 120, 240 and so on. Steps
        // that an exhausted budget left out of one turn can thus be made up in the next.
        kelvoTarget += share(steps, round);
        const int stepsBefore = kelvoSteps;
        while (kelvoSteps < kelvoTarget && idleFramesLeft > 0 && withinBudget(kelvoTimes, round)) {
            const int before = kelvoSteps;
            const double milliseconds = millisecondsOf([&] { kelvo.tickFrame(); });
            if (kelvoSteps > before)
                kelvoTimes.add(milliseconds);
            else
                --idleFramesLeft;
        }
        // Step for step with Kelvo: a pile costs more than a fall, so both sides time the same steps.
        for (int i = stepsBefore; i < kelvoSteps; ++i)
            peerTimes.add(millisecondsOf([&] { peer.step(); }));
    }
    // Idle ticks add nothing to Kelvo's time, so the budget could never stop a world that does not
    // step; this allowance does, 1202 ticks for 600 steps. Running out of budget instead is no
    // failure and leaves a shorter measurement.
    if (idleFramesLeft <= 0)
        return failed(result, QStringLiteral("the world stepped %1 times of %2").arg(kelvoSteps).arg(steps));
    record(kelvoTimes, &result.kelvo, QStringLiteral("kelvo"), &result);
    record(peerTimes, &result.peer, QStringLiteral("peer"), &result);
    result.details.insert(QStringLiteral("steps"), kelvoSteps);
    result.details.insert(QStringLiteral("bodies"), peer.bodyCount());
    result.details.insert(QStringLiteral("kelvo_awake_bodies"), awakeDynamicBodies(*world->world()));
    result.details.insert(QStringLiteral("box2d_awake_bodies"), peer.awakeBodyCount());
    // The comparison is exact and pairs bodies by their place in the list. It makes sense here
    // because the peer has taken one step for each of Kelvo's.
    result.details.insert(QStringLiteral("box2d_bodies_apart_from_kelvo"), peer.bodiesApartFrom(*world->world()));
    return result;
}

SceneResult BenchRunner::runStartup(const BenchScene &scene)
{
    SceneResult result(scene);
    const int starts = measuredFrames(scene);
    std::vector<double> kelvoTimes;
    std::vector<double> peerTimes;
    for (int i = 0; i < starts; ++i) {
        // The sides take turns at going first, so that whatever the first start of a pair meets (a
        // colder cache, the previous start still leaving) falls on both.
        const bool kelvoFirst = i % 2 == 0;
        StartupProbe::Start kelvo;
        StartupProbe::Start peer;
        for (const StartupProbe::Side side : {kelvoFirst ? StartupProbe::Kelvo : StartupProbe::QtQuick,
                                              kelvoFirst ? StartupProbe::QtQuick : StartupProbe::Kelvo}) {
            // Both sides load the same document. The first start that reports an error fails the
            // scene, and the times gathered until then are dropped.
            StartupProbe::Start start = StartupProbe::measure(side, documentPath(scene), m_options.windowSize());
            if (!start.error.isEmpty())
                return failed(result, start.error);
            (side == StartupProbe::Kelvo ? kelvo : peer) = std::move(start);
        }
        // Stored only once both starts of the pair have succeeded, so the two lists stay equally
        // long.
        kelvoTimes.push_back(kelvo.milliseconds);
        peerTimes.push_back(peer.milliseconds);
        // Memory keeps the highest peak of all starts, while the draw calls below are those of the
        // last start, with one number serving as both median and maximum.
        result.kelvo.peakMemoryKiB = qMax(result.kelvo.peakMemoryKiB, kelvo.peakKiB);
        result.peer.peakMemoryKiB = qMax(result.peer.peakMemoryKiB, peer.peakKiB);
        result.kelvo.drawCalls = result.kelvo.drawCallsMax = kelvo.drawCalls;
    }
    result.kelvo.frameTimes = FrameStatistics(std::move(kelvoTimes));
    result.peer.frameTimes = FrameStatistics(std::move(peerTimes));
    return result;
}
