/*
 * Tests the director and what it drives: the scheduler, scene changes, drawing, the frame rate,
 * and the dispatchers for touches and keys. Nodes, actions and layers meet through the one shared
 * director, so it is reset before each test. Time is advanced by hand and input is fed straight to
 * the dispatchers. Results come back mostly as logs of names in call order, which lets one
 * comparison check both who was called and when.
 */
#include "tst_scene_support.h"

#include "engine/CallFunc.h"
#include "engine/Layer.h"
#include "engine/RepeatForever.h"
#include "engine/Scheduler.h"

#include <QtTest>

using namespace engine;
using namespace scenetest;

namespace {

// A layer that records the touches and keys it receives.
class InputLayer : public Layer
{
public:
    // The log is borrowed and may be shared by several layers, so it must outlive the dispatching.
    // The claims flag is the answer touchesBegan() gives for whatever touches it receives.
    InputLayer(QString name, QStringList *log, bool claims) : m_name(std::move(name)), m_log(log), m_claims(claims) {}

    bool touchesBegan(const TouchSet &touches) override
    {
        record("began", touches);
        return m_claims;
    }
    void touchesMoved(const TouchSet &touches) override { record("moved", touches); }
    void touchesEnded(const TouchSet &touches) override { record("ended", touches); }
    void touchesCancelled(const TouchSet &touches) override { record("cancelled", touches); }
    void keyBackClicked() override { *m_log << m_name + QStringLiteral(":back"); }
    void keyMenuClicked() override { *m_log << m_name + QStringLiteral(":menu"); }

private:
    // Writes one entry per call, not per touch: a layer "low" that gets the end of touches 1 and 2
    // logs "low:ended:1,2".
    void record(const char *phase, const TouchSet &touches)
    {
        QStringList ids;
        for (const TouchPtr &touch : touches)
            ids << QString::number(touch->id());
        *m_log << QStringLiteral("%1:%2:%3").arg(m_name, QLatin1String(phase), ids.join(QLatin1Char(',')));
    }

    QString m_name;
    QStringList *m_log;
    bool m_claims;
};

// Sets priority and input flags before adding the layer, so they are in place when it enters the
// scene. The scene shares ownership, so a caller may drop the result, as the keypad test does.
std::shared_ptr<InputLayer> addInputLayer(const ScenePtr &scene, const QString &name, QStringList *log,
                                          bool claims, int priority)
{
    auto layer = std::make_shared<InputLayer>(name, log, claims);
    layer->setTouchPriority(priority);
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    return layer;
}

} // namespace

class TestSceneDirector : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so settings, claims
    // and frame times left by one do not reach the next.
    void init() { Director::resetInstance(); }
    void cleanupTestCase() { Director::resetInstance(); }

    void schedulerRunsByPriorityAndPauses();
    void schedulerChangesDuringUpdateWaitForNextFrame();
    void lastReferenceHeldByScheduledWork_data();
    void lastReferenceHeldByScheduledWork();
    void pausedDirectorStillDraws();
    void frameRateAveragesRecentFrames_data();
    void frameRateAveragesRecentFrames();
    void statsLabelSitsBottomLeftAfterScene();
    void replaceSceneCleansUpTheOldOne();
    void endStopsEverything();
    void animationFlagAndBadSettings();
    void reshapeResizesRunningScene();
    void claimedTouchesGoToTheirClaimant();
    void layerOffTheSceneGetsNoInput();
    void keypadAndKeyListener();
    void touchLocations();
};

void TestSceneDirector::schedulerRunsByPriorityAndPauses()
{
    Scheduler scheduler;
    QStringList calls;
    // Only the addresses of these variables matter: they serve as keys for the scheduled work, and
    // their values are not used.
    int a = 0, b = 0, c = 0;
    scheduler.scheduleUpdate(&a, 5, [&](float) { calls << "a"; });
    scheduler.scheduleUpdate(&b, -1, [&](float) { calls << "b"; });
    scheduler.scheduleUpdate(&c, 5, [&](float) { calls << "c"; });
    scheduler.update(0.1f);
    // Lower priorities run first and equal ones in the order they were scheduled: b at -1, then a
    // before c, both at 5.
    QCOMPARE(calls, (QStringList{"b", "a", "c"}));

    calls.clear();
    scheduler.pauseTarget(&a);
    QVERIFY(scheduler.isTargetPaused(&a));
    scheduler.update(0.1f);
    QCOMPARE(calls, (QStringList{"b", "c"}));

    calls.clear();
    scheduler.resumeTarget(&a);
    scheduler.unscheduleUpdate(&b);
    // Scheduling a target again replaces its entry: c moves from 5 to -10 with a new callback, and
    // the old one must not add a plain "c".
    scheduler.scheduleUpdate(&c, -10, [&](float dt) { calls << QStringLiteral("c%1").arg(dt); });
    scheduler.update(0.5f);
    QCOMPARE(calls, (QStringList{"c0.5", "a"}));
    QVERIFY(!scheduler.isScheduled(&b));
}

void TestSceneDirector::schedulerChangesDuringUpdateWaitForNextFrame()
{
    Scheduler scheduler;
    QStringList calls;
    int first = 0, second = 0, late = 0;
    scheduler.scheduleUpdate(&first, 0, [&](float) {
        calls << "first";
        // A removal during an update works at once: second is due later in this same pass but must
        // not run.
        scheduler.unscheduleUpdate(&second);
        // An addition waits for the next update, although isScheduled() already reports it.
        scheduler.scheduleUpdate(&late, -5, [&](float) { calls << "late"; });
    });
    scheduler.scheduleUpdate(&second, 1, [&](float) { calls << "second"; });
    scheduler.update(0.1f);
    QCOMPARE(calls, QStringList{"first"});
    QVERIFY(scheduler.isScheduled(&late));

    calls.clear();
    scheduler.unscheduleUpdate(&late);
    scheduler.update(0.1f);
    QCOMPARE(calls, QStringList{"first"}); // re-scheduled by first: waits again
    calls.clear();
    scheduler.update(0.1f);
    // Here late was left scheduled by the previous pass, so it runs, and ahead of first because -5
    // comes before 0. Adding it again from first does not make it run twice.
    QCOMPARE(calls, (QStringList{"late", "first"}));
}

void TestSceneDirector::lastReferenceHeldByScheduledWork_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("resetDirector"); // else the holder is unscheduled while the director runs on
    QTest::newRow("callback keyed by the node, reset") << "callbackOfNode" << true;
    QTest::newRow("callback keyed by another target, reset") << "callbackOfOther" << true;
    QTest::newRow("callback keyed by another target, unscheduled") << "callbackOfOther" << false;
    QTest::newRow("action of the node, reset") << "action" << true;
    QTest::newRow("action of another node, stopped") << "actionOfOther" << false;
}

// Scheduled work that holds the last reference to a node: when the work goes, the node dies and leaves
// the scheduler and the action manager while they are letting go of it.
void TestSceneDirector::lastReferenceHeldByScheduledWork()
{
    QFETCH(QString, holder);
    QFETCH(bool, resetDirector);
    // This reference is good only until the director is reset. The unscheduling branch below uses
    // it only in rows that keep the director.
    Scheduler &scheduler = Director::instance().scheduler();
    int otherTarget = 0;
    const NodePtr otherNode = Node::create();
    std::weak_ptr<Node> watched;
    {
        const NodePtr node = Node::create();
        watched = node;
        // Gives the node an action of its own in each row, so its destruction has something to
        // remove from the action manager too.
        node->runAction(RepeatForever::create(CallFunc::create([](Node *) {})));
        if (holder == "callbackOfNode") {
            // The callback owns the very node it is filed under, so dropping the entry destroys
            // the node, which then asks the scheduler to remove that same entry.
            scheduler.scheduleUpdate(node.get(), 0, [node](float) { node->setRotation(node->rotation() + 1); });
        } else if (holder == "callbackOfOther") {
            node->scheduleUpdate();
            scheduler.scheduleUpdate(&otherTarget, 0, [node](float) { node->setRotation(node->rotation() + 1); });
        } else if (holder == "actionOfOther") {
            otherNode->runAction(RepeatForever::create(CallFunc::create([node](Node *) {})));
        } else {
            node->runAction(RepeatForever::create(CallFunc::create([node](Node *) {})));
        }
    }
    // The local pointer is gone by now, so a live node proves that the scheduled work alone keeps
    // it.
    stepFrames(1);
    QVERIFY(!watched.expired());

    if (resetDirector)
        Director::resetInstance();
    else if (holder == "actionOfOther")
        otherNode->stopAllActions();
    else
        scheduler.unscheduleUpdate(&otherTarget);
    QVERIFY(watched.expired());

    // The director in use must still work after the release, be it the old one or a new one: a new
    // node gets one update per step.
    const ScenePtr scene = runFreshScene();
    const auto next = RecordingNode::create("next", std::make_shared<DrawLog>());
    scene->addChild(next);
    next->scheduleUpdate();
    stepFrames(2);
    QCOMPARE(next->updates, 2);
}

void TestSceneDirector::pausedDirectorStillDraws()
{
    const ScenePtr scene = runFreshScene();
    auto log = std::make_shared<DrawLog>();
    const auto node = RecordingNode::create("node", log);
    scene->addChild(node);
    node->scheduleUpdate();
    int actionCalls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&actionCalls](Node *) { ++actionCalls; })));

    Director &director = Director::instance();
    director.pause();
    QVERIFY(director.isPaused());
    stepFrames(5);
    QCOMPARE(node->updates, 0);
    QCOMPARE(actionCalls, 0);
    Renderer renderer;
    director.drawScene(renderer);
    QCOMPARE(drawnNames(*log), QStringList{"node"});

    director.resume();
    // Only the steps after the resume count; the five made while paused are not caught up.
    stepFrames(2);
    QCOMPARE(node->updates, 2);
    QCOMPARE(actionCalls, 2);
}

void TestSceneDirector::frameRateAveragesRecentFrames_data()
{
    QTest::addColumn<QList<float>>("dts");
    QTest::addColumn<float>("rate");
    QTest::newRow("none yet") << QList<float>{} << 0.f;
    QTest::newRow("steady 60") << QList<float>(40, 1.f / 60) << 60.f;
    // The rate is frames over total time, 2 / 0.04 s = 50. Averaging the single rates of 100 and
    // 33.3 would give 66.7.
    QTest::newRow("mixed") << QList<float>{0.01f, 0.03f} << 50.f;
    QList<float> slowThenFast(10, 0.5f);
    // A full window of new frames has to push out all ten slow ones; a single 0.5 s frame left in
    // it would pull the rate below 30.
    slowThenFast << QList<float>(Director::FrameRateWindow, 1.f / 30);
    QTest::newRow("old frames fall out of the window") << slowThenFast << 30.f;
}

void TestSceneDirector::frameRateAveragesRecentFrames()
{
    QFETCH(QList<float>, dts);
    QFETCH(float, rate);
    for (float dt : dts)
        Director::instance().update(dt);
    QVERIFY2(qAbs(Director::instance().frameRate() - rate) < 0.01f, qPrintable(QString::number(Director::instance().frameRate())));
}

void TestSceneDirector::statsLabelSitsBottomLeftAfterScene()
{
    const ScenePtr scene = runFreshScene();
    Director &director = Director::instance();
    QVERIFY(!director.statsLabel());
    director.setDisplayStats(true);
    stepFrames(30);
    const LabelPtr label = director.statsLabel();
    QVERIFY(label);
    QCOMPARE(label->string(), QStringLiteral("60.0"));
    QCOMPARE(label->convertToWorldSpace({0, 0}), QPointF(0, 0));

    const int renders = label->renderCount();
    stepFrames(10); // the same rate: no new picture
    QCOMPARE(label->renderCount(), renders);

    director.setDisplayStats(false);
    QVERIFY(!director.statsLabel());
}

void TestSceneDirector::replaceSceneCleansUpTheOldOne()
{
    const ScenePtr first = runFreshScene();
    auto log = std::make_shared<DrawLog>();
    const auto node = RecordingNode::create("old", log);
    first->addChild(node);
    node->scheduleUpdate();
    node->runAction(RepeatForever::create(CallFunc::create([](Node *) {})));

    const ScenePtr second = Scene::create();
    second->addChild(RecordingNode::create("new", log));
    // The change must take effect within this call, as no step follows before the checks.
    Director::instance().replaceScene(second);
    QCOMPARE(Director::instance().runningScene(), second);
    QVERIFY(!first->isRunning() && second->isRunning());
    // The local pointer still owns the old scene, so the node is alive: its action and update are
    // gone because of the replacement, not because it was destroyed.
    QCOMPARE(node->numberOfRunningActions(), 0);
    QVERIFY(!node->isUpdateScheduled());

    Renderer renderer;
    Director::instance().drawScene(renderer);
    QCOMPARE(drawnNames(*log), QStringList{"new"});
}

void TestSceneDirector::endStopsEverything()
{
    const ScenePtr scene = runFreshScene();
    auto log = std::make_shared<DrawLog>();
    const auto node = RecordingNode::create("node", log);
    scene->addChild(node);
    node->scheduleUpdate();
    Director &director = Director::instance();
    director.end();
    QVERIFY(director.hasEnded());
    QVERIFY(!director.isAnimating());
    QVERIFY(!director.runningScene());
    // The scene outlives the director's hold on it through the local pointer, so its state can
    // still be checked here.
    QVERIFY(!scene->isRunning());
    stepFrames(2);
    QCOMPARE(node->updates, 0);
    Renderer renderer;
    director.drawScene(renderer); // nothing to draw, no crash
    QVERIFY(log->empty());
}

void TestSceneDirector::animationFlagAndBadSettings()
{
    Director &director = Director::instance();
    QCOMPARE(director.animationInterval(), 1.0 / 60);
    QVERIFY(director.isAnimating());
    director.stopAnimation();
    QVERIFY(!director.isAnimating());
    director.startAnimation();
    QVERIFY(director.isAnimating());

    // A refused value has to warn and leave the former one in place. The warning must be announced
    // before the call that causes it.
    QTest::ignoreMessage(QtWarningMsg, "Director: ignoring the animation interval 0");
    director.setAnimationInterval(0);
    QCOMPARE(director.animationInterval(), 1.0 / 60);
    director.setAnimationInterval(1.0 / 30);
    QCOMPARE(director.animationInterval(), 1.0 / 30);

    QCOMPARE(director.contentScaleFactor(), 1.0);
    QTest::ignoreMessage(QtWarningMsg, "Director: ignoring the content scale factor -2");
    director.setContentScaleFactor(-2);
    director.setContentScaleFactor(2);
    QCOMPARE(director.contentScaleFactor(), 2.0);

    // NaN compares false with any number, so a check for zero or below would let it through; it
    // needs refusing in its own right.
    QTest::ignoreMessage(QtWarningMsg, "Director: ignoring the content scale factor nan");
    director.setContentScaleFactor(qQNaN());
    QCOMPARE(director.contentScaleFactor(), 2.0);
}

void TestSceneDirector::reshapeResizesRunningScene()
{
    const ScenePtr scene = runFreshScene();
    Director &director = Director::instance();
    director.reshape({1024, 768});
    QCOMPARE(director.windowSize(), QSizeF(1024, 768));
    QCOMPARE(scene->contentSize(), QSizeF(1024, 768));
    // A layer made after the reshape takes the new size without being on a scene.
    QCOMPARE(Layer::create()->contentSize(), QSizeF(1024, 768));

    QTest::ignoreMessage(QtWarningMsg, "Director: ignoring the window size 0x768");
    // One bad side is enough to have the whole size refused.
    director.reshape({0, 768});
    QCOMPARE(director.windowSize(), QSizeF(1024, 768));
}

void TestSceneDirector::claimedTouchesGoToTheirClaimant()
{
    const ScenePtr scene = runFreshScene();
    QStringList log;
    const auto low = addInputLayer(scene, "low", &log, true, 10);
    const auto passive = addInputLayer(scene, "passive", &log, false, -5);
    const auto high = addInputLayer(scene, "high", &log, true, 0);
    TouchDispatcher &touches = Director::instance().touchDispatcher();

    const auto t0 = std::make_shared<Touch>(0, QPointF(1, 1), 320);
    touches.touchesBegan({t0});
    // Touches go round by priority, not by order of adding. passive (-5) sees the touch but does
    // not claim it, high (0) claims it, and so low (10) never hears of it.
    QCOMPARE(log, (QStringList{"passive:began:0", "high:began:0"}));

    log.clear();
    const auto t1 = std::make_shared<Touch>(1, QPointF(2, 2), 320);
    // The local pointer keeps high alive, so its claim on touch 0 must end with the removal from
    // the scene, not with destruction.
    scene->removeChild(high.get()); // its claim goes with it
    touches.touchesBegan({t1});
    // After the start a touch goes only to its claimant. Touch 0 has lost its own and is not
    // handed to another layer, so low gets touch 1 alone, and passive, which claimed nothing, gets
    // neither.
    touches.touchesMoved({t0, t1});
    touches.touchesEnded({t0, t1});
    // Touch 1 has ended and its claim with it, so this cancel reaches nobody.
    touches.touchesCancelled({t1});
    QCOMPARE(log, (QStringList{"passive:began:1", "low:began:1", "low:moved:1", "low:ended:1"}));
}

void TestSceneDirector::layerOffTheSceneGetsNoInput()
{
    const ScenePtr scene = runFreshScene();
    QStringList log;
    auto layer = std::make_shared<InputLayer>("off", &log, true);
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    Director::instance().touchDispatcher().touchesBegan({std::make_shared<Touch>(0, QPointF(), 320)});
    // The result tells whether a layer received the key; a layer that is enabled but off the scene
    // does not count.
    QVERIFY(!Director::instance().keypadDispatcher().dispatchKeypad(KeypadKey::Back));

    scene->addChild(layer);
    // Touches and keys are switched separately: with touches off the layer must still get the back
    // key.
    layer->setTouchEnabled(false);
    Director::instance().touchDispatcher().touchesBegan({std::make_shared<Touch>(1, QPointF(), 320)});
    QVERIFY(log.isEmpty());
    QVERIFY(Director::instance().keypadDispatcher().dispatchKeypad(KeypadKey::Back));
    QCOMPARE(log, QStringList{"off:back"});

    // A layer destroyed while registered leaves the dispatchers.
    scene->removeAllChildren();
    // Enters the layer by hand, with no parent, so that it registers while the local pointer is
    // its last owner. The reset then destroys it without a removal from a scene first.
    layer->onEnter();
    layer.reset();
    QVERIFY(!Director::instance().keypadDispatcher().dispatchKeypad(KeypadKey::Menu));
}

void TestSceneDirector::keypadAndKeyListener()
{
    const ScenePtr scene = runFreshScene();
    QStringList log;
    addInputLayer(scene, "one", &log, false, 0);
    addInputLayer(scene, "two", &log, false, 0);
    KeypadDispatcher &keys = Director::instance().keypadDispatcher();
    keys.dispatchKeypad(KeypadKey::Back);
    keys.dispatchKeypad(KeypadKey::Menu);
    // Keys are not claimed as touches are: both layers get both keys, in the order the layers were
    // added.
    QCOMPARE(log, (QStringList{"one:back", "two:back", "one:menu", "two:menu"}));

    // With no listener the event goes unhandled and the call returns false; once one is set, press
    // and release both return true.
    QVERIFY(!keys.dispatchKeyEvent({Qt::Key_A, "a", Qt::NoModifier, true, false}));
    QList<KeyEvent> events;
    keys.setKeyListener([&events](const KeyEvent &event) { events << event; });
    QVERIFY(keys.dispatchKeyEvent({Qt::Key_A, "A", Qt::ShiftModifier, true, false}));
    QVERIFY(keys.dispatchKeyEvent({Qt::Key_A, "A", Qt::ShiftModifier, false, false}));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0].key, int(Qt::Key_A));
    QCOMPARE(events[0].text, QStringLiteral("A"));
    QCOMPARE(events[0].modifiers, Qt::KeyboardModifiers(Qt::ShiftModifier));
    QVERIFY(events[0].pressed && !events[1].pressed);
}

void TestSceneDirector::touchLocations()
{
    // The third argument is the height used to turn y around for view coordinates: 320 - 300 = 20
    // here, and 320 - 290 = 30 after the move.
    Touch touch(3, QPointF(10, 300), 320);
    QCOMPARE(touch.locationInView(), QPointF(10, 20));
    // Before the first move the previous location equals the current one.
    QCOMPARE(touch.previousLocation(), QPointF(10, 300));
    touch.moveTo({15, 290});
    QCOMPARE(touch.location(), QPointF(15, 290));
    QCOMPARE(touch.previousLocation(), QPointF(10, 300));
    QCOMPARE(touch.previousLocationInView(), QPointF(10, 20));
    QCOMPARE(touch.locationInView(), QPointF(15, 30));

    const auto a = std::make_shared<Touch>(1, QPointF(), 320);
    const auto b = std::make_shared<Touch>(2, QPointF(), 320);
    // The second a adds nothing, and the set keeps the order of insertion, so first() passes to b
    // once a is removed.
    TouchSet set{a, b, a};
    QCOMPARE(set.count(), 2);
    QCOMPARE(set.touchById(2), b);
    QCOMPARE(set.first(), a);
    set.remove(a);
    QVERIFY(!set.contains(a));
    QCOMPARE(set.first(), b);
}

QTEST_MAIN(TestSceneDirector)
#include "tst_scene_director.moc"
