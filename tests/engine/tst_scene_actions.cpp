/*
 * Tests how timed actions behave on nodes: which frame a sprite shows after a given time, how
 * repeats and sequences hand over, and what stopping, pausing or being off the scene does. The
 * usual path is a fresh scene, a sprite on a frame outside the animation, an action run on it, and
 * then a number of time steps. The shown frame is read back as an index and the actions still
 * running are counted. The tests supply the steps themselves, so expected values follow from the
 * step length and the 0.1 s per frame.
 */
#include "tst_scene_support.h"

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/CallFunc.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"

#include <QtTest>

using namespace engine;
using namespace scenetest;

namespace {

// A 4x1 sheet with frames of 1x1: frame i is the column i.
struct Strip
{
    // Members initialise in declaration order, so the texture must stay ahead of the frames cut
    // from it.
    TexturePtr texture = Texture::fromImage(QImage(4, 1, QImage::Format_ARGB32_Premultiplied));
    SpriteFramePtr original = SpriteFrame::create(texture, QRectF(3, 0, 1, 1));
    std::vector<SpriteFramePtr> frames{SpriteFrame::create(texture, QRectF(0, 0, 1, 1)),
                                       SpriteFrame::create(texture, QRectF(1, 0, 1, 1)),
                                       SpriteFrame::create(texture, QRectF(2, 0, 1, 1))};

    // Returns the index of the first animation frame that matches. -1 means the original frame,
    // column 3, which the animation never uses; -2 means none of the four, so an unexpected
    // picture cannot pass for a restored one.
    int shownIndex(const Sprite &sprite) const
    {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (sprite.isFrameDisplayed(frames[i]))
                return int(i);
        }
        return sprite.isFrameDisplayed(original) ? -1 : -2;
    }
};

} // namespace

class TestSceneActions : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { Director::resetInstance(); }

    void animateShowsFramesByElapsedTime_data();
    void animateShowsFramesByElapsedTime();
    void repeatThenCallbackOnce();
    void repeatForeverWrapsAround_data();
    void repeatForeverWrapsAround();
    void stopByTag();
    void pausedNodeKeepsItsPlace();
    void actionWaitsUntilNodeRuns();
    void sequenceRunsZeroDurationStepsOnTime();
    void animateOnNonSpriteWarns();
};

void TestSceneActions::animateShowsFramesByElapsedTime_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("expectedIndex"); // -1: the sprite's original frame
    QTest::addColumn<bool>("running");

    // Three frames of 0.1 s, stepped by 0.04 s.
    QTest::newRow("started: first frame at once") << false << 0 << 0 << true;
    QTest::newRow("0.08 s: still the first") << false << 2 << 0 << true;
    // The index is the elapsed time divided by 0.1 s, rounded down: 3 steps make 0.12 s and index
    // 1.
    QTest::newRow("0.12 s: second") << false << 3 << 1 << true;
    QTest::newRow("0.24 s: third") << false << 6 << 2 << true;
    // Eight steps make 0.32 s, past the total of 0.3 s; seven would make 0.28 s and leave the
    // action running.
    QTest::newRow("0.32 s: done, last frame stays") << false << 8 << 2 << false;
    QTest::newRow("restoring: done, original frame back") << true << 8 << -1 << false;
    QTest::newRow("restoring: mid-way shows the animation") << true << 4 << 1 << true;
}

void TestSceneActions::animateShowsFramesByElapsedTime()
{
    QFETCH(bool, restore);
    QFETCH(int, steps);
    QFETCH(int, expectedIndex);
    QFETCH(bool, running);

    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const SpritePtr sprite = Sprite::create(strip.original);
    scene->addChild(sprite);
    sprite->runAction(Animate::create(Animation::create(strip.frames, 0.1f), restore));

    stepFrames(steps, 0.04f);
    QCOMPARE(strip.shownIndex(*sprite), expectedIndex);
    QCOMPARE(sprite->numberOfRunningActions(), running ? 1 : 0);
}

void TestSceneActions::repeatThenCallbackOnce()
{
    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const SpritePtr sprite = Sprite::create(strip.original);
    scene->addChild(sprite);
    int calls = 0;
    QList<int> shown;
    sprite->runAction(Sequence::create(Repeat::create(Animate::create(Animation::create(strip.frames, 0.1f)), 2),
                                       CallFunc::create([&](Node *target) {
                                           // On a mismatch QCOMPARE returns from this lambda only,
                                           // so the call also goes uncounted.
                                           QCOMPARE(target, sprite.get());
                                           ++calls;
                                       })));
    // Frames of 0.035 s never land on a frame boundary; both rounds take 0.6 s, so the 18th frame
    // (0.63 s) ends them.
    for (int frame = 1; frame <= 20; ++frame) {
        Director::instance().update(0.035f);
        shown << strip.shownIndex(*sprite);
        // The loop runs two frames past the end, so a callback fired a second time would show
        // here.
        QCOMPARE(calls, frame < 18 ? 0 : 1);
    }
    // Round two starts with the time left over from round one: frame 9 is at 0.315 s, 0.015 s into
    // the round, and frame 12 at 0.42 s is 0.12 s in, which gives index 1.
    QCOMPARE(shown.mid(0, 18), (QList<int>{0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    QCOMPARE(calls, 1);
    QCOMPARE(sprite->numberOfRunningActions(), 0);
}

void TestSceneActions::repeatForeverWrapsAround_data()
{
    QTest::addColumn<float>("dt");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("expectedIndex");

    // Ten whole rounds take 3.0 s, so 3.05 s is 0.05 s into a round and 3.25 s is 0.25 s in.
    QTest::newRow("tenth round, first frame") << 0.05f << 61 << 0; // 3.05 s
    QTest::newRow("tenth round, last frame") << 0.05f << 65 << 2;  // 3.25 s
    QTest::newRow("one long frame spans rounds") << 0.75f << 1 << 1; // 2.5 rounds: 0.15 s in
}

void TestSceneActions::repeatForeverWrapsAround()
{
    QFETCH(float, dt);
    QFETCH(int, steps);
    QFETCH(int, expectedIndex);

    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const SpritePtr sprite = Sprite::create(strip.original);
    scene->addChild(sprite);
    sprite->runAction(RepeatForever::create(Animate::create(Animation::create(strip.frames, 0.1f))));
    stepFrames(steps, dt);
    QCOMPARE(strip.shownIndex(*sprite), expectedIndex);
    QCOMPARE(sprite->numberOfRunningActions(), 1);
}

void TestSceneActions::stopByTag()
{
    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const SpritePtr sprite = Sprite::create(strip.original);
    scene->addChild(sprite);
    const ActionPtr walk = RepeatForever::create(Animate::create(Animation::create(strip.frames, 0.1f), true));
    walk->setTag(5);
    sprite->runAction(walk);
    int untagged = 0;
    // The callback takes no time, yet the endless repeat runs it once per step instead of looping
    // within one: 3 steps before the stop and 4 after it make 7.
    sprite->runAction(RepeatForever::create(CallFunc::create([&untagged](Node *) { ++untagged; })));

    stepFrames(3, 0.05f);
    QCOMPARE(sprite->actionByTag(5), walk);
    QCOMPARE(strip.shownIndex(*sprite), 1);

    sprite->stopActionByTag(5);
    QVERIFY(!sprite->actionByTag(5));
    QCOMPARE(strip.shownIndex(*sprite), -1); // stopping restores the original frame
    stepFrames(4, 0.05f);
    QCOMPARE(strip.shownIndex(*sprite), -1);
    QCOMPARE(untagged, 7); // the other action runs on

    sprite->stopActionByTag(99);
    QCOMPARE(sprite->numberOfRunningActions(), 1);
}

void TestSceneActions::pausedNodeKeepsItsPlace()
{
    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const SpritePtr sprite = Sprite::create(strip.original);
    scene->addChild(sprite);
    sprite->runAction(Animate::create(Animation::create(strip.frames, 0.1f)));
    sprite->scheduleUpdate();

    stepFrames(3, 0.04f); // 0.12 s: second frame
    sprite->pauseSchedulerAndActions();
    // If paused time counted, these ten steps would add 0.4 s and finish the animation.
    stepFrames(10, 0.04f);
    QCOMPARE(strip.shownIndex(*sprite), 1);
    QCOMPARE(sprite->numberOfRunningActions(), 1);

    sprite->resumeSchedulerAndActions();
    stepFrames(3, 0.04f); // 0.24 s of running: third frame
    QCOMPARE(strip.shownIndex(*sprite), 2);
}

void TestSceneActions::actionWaitsUntilNodeRuns()
{
    const ScenePtr scene = runFreshScene();
    int calls = 0;
    const NodePtr node = Node::create();
    // The node has no parent yet, so its action is kept waiting, neither run nor dropped.
    node->runAction(CallFunc::create([&calls](Node *) { ++calls; }));
    stepFrames(3);
    QCOMPARE(calls, 0);
    scene->addChild(node);
    stepFrames(1);
    QCOMPARE(calls, 1);
}

void TestSceneActions::sequenceRunsZeroDurationStepsOnTime()
{
    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const SpritePtr sprite = Sprite::create(strip.original);
    scene->addChild(sprite);
    QStringList events;
    // Builds a callback that logs its name with the frame shown at that moment, such as
    // "middle@2". The name is captured by value because the action runs after mark() has returned;
    // the locals captured by reference last for the whole test.
    const auto mark = [&events, &strip, &sprite](const QString &name) {
        return CallFunc::create([&events, &strip, &sprite, name](Node *) {
            events << QStringLiteral("%1@%2").arg(name).arg(strip.shownIndex(*sprite));
        });
    };
    sprite->runAction(Sequence::create({mark("start"), Animate::create(Animation::create(strip.frames, 0.1f)),
                                        mark("middle"), mark("end")}));
    stepFrames(1, 0.15f);
    QCOMPARE(events, QStringList{"start@-1"}); // before the animation's first frame
    QCOMPARE(strip.shownIndex(*sprite), 1);
    // At 0.45 s in total the animation is over, so this one step ends it and runs both trailing
    // callbacks, which see its last frame.
    stepFrames(1, 0.3f);
    QCOMPARE(events, (QStringList{"start@-1", "middle@2", "end@2"}));
    QCOMPARE(sprite->numberOfRunningActions(), 0);
}

void TestSceneActions::animateOnNonSpriteWarns()
{
    const ScenePtr scene = runFreshScene();
    const Strip strip;
    const NodePtr plain = Node::create();
    scene->addChild(plain);
    QTest::ignoreMessage(QtWarningMsg, "Animate: the target is not a sprite; the animation shows nothing");
    plain->runAction(Animate::create(Animation::create(strip.frames, 0.1f)));
    // These steps make 1 s, well past the animation's 0.3 s: without a sprite the action must
    // still end and leave the node.
    stepFrames(20, 0.05f);
    QCOMPARE(plain->numberOfRunningActions(), 0);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestSceneActions)
#include "tst_scene_actions.moc"
