/*
 * Plays sprites, sprite sequences and animated images through the engine's scheduler and checks
 * which frame they report and draw; a last test checks how a nine-patch divides a length. The
 * playback tests mirror a document, call step() with a number of sixtieths of a second and read
 * the item's properties or the sprite in its node. Six steps make 100 ms, the frame time used in
 * many rows. Signal spies are connected after mirroring and thus count what happens during the
 * steps.
 */
#include "BridgeFixture.h"

#include "bridge/EngineQuickSpriteManager.h"
#include "engine/Director.h"
#include "engine/NinePatchNode.h"
#include "engine/Sprite.h"

#include <QSignalSpy>
#include <QTest>

// Qt Quick's animated items play in game time: what they show and report depends on the frames
// stepped, never on the wall clock.
namespace {

QByteArray picture(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(KELVO_TEST_DATA_DIR "/playback_fixtures/") + QLatin1String(name))
        .toString()
        .toUtf8();
}

void step(BridgeFixture &fixture, int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Time first, then the frame: the scheduler moves the game on by 1/60 s and frame() brings
        // the outcome into the nodes. Without this call the animations would stand still, however
        // many frames followed.
        engine::Director::instance().scheduler().update(1.0f / 60);
        fixture.frame();
    }
}

engine::SpritePtr shownFrame(const BridgeFixture &fixture, const QString &name)
{
    const engine::NodePtr base = fixture.nodeOf(name);
    // Null when the item has no node, the node has no child with this tag, or that child is not a
    // sprite.
    return base ? std::dynamic_pointer_cast<engine::Sprite>(base->childByTag(EngineQuickSpriteManager::frameTag))
                : nullptr;
}

} // namespace

class TestBridgePlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void animatedSpriteInGameTime_data();
    void animatedSpriteInGameTime();
    void animatedSpriteContinuesFromAFrameTheGameSets();
    void interpolatedFramesBlendIntoTheNext();
    void spriteSequenceInGameTime_data();
    void spriteSequenceInGameTime();
    void spriteSequenceJumpsWhenTheGameSaysSo();
    void animatedImageInGameTime_data();
    void animatedImageInGameTime();
    void animatedImageIgnoresTheWallClock();
    void ninePatchLayout_data();
    void ninePatchLayout();
};

// The expected frame follows from the time: 15 steps are 250 ms, which at 100 ms a frame is inside
// the third frame, number 2. After 27 steps it is 450 ms, 50 ms into the second loop and back at
// frame 0.
void TestBridgePlayback::animatedSpriteInGameTime_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("currentFrame");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("finished");
    QTest::addColumn<QRect>("shown");
    // Four frames of 24 x 24 in a picture two frames wide: the third starts the second row.
    QTest::newRow("looping, in the second row") << QByteArray("frameDuration: 100") << 15 << 2 << true << 0
                                                << QRect(0, 24, 24, 24);
    QTest::newRow("around again") << QByteArray("frameDuration: 100") << 27 << 0 << true << 0 << QRect(0, 0, 24, 24);
    // 20 frames a second are 50 ms each: 250 ms are five of them, one more than a loop, so frame
    // 1.
    QTest::newRow("by frame rate") << QByteArray("frameRate: 20") << 15 << 1 << true << 0 << QRect(24, 0, 24, 24);
    // currentFrame counts the frames played, also in reverse: 2 means the third one played, which
    // is picture 3 - 2 = 1, at the right of the first row.
    QTest::newRow("reversed") << QByteArray("frameDuration: 100; reverse: true") << 15 << 2 << true << 0
                              << QRect(24, 0, 24, 24);
    QTest::newRow("one loop, ends on the last frame")
        << QByteArray("frameDuration: 50; loops: 1; finishBehavior: AnimatedSprite.FinishAtFinalFrame") << 15 << 3
        << false << 1 << QRect(24, 24, 24, 24);
    // Two loops of 4 x 25 ms end after 200 ms. finished() comes once, not once per loop, and
    // without a finishBehavior the sprite returns to frame 0.
    QTest::newRow("two loops, back to the first frame")
        << QByteArray("frameDuration: 25; loops: 2") << 15 << 0 << false << 1 << QRect(0, 0, 24, 24);
    QTest::newRow("paused") << QByteArray("frameDuration: 100; paused: true") << 15 << 0 << true << 0
                            << QRect(0, 0, 24, 24);
    QTest::newRow("not running") << QByteArray("frameDuration: 100; running: false; currentFrame: 1") << 15 << 1
                                 << false << 0 << QRect(24, 0, 24, 24);
}

void TestBridgePlayback::animatedSpriteInGameTime()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, frames);
    QFETCH(int, currentFrame);
    QFETCH(bool, running);
    QFETCH(int, finished);
    QFETCH(QRect, shown);
    BridgeFixture fixture;
    fixture.mirror("Item { AnimatedSprite { objectName: 'sprite'; width: 48; height: 48; source: '" + picture("sprites.png")
                   + "'; frameWidth: 24; frameHeight: 24; frameCount: 4; interpolate: false; " + properties + " } }");
    QQuickItem *sprite = fixture.item(QStringLiteral("sprite"));
    QVERIFY(sprite);
    QSignalSpy finishedSpy(sprite, SIGNAL(finished()));
    step(fixture, frames);
    QCOMPARE(sprite->property("currentFrame").toInt(), currentFrame);
    QCOMPARE(sprite->property("running").toBool(), running);
    QCOMPARE(finishedSpy.count(), finished);
    const engine::SpritePtr frame = shownFrame(fixture, QStringLiteral("sprite"));
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->textureRect().toRect(), shown);
    // Stretched over the item.
    QCOMPARE(frame->scaleX(), 2.0);
}

void TestBridgePlayback::animatedSpriteContinuesFromAFrameTheGameSets()
{
    BridgeFixture fixture;
    fixture.mirror("Item { AnimatedSprite { objectName: 'sprite'; source: '" + picture("sprites.png")
                   + "'; frameWidth: 24; frameHeight: 24; frameCount: 4; frameDuration: 100; interpolate: false } }");
    QQuickItem *sprite = fixture.item(QStringLiteral("sprite"));
    // Sized to one frame, as Qt Quick sizes it.
    QCOMPARE(sprite->width(), 24.0);
    step(fixture, 3);
    // The new frame is shown without a step. Six steps later its 100 ms have passed, and after
    // frame 3 the loop begins again at 0.
    sprite->setProperty("currentFrame", 3);
    QCOMPARE(shownFrame(fixture, QStringLiteral("sprite"))->textureRect().toRect(), QRect(24, 24, 24, 24));
    step(fixture, 6);
    QCOMPARE(sprite->property("currentFrame").toInt(), 0);
}

// Half way through a frame, the next one is drawn over it at half opacity; the last frame of the last
// loop blends into nothing.
void TestBridgePlayback::interpolatedFramesBlendIntoTheNext()
{
    BridgeFixture fixture;
    fixture.mirror("Item { AnimatedSprite { objectName: 'sprite'; source: '" + picture("sprites.png")
                   + "'; frameWidth: 24; frameHeight: 24; frameCount: 4; frameDuration: 100; loops: 1 } }");
    // 250 ms are 50 ms into frame 2, so frame 3 lies over it at half of 255, about 128.
    // interpolate is left at its default, which turns blending on.
    step(fixture, 15);
    const engine::SpritePtr frame = shownFrame(fixture, QStringLiteral("sprite"));
    QVERIFY(frame);
    // The blended sprite is a child of the frame's sprite, not its sibling. Both pointers are used
    // again after the next steps, as the sprites are updated in place.
    const auto blended = std::dynamic_pointer_cast<engine::Sprite>(frame->childByTag(EngineQuickSpriteManager::blendedFrameTag));
    QVERIFY(blended && blended->isVisible());
    QCOMPARE(frame->textureRect().toRect(), QRect(0, 24, 24, 24));
    QCOMPARE(blended->textureRect().toRect(), QRect(24, 24, 24, 24));
    QVERIFY(qAbs(int(blended->opacity()) - 128) <= 2);
    // This makes 350 ms, inside frame 3 of the single loop, with nothing left to blend into.
    step(fixture, 6);
    QCOMPARE(frame->textureRect().toRect(), QRect(24, 24, 24, 24));
    QVERIFY(!blended->isVisible());
}

// Red, green and blue lead to each other in a ring, with side ways of weight 0 from red and blue
// to yellow. With yellow as the goal the direct step from red counts one change, while the way
// round through green and blue would count three.
void TestBridgePlayback::spriteSequenceInGameTime_data()
{
    QTest::addColumn<QByteArray>("goal");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("currentSprite");
    QTest::addColumn<int>("changes");
    QTest::newRow("first sprite") << QByteArray() << 3 << QStringLiteral("red") << 0;
    // 250 ms at 100 ms a sprite: red, green, then blue, so two changes.
    QTest::newRow("along the only way") << QByteArray() << 15 << QStringLiteral("blue") << 2;
    QTest::newRow("around again") << QByteArray() << 21 << QStringLiteral("red") << 3;
    // A transition of weight 0 is never taken at random, but it is a way to the goal.
    QTest::newRow("shortest way to the goal") << QByteArray("goalSprite: 'yellow'") << 15 << QStringLiteral("yellow") << 1;
    // Green comes after 100 ms. 60 steps are 1000 ms, enough for several more changes if the goal
    // did not hold the sequence.
    QTest::newRow("stays at the goal") << QByteArray("goalSprite: 'green'") << 60 << QStringLiteral("green") << 1;
}

void TestBridgePlayback::spriteSequenceInGameTime()
{
    QFETCH(QByteArray, goal);
    QFETCH(int, frames);
    QFETCH(QString, currentSprite);
    QFETCH(int, changes);
    BridgeFixture fixture;
    const QByteArray source = picture("sprites.png");
    fixture.mirror("Item { SpriteSequence { objectName: 'sequence'; width: 24; height: 24; interpolate: false; " + goal
                   + "\n Sprite { name: 'red'; source: '" + source
                   + "'; frameWidth: 24; frameHeight: 24; frameDuration: 100; to: { 'green': 1, 'yellow': 0 } }"
                     "\n Sprite { name: 'green'; source: '" + source
                   + "'; frameX: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100; to: { 'blue': 1 } }"
                     "\n Sprite { name: 'blue'; source: '" + source
                   + "'; frameY: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100; to: { 'red': 1, 'yellow': 0 } }"
                     "\n Sprite { name: 'yellow'; source: '" + source
                   + "'; frameX: 24; frameY: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100 } } }");
    QQuickItem *sequence = fixture.item(QStringLiteral("sequence"));
    QVERIFY(sequence);
    QSignalSpy changed(sequence, SIGNAL(currentSpriteChanged(QString)));
    step(fixture, frames);
    QCOMPARE(sequence->property("currentSprite").toString(), currentSprite);
    QCOMPARE(changed.count(), changes);
}

void TestBridgePlayback::spriteSequenceJumpsWhenTheGameSaysSo()
{
    BridgeFixture fixture;
    const QByteArray source = picture("sprites.png");
    fixture.mirror("Item { SpriteSequence { objectName: 'sequence'; width: 24; height: 24; interpolate: false"
                   "\n Sprite { name: 'red'; source: '" + source
                   + "'; frameWidth: 24; frameHeight: 24; frameDuration: 100; to: { 'green': 1 } }"
                     "\n Sprite { name: 'green'; source: '" + source
                   + "'; frameX: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100; to: { 'red': 1 } }"
                     "\n Sprite { name: 'blue'; source: '" + source
                   + "'; frameY: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100; to: { 'red': 1 } } } }");
    QQuickItem *sequence = fixture.item(QStringLiteral("sequence"));
    step(fixture, 9);
    QCOMPARE(sequence->property("currentSprite").toString(), QStringLiteral("green"));
    QMetaObject::invokeMethod(sequence, "jumpTo", Q_ARG(QString, QStringLiteral("blue")));
    step(fixture, 1);
    QCOMPARE(sequence->property("currentSprite").toString(), QStringLiteral("blue"));
    QCOMPARE(shownFrame(fixture, QStringLiteral("sequence"))->textureRect().toRect(), QRect(0, 24, 24, 24));
    // A whole sprite's time from the jump, not from the sprite before it.
    step(fixture, 4);
    // Five steps since the jump, 83 ms. Green's 100 ms would have run out by now, so a clock still
    // counting from green would already have moved on to red.
    QCOMPARE(sequence->property("currentSprite").toString(), QStringLiteral("blue"));
    step(fixture, 2);
    // Seven steps, 117 ms, so blue has ended and its one way leads to red.
    QCOMPARE(sequence->property("currentSprite").toString(), QStringLiteral("red"));
    // A jump back to the sprite Qt Quick last started on its own is a jump too.
    QMetaObject::invokeMethod(sequence, "jumpTo", Q_ARG(QString, QStringLiteral("blue")));
    step(fixture, 1);
    QCOMPARE(sequence->property("currentSprite").toString(), QStringLiteral("blue"));
}

void TestBridgePlayback::animatedImageInGameTime_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("currentFrame");
    QTest::addColumn<bool>("playing");
    // Three frames of 100 ms.
    QTest::newRow("playing") << QByteArray("source: '" + picture("frames.gif") + "'") << 15 << 2 << true;
    QTest::newRow("looping") << QByteArray("source: '" + picture("frames.gif") + "'") << 21 << 0 << true;
    // Half speed turns 250 ms into 125 ms of the animation, 25 ms into frame 1.
    QTest::newRow("half speed") << QByteArray("speed: 0.5; source: '" + picture("frames.gif") + "'") << 15 << 1 << true;
    QTest::newRow("paused") << QByteArray("paused: true; source: '" + picture("frames.gif") + "'") << 15 << 0 << true;
    QTest::newRow("not playing") << QByteArray("playing: false; source: '" + picture("frames.gif") + "'") << 15 << 0
                                 << false;
    // 40 steps are 667 ms, well past the 300 ms of one run; playing turns false by itself and
    // frame 2 stays.
    QTest::newRow("played once, the last frame stays")
        << QByteArray("source: '" + picture("once.gif") + "'") << 40 << 2 << false;
}

void TestBridgePlayback::animatedImageInGameTime()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, frames);
    QFETCH(int, currentFrame);
    QFETCH(bool, playing);
    BridgeFixture fixture;
    fixture.mirror("Item { AnimatedImage { objectName: 'image'; width: 32; height: 24; " + properties + " } }");
    QQuickItem *image = fixture.item(QStringLiteral("image"));
    QVERIFY(image);
    QCOMPARE(image->property("frameCount").toInt(), 3);
    step(fixture, frames);
    QCOMPARE(image->property("currentFrame").toInt(), currentFrame);
    QCOMPARE(image->property("playing").toBool(), playing);
    // The drawn picture is the frame reported: the texture cache names frames by their number.
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("image"));
    const engine::SpritePtr sprite = base ? std::dynamic_pointer_cast<engine::Sprite>(base->childByTag(0)) : nullptr;
    QVERIFY(sprite && sprite->texture());
    QVERIFY2(sprite->texture()->key().endsWith(QLatin1Char('#') + QString::number(currentFrame)),
             qPrintable(sprite->texture()->key()));
}

// Qt Quick's own timer would move the picture on in a window that is never drawn; the game's frames
// are what count.
void TestBridgePlayback::animatedImageIgnoresTheWallClock()
{
    BridgeFixture fixture;
    fixture.mirror("Item { AnimatedImage { objectName: 'image'; source: '" + picture("frames.gif") + "' } }");
    QQuickItem *image = fixture.item(QStringLiteral("image"));
    step(fixture, 1);
    // Resuming arms Qt Quick's timer again.
    image->setProperty("paused", true);
    image->setProperty("paused", false);
    // 250 ms of real time would cover two of the picture's frames, and qWait() runs the event
    // loop, so a timer could fire. The frame must still be 0, as just one step of game time has
    // passed.
    QTest::qWait(250);
    QCOMPARE(image->property("currentFrame").toInt(), 0);
    step(fixture, 6);
    QCOMPARE(image->property("currentFrame").toInt(), 1);
    // A frame the game sets plays on from there.
    image->setProperty("currentFrame", 2);
    step(fixture, 6);
    QCOMPARE(image->property("currentFrame").toInt(), 0);
}

// Edges come in pairs of start and end, so {0, 12, 12, 88, 88, 100} are three pieces that meet at
// 12 and 88. The two lists run in parallel: where a piece lies and which part of the picture it
// shows.
void TestBridgePlayback::ninePatchLayout_data()
{
    using Mode = engine::NinePatchNode::TileMode;
    QTest::addColumn<qreal>("length");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<qreal>>("edges");       // where the pieces start and end, in order
    QTest::addColumn<QList<qreal>>("sourceEdges"); // which part of the 48 long picture each shows
    // Borders of 12 leave a middle of 24 in the picture.
    QTest::newRow("stretched") << 100.0 << int(Mode::Stretch) << QList<qreal>{0, 12, 12, 88, 88, 100}
                               << QList<qreal>{0, 12, 12, 36, 36, 48};
    // 84 - 24 leaves 60 for the middle, two and a half copies of 24. The last copy is 12 long and
    // shows just the first half of its source, 12 to 24.
    QTest::newRow("repeated, the last copy cut")
        << 84.0 << int(Mode::Repeat) << QList<qreal>{0, 12, 12, 36, 36, 60, 60, 72, 72, 84}
        << QList<qreal>{0, 12, 12, 36, 12, 36, 12, 24, 36, 48};
    // The same 60 is 2.5 copies, rounded up to 3 of 20 each. They are squeezed but whole, so each
    // middle piece shows 12 to 36.
    QTest::newRow("rounded to whole copies")
        << 84.0 << int(Mode::Round) << QList<qreal>{0, 12, 12, 32, 32, 52, 52, 72, 72, 84}
        << QList<qreal>{0, 12, 12, 36, 12, 36, 12, 36, 36, 48};
    // 20 is less than the two borders together. Both keep their full 12 and overlap between 8 and
    // 12, and the middle is left out.
    QTest::newRow("no room for the middle") << 20.0 << int(Mode::Repeat) << QList<qreal>{0, 12, 8, 20}
                                            << QList<qreal>{0, 12, 36, 48};
}

void TestBridgePlayback::ninePatchLayout()
{
    QFETCH(qreal, length);
    QFETCH(int, mode);
    QFETCH(QList<qreal>, edges);
    QFETCH(QList<qreal>, sourceEdges);
    QList<qreal> actual, actualSource;
    // layOut() gets 48 as the source length and 12 for each border. Flattening the spans into
    // lists compares their number and order along with the values.
    for (const auto &span : engine::NinePatchNode::layOut(length, 48, 12, 12, engine::NinePatchNode::TileMode(mode))) {
        actual << span.start << span.end;
        actualSource << span.sourceStart << span.sourceEnd;
    }
    QCOMPARE(actual, edges);
    QCOMPARE(actualSource, sourceEdges);
}

QTEST_MAIN(TestBridgePlayback)
#include "tst_bridge_playback.moc"
