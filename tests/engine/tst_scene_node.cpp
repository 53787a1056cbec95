/*
 * Checks how nodes are placed, ordered, drawn and kept alive in a scene tree. The placement tests
 * build small trees by hand and compare mapped points with figures worked out in advance. The
 * drawing tests share one log among recording nodes and read back the order and opacity of the
 * draws. The lifetime tests need a running scene: they attach a node, step frames through the
 * shared director, and look at what still runs once the node has left. World coordinates have y
 * pointing up, while positive rotations turn clockwise.
 */
#include "tst_scene_support.h"

#include "engine/Action.h"
#include "engine/CallFunc.h"
#include "engine/ClippingNode.h"
#include "engine/ColorLayer.h"
#include "engine/Layer.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"

#include <QtTest>

using namespace engine;
using namespace scenetest;

class TestSceneNode : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and before each data row, so a running scene or scheduled work left by
    // one case cannot reach the next.
    void init() { Director::resetInstance(); }
    // Drops the last director while the application object made by QTEST_MAIN still exists.
    void cleanupTestCase() { Director::resetInstance(); }

    // Qt Test finds its tests among the private slots. A slot ending in _data fills the table for
    // the slot of the same name and is not run as a test itself.
    void localToWorld_data();
    void localToWorld();
    void itemConventionInNestedNodes();
    void worldToNodeInvertsTransform();
    void equalZKeepsInsertionOrder();
    void reorderChildMovesBehindEqualZ();
    void visitDrawsNegativeZFirst();
    void tagsAndChildLookup();
    void invisibleSubtreeIsSkipped();
    void notDrawableNodeStillDrawsChildren();
    void opacityMultipliesDownTheTree();
    void cancelledAncestorRotationKeepsNodeUpright();
    void cancelledRotationOfNonAncestorHasNoEffect();
    void removeWithCleanupStopsActionsAndUpdates();
    void removeWithoutCleanupKeepsActions();
    void enterAndExitFollowTheRunningScene();
    void badChildrenAreRefused_data();
    void badChildrenAreRefused();
    void callbackRemovingItsOwnNodeIsSafe_data();
    void callbackRemovingItsOwnNodeIsSafe();
    void colourLayerWithRelativeTopLeftAnchor();
    void clipRegionInWindowCoordinates_data();
    void clipRegionInWindowCoordinates();
    void nodeOutlivingTheDirectorIsSafe();
};

// Each row gives the node's settings, a point in its own coordinates and the world point expected.
// The mapping takes the offset from the anchor point, scales it, turns it, then adds the anchor's
// world place.
void TestSceneNode::localToWorld_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<bool>("relativeAnchor");
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<qreal>("scaleX");
    QTest::addColumn<qreal>("scaleY");
    QTest::addColumn<QPointF>("local");
    QTest::addColumn<QPointF>("world");

    // A 100x50 node. With anchor (0,1) the position is the top-left corner (y up).
    QTest::newRow("top-left anchor: top-left corner") << QPointF(10, 300) << QPointF(0, 1) << true << 0.0 << 1.0
                                                      << 1.0 << QPointF(0, 50) << QPointF(10, 300);
    // The anchor lies at local (0, 50), so the corner (100, 0) is offset by (100, -50), and (10,
    // 300) plus that is (110, 250).
    QTest::newRow("top-left anchor: bottom-right corner") << QPointF(10, 300) << QPointF(0, 1) << true << 0.0 << 1.0
                                                          << 1.0 << QPointF(100, 0) << QPointF(110, 250);
    // The top-right corner is offset by (100, 0) from the anchor. A clockwise quarter turn makes
    // that (0, -100), which gives (10, 200).
    QTest::newRow("rotation is clockwise about the anchor")
        << QPointF(10, 300) << QPointF(0, 1) << true << 90.0 << 1.0 << 1.0 << QPointF(100, 50) << QPointF(10, 200);
    QTest::newRow("negative rotation is counter-clockwise")
        << QPointF(10, 300) << QPointF(0, 1) << true << -90.0 << 1.0 << 1.0 << QPointF(100, 50) << QPointF(10, 400);
    // The offset (100, -50) grows to (200, -150), giving (210, 150); the anchor itself stays at
    // (10, 300).
    QTest::newRow("scale about the anchor") << QPointF(10, 300) << QPointF(0, 1) << true << 0.0 << 2.0 << 3.0
                                            << QPointF(100, 0) << QPointF(210, 150);
    // The order shows because the scales differ: (10, 0) is stretched to (20, 0) and then turned
    // to (0, -20). Turning first would leave (0, -10), since scaleX would then act on a zero x.
    QTest::newRow("scale then rotation") << QPointF(0, 0) << QPointF(0, 0) << true << 90.0 << 2.0 << 1.0
                                         << QPointF(10, 0) << QPointF(0, -20);
    // The anchor is at local (50, 25), so the origin is offset by (-50, -25). Half a turn makes
    // that (50, 25), and adding the position gives (100, 75).
    QTest::newRow("centre anchor") << QPointF(50, 50) << QPointF(0.5, 0.5) << true << 180.0 << 1.0 << 1.0
                                   << QPointF(0, 0) << QPointF(100, 75);
    // Not relative: the position holds the bottom-left corner, the anchor is only the pivot.
    QTest::newRow("non-relative anchor places the corner") << QPointF(20, 30) << QPointF(0.5, 0.5) << false << 0.0
                                                           << 1.0 << 1.0 << QPointF(0, 0) << QPointF(20, 30);
    // The corner at (20, 30) puts the pivot at (70, 55). Half a turn carries the corner to the
    // opposite side of it, at (120, 80).
    QTest::newRow("non-relative anchor still pivots") << QPointF(20, 30) << QPointF(0.5, 0.5) << false << 180.0
                                                      << 1.0 << 1.0 << QPointF(0, 0) << QPointF(120, 80);
}

void TestSceneNode::localToWorld()
{
    QFETCH(QPointF, position);
    QFETCH(QPointF, anchor);
    QFETCH(bool, relativeAnchor);
    QFETCH(qreal, rotation);
    QFETCH(qreal, scaleX);
    QFETCH(qreal, scaleY);
    QFETCH(QPointF, local);
    QFETCH(QPointF, world);

    const NodePtr node = Node::create();
    node->setContentSize({100, 50});
    node->setAnchorPoint(anchor);
    node->setRelativeAnchorPoint(relativeAnchor);
    node->setPosition(position);
    node->setRotation(rotation);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);

    const QPointF mapped = node->convertToWorldSpace(local);
    // Compared within a tolerance because the turned rows go through sines and cosines. The
    // message prints the point actually reached.
    QVERIFY2(qAbs(mapped.x() - world.x()) < 1e-6 && qAbs(mapped.y() - world.y()) < 1e-6,
             qPrintable(QStringLiteral("got (%1, %2)").arg(mapped.x()).arg(mapped.y())));
}

// The module's layout: the root layer at (0, window height), plain nodes without a size at their
// item's top-left corner with y negated, so an item at (20, 30) inside an item at (100, 40) shows
// its top-left 70 points below the window's top.
void TestSceneNode::itemConventionInNestedNodes()
{
    const NodePtr root = Node::create();
    root->setPosition({0, 320});
    const NodePtr outer = Node::create();
    // With no content size the anchor adds no offset, so outer's origin is its top-left corner, at
    // (100, 280) in the world.
    outer->setAnchorPoint({0, 1});
    outer->setPosition({100, -40});
    const NodePtr inner = Node::create();
    inner->setAnchorPoint({0, 1});
    inner->setContentSize({10, 10});
    inner->setPosition({20, -30});
    root->addChild(outer);
    outer->addChild(inner);

    // The local point (0, 10) is inner's top-left corner. The positions add up to x = 0 + 100 + 20
    // and y = 320 - 40 - 30.
    QCOMPARE(inner->convertToWorldSpace({0, 10}), QPointF(120, 250));

    outer->setRotation(90);
    // Rotating outer clockwise about its top-left corner (100, 280) swings the offset (20, -30)
    // to (-30, -20).
    const QPointF rotated = inner->convertToWorldSpace({0, 10});
    QVERIFY(qAbs(rotated.x() - 70) < 1e-6);
    QVERIFY(qAbs(rotated.y() - 260) < 1e-6);
}

// A round trip only proves that the two conversions undo each other, whatever the forward result
// is; localToWorld pins down the forward direction. The turned parent and the uneven child scale
// make the inverse more than a plain subtraction.
void TestSceneNode::worldToNodeInvertsTransform()
{
    const NodePtr parent = Node::create();
    parent->setPosition({40, 60});
    parent->setRotation(33);
    parent->setScale(1.5);
    const NodePtr child = Node::create();
    child->setPosition({5, -7});
    child->setRotation(-12);
    child->setScaleX(0.5);
    parent->addChild(child);

    const QPointF local(3, 4);
    const QPointF back = child->convertToNodeSpace(child->convertToWorldSpace(local));
    QVERIFY(qAbs(back.x() - local.x()) < 1e-9 && qAbs(back.y() - local.y()) < 1e-9);
}

// Children are kept sorted by z, and those with the same z stay in the order in which they were
// added.
void TestSceneNode::equalZKeepsInsertionOrder()
{
    const NodePtr parent = Node::create();
    std::vector<NodePtr> nodes;
    // The tag is the insertion index, so the final order can be read from the tags: z -1 holds 3,
    // z 0 holds 0, 2 and 4, and z 1 holds 1 and 5.
    const int zs[] = {0, 1, 0, -1, 0, 1};
    for (int i = 0; i < 6; ++i) {
        nodes.push_back(Node::create());
        parent->addChild(nodes.back(), zs[i], i);
    }
    QList<int> order;
    for (const NodePtr &child : parent->children())
        order << child->tag();
    QCOMPARE(order, (QList<int>{3, 0, 2, 4, 1, 5}));
    QCOMPARE(parent->lastChild(), nodes[5]);
}

// Reordering acts like a fresh insertion: the child goes behind the others of its new z, even when
// that z is the one it already had.
void TestSceneNode::reorderChildMovesBehindEqualZ()
{
    const NodePtr parent = Node::create();
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(Node::create());
        parent->addChild(nodes.back(), 0, i);
    }
    parent->reorderChild(nodes[0].get(), 0);  // same z: goes after its equals
    parent->reorderChild(nodes[3].get(), -2); // lower z: goes first
    QList<int> order;
    for (const NodePtr &child : parent->children())
        order << child->tag();
    // The order goes from 0 1 2 3 to 1 2 3 0 after the first call, and to 3 1 2 0 after the
    // second.
    QCOMPARE(order, (QList<int>{3, 1, 2, 0}));
    QCOMPARE(nodes[3]->zOrder(), -2);

    const NodePtr stranger = Node::create();
    // The warning is part of the expected behaviour: Qt Test fails the test if an announced
    // message never comes.
    QTest::ignoreMessage(QtWarningMsg, "Node: reorderChild of a node that is not a child");
    parent->reorderChild(stranger.get(), 5);
    QCOMPARE(parent->childCount(), 4);
}

// A visit draws the children with negative z, then the node itself, then the rest. A child at z 0
// therefore lands on top of its parent.
void TestSceneNode::visitDrawsNegativeZFirst()
{
    auto log = std::make_shared<DrawLog>();
    const auto parent = RecordingNode::create("parent", log);
    parent->addChild(RecordingNode::create("front", log), 2);
    parent->addChild(RecordingNode::create("back", log), -1);
    parent->addChild(RecordingNode::create("level", log), 0);
    parent->addChild(RecordingNode::create("farBack", log), -3);

    QCOMPARE(drawnNames(drawAndCollect(*parent, log)),
             (QStringList{"farBack", "back", "parent", "level", "front"}));
}

// Looks children up by tag and removes them by tag. A lookup that finds nothing gives null, and so
// does asking for InvalidTag.
void TestSceneNode::tagsAndChildLookup()
{
    const NodePtr parent = Node::create();
    const NodePtr a = Node::create();
    const NodePtr b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, 8);
    QCOMPARE(parent->childByTag(7), a);
    QCOMPARE(parent->childByTag(8), b);
    QVERIFY(!parent->childByTag(9));
    QVERIFY(!parent->childByTag(Node::InvalidTag));
    QCOMPARE(a->parent(), parent.get());

    parent->removeChildByTag(7);
    QCOMPARE(parent->childCount(), 1);
    // The local handle keeps the removed node alive, so its cleared parent pointer can still be
    // read.
    QVERIFY(!a->parent());
    QVERIFY(!parent->childByTag(7));
    parent->removeChildByTag(42); // nothing there: no effect
    QCOMPARE(parent->childCount(), 1);
}

// Hiding a node takes its whole subtree out of the visit, although the grandchild's own flag is
// never touched. Showing it again brings both back at their old place in the order.
void TestSceneNode::invisibleSubtreeIsSkipped()
{
    auto log = std::make_shared<DrawLog>();
    const auto root = RecordingNode::create("root", log);
    const auto hidden = RecordingNode::create("hidden", log);
    const auto grandchild = RecordingNode::create("grandchild", log);
    const auto shown = RecordingNode::create("shown", log);
    root->addChild(hidden);
    hidden->addChild(grandchild);
    root->addChild(shown);
    hidden->setVisible(false);

    QCOMPARE(drawnNames(drawAndCollect(*root, log)), (QStringList{"root", "shown"}));
    hidden->setVisible(true);
    QCOMPARE(drawnNames(drawAndCollect(*root, log)), (QStringList{"root", "hidden", "grandchild", "shown"}));
}

// Unlike hiding, switching off drawable suppresses only the node's own drawing; the visit still
// goes down to its children.
void TestSceneNode::notDrawableNodeStillDrawsChildren()
{
    auto log = std::make_shared<DrawLog>();
    const auto carrier = RecordingNode::create("carrier", log);
    carrier->addChild(RecordingNode::create("child", log));
    carrier->setDrawable(false);
    QCOMPARE(drawnNames(drawAndCollect(*carrier, log)), (QStringList{"child"}));
}

// A node's own opacity is a factor out of 255, multiplied by the opacity its ancestors show.
void TestSceneNode::opacityMultipliesDownTheTree()
{
    auto log = std::make_shared<DrawLog>();
    const auto root = RecordingNode::create("root", log);
    const auto half = RecordingNode::create("half", log);
    const auto quarter = RecordingNode::create("quarter", log);
    root->addChild(half);
    half->addChild(quarter);
    half->setOpacity(128);
    quarter->setOpacity(128);

    const DrawLog drawn = drawAndCollect(*root, log);
    QCOMPARE(drawn.at(0).opacity, uint8_t(255));
    QCOMPARE(drawn.at(1).opacity, uint8_t(128));
    // 128 * 128 / 255 is about 64.25, which is stored as 64.
    QCOMPARE(drawn.at(2).opacity, uint8_t(64));
    QCOMPARE(quarter->displayedOpacity(), uint8_t(64));
    // Visiting a subtree on its own still takes the ancestors' opacity.
    QCOMPARE(drawAndCollect(*quarter, log).at(0).opacity, uint8_t(64));

    // A fully transparent subtree shows nothing, so it is not drawn at all; it is again once it shows.
    half->setOpacity(0);
    QCOMPARE(drawnNames(drawAndCollect(*root, log)), QStringList{"root"});
    half->setOpacity(255);
    // Index 2 is quarter again. Its own 128 was kept while half changed, and 128 * 255 / 255 is
    // 128.
    QCOMPARE(drawAndCollect(*root, log).at(2).opacity, uint8_t(128));
}

// The turns add up to 30 + 60 + 15 = 105 degrees. Cancelling changes only the direction of the
// child's axes, not the place of its origin.
void TestSceneNode::cancelledAncestorRotationKeepsNodeUpright()
{
    const NodePtr grand = Node::create();
    grand->setRotation(30);
    const NodePtr parent = Node::create();
    parent->setPosition({100, 100});
    parent->setRotation(60);
    grand->addChild(parent);
    const NodePtr child = Node::create();
    child->setPosition({10, 0});
    child->setRotation(15);
    parent->addChild(child);

    const QPointF originBefore = child->convertToWorldSpace({0, 0});
    // Naming grand cancels the turns from grand down to the child's parent, not grand's alone:
    // removing only its 30 degrees would leave 75, while the test expects 15.
    child->cancelRotationOf(grand.get());
    QCOMPARE(child->rotationCancelledAncestor(), grand.get());

    // Still placed where the rotated parents put it...
    const QPointF origin = child->convertToWorldSpace({0, 0});
    QVERIFY(qAbs(origin.x() - originBefore.x()) < 1e-9 && qAbs(origin.y() - originBefore.y()) < 1e-9);
    // ...but turned by its own rotation only: its x axis points 15 degrees below world x.
    const QPointF axis = child->convertToWorldSpace({1, 0}) - origin;
    // A clockwise turn sends the x axis to negative y in a world with y up, so y is negated to get
    // a positive clockwise angle.
    const qreal angle = qRadiansToDegrees(std::atan2(-axis.y(), axis.x()));
    QVERIFY2(qAbs(angle - 15) < 1e-6, qPrintable(QString::number(angle)));

    child->clearCancelledRotation();
    const QPointF turned = child->convertToWorldSpace({1, 0}) - child->convertToWorldSpace({0, 0});
    QVERIFY(qAbs(qRadiansToDegrees(std::atan2(-turned.y(), turned.x())) - 105) < 1e-6);
}

// A cancellation counts only while the named node is an ancestor, so naming an outsider leaves the
// transform as it was.
void TestSceneNode::cancelledRotationOfNonAncestorHasNoEffect()
{
    const NodePtr parent = Node::create();
    parent->setRotation(90);
    const NodePtr child = Node::create();
    parent->addChild(child);
    const NodePtr elsewhere = Node::create();
    elsewhere->setRotation(45);
    const QTransform before = child->nodeToWorldTransform();

    child->cancelRotationOf(elsewhere.get());
    QCOMPARE(child->nodeToWorldTransform(), before);

    // Once the node leaves the ancestor, the cancellation no longer applies.
    child->cancelRotationOf(parent.get());
    const NodePtr keep = child;
    parent->removeChild(child.get());
    // Without a parent the child has no position, turn or scale left, so its transform is the
    // identity. A cancellation still in force would turn it by the parent's 90 degrees.
    QCOMPARE(keep->nodeToWorldTransform(), QTransform());
}

// Everything is set up and removed before the first frame is stepped, so neither the call-back nor
// the update may ever run.
void TestSceneNode::removeWithCleanupStopsActionsAndUpdates()
{
    const ScenePtr scene = runFreshScene();
    auto log = std::make_shared<DrawLog>();
    const auto node = RecordingNode::create("node", log);
    scene->addChild(node);
    int calls = 0;
    node->runAction(Sequence::create(CallFunc::create([&calls](Node *) { ++calls; }), nullptr));
    // An empty sequence is accepted too, and it counts as a running action until the node is
    // cleaned up.
    node->runAction(Sequence::create(std::vector<FiniteTimeActionPtr>{}));
    node->scheduleUpdate();
    QCOMPARE(node->numberOfRunningActions(), 2);

    // The local handle outlives the removal, which is what allows the counts to be read
    // afterwards.
    node->removeFromParent(); // with clean-up
    QVERIFY(!node->isRunning());
    QCOMPARE(node->numberOfRunningActions(), 0);
    QVERIFY(!node->isUpdateScheduled());
    stepFrames(3);
    QCOMPARE(calls, 0);
    QCOMPARE(node->updates, 0);
}

// The scheduled update serves as the probe: it must survive a removal without clean-up and stay
// silent while the node is detached.
void TestSceneNode::removeWithoutCleanupKeepsActions()
{
    const ScenePtr scene = runFreshScene();
    auto log = std::make_shared<DrawLog>();
    const auto node = RecordingNode::create("node", log);
    scene->addChild(node);
    node->scheduleUpdate();
    stepFrames(1);
    QCOMPARE(node->updates, 1);

    scene->removeChild(node.get(), false);
    stepFrames(2);
    QCOMPARE(node->updates, 1); // off the running scene: paused, not forgotten
    QVERIFY(node->isUpdateScheduled());

    // Being added again is enough to resume, with no second scheduleUpdate. The frames missed are
    // not made up: 1 before the removal plus 2 now gives 3.
    scene->addChild(node);
    stepFrames(2);
    QCOMPARE(node->updates, 3);
}

// Running is a state of the whole tree under the director's current scene, so a tree built in a
// scene that is not yet run is not running.
void TestSceneNode::enterAndExitFollowTheRunningScene()
{
    Director::resetInstance();
    const ScenePtr scene = Scene::create();
    const NodePtr parent = Node::create();
    const NodePtr child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    QVERIFY(!child->isRunning());

    // No frame is stepped in this test: entering and leaving take effect before the director's
    // calls return.
    Director::instance().runWithScene(scene);
    QVERIFY(parent->isRunning() && child->isRunning());
    const NodePtr late = Node::create();
    // A node added below a running one enters at once, without waiting for the scene to be run
    // again.
    child->addChild(late);
    QVERIFY(late->isRunning());

    Director::instance().replaceScene(Scene::create());
    QVERIFY(!scene->isRunning() && !child->isRunning() && !late->isRunning());
}

// A refused child is reported as a warning, and the row holds its exact text. Adding a node to
// itself and adding its ancestor share one message, since either would close a loop in the tree.
void TestSceneNode::badChildrenAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("null") << "null" << "Node: cannot add a null child";
    QTest::newRow("already parented") << "parented" << "Node: the child already has a parent; it is not added again";
    QTest::newRow("itself") << "self" << "Node: a node cannot become a child of itself or of its descendants";
    QTest::newRow("its ancestor") << "ancestor" << "Node: a node cannot become a child of itself or of its descendants";
}

void TestSceneNode::badChildrenAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const NodePtr top = Node::create();
    const NodePtr node = Node::create();
    top->addChild(node);
    const NodePtr other = Node::create();
    // The base tree is top with node below it, and other stands alone. The rows try null under
    // node, node under other, other under itself, and top under node.
    const NodePtr candidate = kind == "null" ? nullptr : kind == "parented" ? node : kind == "self" ? other : top;
    const NodePtr receiver = kind == "parented" || kind == "self" ? other : node;

    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    receiver->addChild(candidate);
    // A refusal must leave both sides alone: node stays under top, top stays a root, and the
    // receiver gains nothing.
    QCOMPARE(node->parent(), top.get());
    QVERIFY(!top->parent());
    QCOMPARE(receiver->childCount(), 0);
    QCOMPARE(node->childCount(), 0);
}

// The same two call-backs run bare, inside a counted repeat and inside an endless one, because
// each wrapper has its own way of carrying on after a step.
void TestSceneNode::callbackRemovingItsOwnNodeIsSafe_data()
{
    QTest::addColumn<QString>("wrapper");
    QTest::newRow("sequence") << "sequence";
    QTest::newRow("repeat") << "repeat";
    QTest::newRow("repeat forever") << "forever";
}

// A call-back that removes the node its action runs on (the node's last owner is its parent): the
// node leaves with clean-up, so nothing after the call-back runs.
void TestSceneNode::callbackRemovingItsOwnNodeIsSafe()
{
    QFETCH(QString, wrapper);
    const ScenePtr scene = runFreshScene();
    int after = 0;
    // The first call-back takes the node from its parameter. Capturing a NodePtr instead would
    // keep the node alive and spoil the case being tested.
    const FiniteTimeActionPtr removeAndCount = Sequence::create(
        std::vector<FiniteTimeActionPtr>{CallFunc::create([](Node *target) { target->removeFromParent(); }),
                                         CallFunc::create([&after](Node *) { ++after; })});
    {
        // The inner block ends this handle's life before any frame is stepped, which leaves the
        // scene holding the node.
        const NodePtr doomed = Node::create();
        scene->addChild(doomed);
        if (wrapper == "sequence")
            doomed->runAction(removeAndCount);
        else if (wrapper == "repeat")
            doomed->runAction(Repeat::create(removeAndCount, 3));
        else
            doomed->runAction(RepeatForever::create(removeAndCount));
    }
    stepFrames(2);
    QCOMPARE(scene->childCount(), 0);
    // Zero covers both ways of going on: the second call-back of the same round, and a further
    // round started by a repeat.
    QCOMPARE(after, 0);
}

// A layer places its bottom-left corner at its position until its anchor is made relative; then,
// with anchor (0, 1), its top-left corner hangs from the position like every item's node.
void TestSceneNode::colourLayerWithRelativeTopLeftAnchor()
{
    // The fourth component becomes the node's opacity, so color() gives back only the red, green
    // and blue.
    const ColorLayerPtr layer = ColorLayer::create({10, 20, 30, 200}, QSizeF(50, 40));
    QCOMPARE(layer->color(), (Color3B{10, 20, 30}));
    QCOMPARE(layer->opacity(), uint8_t(200));
    layer->setPosition({5, 5});
    QCOMPARE(layer->convertToWorldSpace({0, 0}), QPointF(5, 5));

    layer->setRelativeAnchorPoint(true);
    layer->setAnchorPoint({0, 1});
    QCOMPARE(layer->convertToWorldSpace({0, 40}), QPointF(5, 5));
    // The top edge is at y = 5 and the layer is 40 high, so the bottom edge is at 5 - 40 = -35.
    QCOMPARE(layer->convertToWorldSpace({0, 0}), QPointF(5, -35));
    layer->setContentSize({50, 10}); // the top edge stays put
    // The anchor offset follows the new height: local y = 10 is now the top edge and still maps to
    // 5, while the bottom edge has moved up to -5.
    QCOMPARE(layer->convertToWorldSpace({0, 10}), QPointF(5, 5));
}

void TestSceneNode::clipRegionInWindowCoordinates_data()
{
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<QRectF>("expected");
    // The clip node sits at its parent's (100, 200), so the region's origin (10, 20) becomes (110,
    // 220). The rectangle's y is its lower edge here, as y points up.
    QTest::newRow("upright") << 0.0 << QRectF(110, 220, 40, 30);
    // Turned a quarter clockwise about the node's origin (100, 200): the region's corners (10, 20) and
    // (50, 50) go to (20, -10) and (50, -50), and the clip is their bounding box.
    QTest::newRow("rotated: bounding box") << 90.0 << QRectF(120, 150, 30, 40);
}

// The transform is handed in by the caller, so the same call works for any placement of the node.
// A quarter turn swaps width and height, from 40x30 to 30x40.
void TestSceneNode::clipRegionInWindowCoordinates()
{
    QFETCH(qreal, rotation);
    QFETCH(QRectF, expected);
    const NodePtr parent = Node::create();
    parent->setPosition({100, 200});
    const ClippingNodePtr clip = ClippingNode::create();
    parent->addChild(clip);
    clip->setRotation(rotation);
    clip->setClippingRegion(QRectF(10, 20, 40, 30));
    clip->setClippingEnabled(true);

    const QRectF window = clip->windowClipRect(clip->nodeToWorldTransform());
    QVERIFY2(qAbs(window.x() - expected.x()) < 1e-9 && qAbs(window.y() - expected.y()) < 1e-9
                 && qAbs(window.width() - expected.width()) < 1e-9 && qAbs(window.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
}

// Tests and hosts may drop the shared director while nodes are still held elsewhere.
void TestSceneNode::nodeOutlivingTheDirectorIsSafe()
{
    const ScenePtr scene = runFreshScene();
    NodePtr survivor = Node::create();
    scene->addChild(survivor);
    survivor->scheduleUpdate();
    // The node now has both a scheduled update and an unfinished action, so the director is
    // dropped while it still has work for the node.
    survivor->runAction(Sequence::create(CallFunc::create([](Node *) {}), CallFunc::create([](Node *) {})));
    // The local handles keep scene and survivor alive through this call, and the node must already
    // count as stopped when it returns.
    Director::resetInstance();
    QVERIFY(!survivor->isRunning());
    survivor.reset(); // leaves no dangling entry behind: a fresh director steps cleanly
    stepFrames(2);
}

// The class is declared in a source file, so its moc output has to be included below, after the
// class definition.
QTEST_MAIN(TestSceneNode)
#include "tst_scene_node.moc"
