/*
 * Plays Qt Quick's AnimatedSprite and SpriteSequence items as engine sprites on a clock of its
 * own. createNodeFromItem() stores a Playback for the item and builds a base node, a frame sprite
 * below it and, below that, a second sprite for blending in the next frame. One scheduler
 * callback, shared by the playbacks, runs advance(), which moves them on and has showFrame()
 * choose the texture and rectangles. The manager also writes its progress back to the Qt Quick
 * items; settingFrame and seenEngineState keep those writes from being taken for the game's.
 */
#include "EngineQuickSpriteManager.h"

#include "EngineWrapper.h"
#include "engine/Director.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <private/qquickanimatedsprite_p.h>
#include <private/qquickspriteengine_p.h>
#include <private/qquickspritesequence_p.h>
#include <private/qquickspritesequence_p_p.h>
#include <cmath>
#include <deque>

namespace {

// However long a frame took, a sprite moves on by at most this many frames or sprites in it.
constexpr int maxStepsPerFrame = 1000;

// Milliseconds per frame; 0 when neither is set, and then the sprite moves on one frame per engine frame.
double frameDurationMs(qreal frameRate, int frameDuration)
{
    // The rate wins when both are set: a rate of 25 gives 40 ms whatever the duration says.
    if (frameRate > 0)
        return 1000.0 / frameRate;
    return frameDuration > 0 ? frameDuration : 0;
}

// The cast is unchecked, so the item must be a QQuickSpriteSequence.
QQuickSpriteSequencePrivate *sequencePrivate(QQuickItem *item)
{
    return static_cast<QQuickSpriteSequencePrivate *>(QQuickItemPrivate::get(item));
}

QList<QQuickSprite *> spritesOf(QQuickItem *sequence)
{
    return sequencePrivate(sequence)->m_sprites;
}

EngineQuickSpriteManager::Strip stripOf(int frameX, int frameY, int frameWidth, int frameHeight, int frameCount,
                                        const QSize &picture)
{
    EngineQuickSpriteManager::Strip strip;
    // At least one frame, which also keeps the division below defined. An unsized strip of 8
    // frames in a 400 x 50 picture gets frames of 50 x 50.
    strip.frameCount = qMax(1, frameCount);
    strip.origin = QPoint(frameX, frameY);
    // Unset sizes: the picture's width shared by the frames, and its height.
    strip.frameSize = QSize(frameWidth > 0 ? frameWidth : picture.width() / strip.frameCount,
                            frameHeight > 0 ? frameHeight : picture.height());
    return strip;
}

EngineQuickSpriteManager::Strip stripOf(const QQuickAnimatedSprite *sprite, const QSize &picture)
{
    return stripOf(sprite->frameX(), sprite->frameY(), sprite->frameWidth(), sprite->frameHeight(), sprite->frameCount(),
                   picture);
}

EngineQuickSpriteManager::Strip stripOf(const QQuickSprite *sprite, const QSize &picture)
{
    return stripOf(sprite->frameX(), sprite->frameY(), sprite->frameWidth(), sprite->frameHeight(), sprite->frameCount(),
                   picture);
}

// Playback counts upwards in both directions and only the shown index is mirrored: with 6 frames
// reversed, played frame 0 shows frame 5.
int playedToShown(int frame, int frameCount, bool reverse)
{
    return reverse ? frameCount - 1 - frame : frame;
}

} // namespace

// Frames run on into further rows, and only the first row starts at origin.x(); later ones start
// at the picture's left edge. With a picture 200 wide, origin x 100 and frames 50 wide, the first
// row holds frames 0 and 1, the second frames 2 to 5 from x 0, and frame 6 opens the third. The
// minimum of 1 keeps the divisors above zero.
QRect EngineQuickSpriteManager::Strip::frameRect(int index, const QSize &picture) const
{
    const int width = qMax(1, frameSize.width());
    const int inFirstRow = qMax(1, (picture.width() - origin.x()) / width);
    if (index < inFirstRow)
        return QRect(QPoint(origin.x() + index * width, origin.y()), frameSize);
    const int perRow = qMax(1, picture.width() / width);
    const int rest = index - inFirstRow;
    return QRect(QPoint((rest % perRow) * width, origin.y() + (1 + rest / perRow) * frameSize.height()), frameSize);
}

engine::TexturePtr EngineQuickSpriteManager::pictureFor(Playback &playback, const QUrl &source, const QObject *owner)
{
    // A failed load is remembered as well: the null picture is returned until the source changes.
    if (source == playback.pictureSource)
        return playback.picture;
    playback.pictureSource = source;
    playback.picture.reset();
    QUrl url = source;
    // A relative address is resolved where its owner was declared, which for a sequence is the
    // single sprite and not the sequence item.
    if (const QQmlContext *context = url.isRelative() ? qmlContext(owner) : nullptr)
        url = context->resolvedUrl(url);
    const QString path = url.isEmpty() ? QString() : EngineWrapper::getPlatformUrlString(url);
    if (!path.isEmpty()) {
        engine::TextureCache &cache = engine::Director::instance().textureCache();
        playback.picture = cache.textureForKey(path);
        if (!playback.picture)
            playback.picture = cache.addImage(path);
    }
    return playback.picture;
}

EngineQuickSpriteManager::EngineQuickSpriteManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

// The scheduled callback captures this manager, so it must not outlive it.
EngineQuickSpriteManager::~EngineQuickSpriteManager()
{
    engine::Director::instance().scheduler().unscheduleUpdate(this);
}

bool EngineQuickSpriteManager::canCreateNodeFromItem(QObject *item)
{
    return qobject_cast<QQuickAnimatedSprite *>(item) || qobject_cast<QQuickSpriteSequence *>(item);
}

engine::NodePtr EngineQuickSpriteManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    const engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!base)
        return {};
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());
    const engine::SpritePtr frame = std::make_shared<engine::Sprite>();
    // With y pointing up, this is the top left corner, so the frame hangs down from the base
    // node's origin as the item does in Qt Quick.
    frame->setAnchorPoint(QPointF(0, 1));
    base->addChild(frame, 0, frameTag);
    const engine::SpritePtr blended = std::make_shared<engine::Sprite>();
    blended->setAnchorPoint(QPointF(0, 0));
    blended->setVisible(false);
    frame->addChild(blended, 0, blendedFrameTag);

    wrapper.connectItemSignals(object, this);
    insertNodeWithObjectAsKey(object, base);
    connectOpacityChangedSignals(item);

    // Shared, because a handler run during playback may destroy the item and so remove the map's
    // entry while the Playback is still in use.
    const PlaybackPtr created = std::make_shared<Playback>();
    Playback &playback = *created;
    playback.item = item;
    if (auto *sprite = qobject_cast<QQuickAnimatedSprite *>(item)) {
        playback.frame = sprite->currentFrame();
        connect(sprite, &QQuickAnimatedSprite::currentFrameChanged, this, [this, item] { currentFrameSetByGame(item); });
        connect(sprite, &QQuickAnimatedSprite::runningChanged, this, [this, item] { restartAnimatedSprite(item); });
        // Looks the playback up at each call instead of holding it, so a signal that comes after
        // its removal does nothing.
        const auto reshow = [this, item] {
            if (const PlaybackPtr shown = playbacks.value(item))
                showFrame(*shown, 0);
        };
        connect(sprite, &QQuickAnimatedSprite::sourceChanged, this, reshow);
        connect(sprite, &QQuickAnimatedSprite::frameXChanged, this, reshow);
        connect(sprite, &QQuickAnimatedSprite::frameYChanged, this, reshow);
        connect(sprite, &QQuickAnimatedSprite::frameWidthChanged, this, reshow);
        connect(sprite, &QQuickAnimatedSprite::frameHeightChanged, this, reshow);
        connect(sprite, &QQuickAnimatedSprite::reverseChanged, this, reshow);
        connect(sprite, &QQuickAnimatedSprite::frameCountChanged, this, reshow);
    } else {
        const QQuickSpriteSequencePrivate *d = sequencePrivate(item);
        playback.seenEngineState = d->m_spriteEngine && d->m_spriteEngine->count() > 0 ? d->m_spriteEngine->curState(0) : 0;
        // Clamped to a valid index; an empty sequence gives 0, which enterSprite() and showFrame()
        // then ignore.
        playback.sprite = qBound(0, playback.seenEngineState, qMax(0, int(d->m_sprites.size()) - 1));
    }
    // Tested before the insertion: only the first playback starts the shared update, and
    // itemDestroyed() stops it with the last.
    if (playbacks.isEmpty())
        engine::Director::instance().scheduler().scheduleUpdate(this, 0, [this](float dt) { advance(dt); });
    playbacks.insert(item, created);
    // Entering may emit currentSpriteChanged, so the playback is already in the map by then.
    if (qobject_cast<QQuickSpriteSequence *>(item))
        enterSprite(playback, playback.sprite);
    showFrame(playback, 0);
    itemOpacityChanged(item);
    return base;
}

void EngineQuickSpriteManager::advance(float dt)
{
    // The scheduler counts in seconds, the playbacks in milliseconds.
    const double ms = double(dt) * 1000;
    // Playing may start, stop or destroy other sprite items: walk a copy.
    const QList<PlaybackPtr> playing = playbacks.values();
    for (const PlaybackPtr &playback : playing) {
        // An earlier playback in this walk may have destroyed this item; the copied list keeps
        // only its Playback alive.
        if (!playback->item)
            continue;
        if (qobject_cast<QQuickAnimatedSprite *>(playback->item))
            advanceAnimatedSprite(*playback, ms);
        else
            advanceSequence(*playback, ms);
    }
}

// Derives loop, frame and blend progress from the total time played, so that a slow engine frame
// skips frames instead of delaying the animation. At 40 ms per frame with 6 frames, 500 ms give
// position 12.5: 12 frames played, so loop 2, frame 0 and progress 0.5.
void EngineQuickSpriteManager::advanceAnimatedSprite(Playback &playback, double ms)
{
    auto *sprite = static_cast<QQuickAnimatedSprite *>(playback.item.data());
    if (!sprite->running() || sprite->paused())
        return;
    const int count = qMax(1, sprite->frameCount());
    const double duration = frameDurationMs(sprite->frameRate(), sprite->frameDuration());
    qreal progress = 0;
    int played = 0;
    if (duration > 0) {
        playback.elapsedMs += ms;
        const double position = playback.elapsedMs / duration;
        played = int(std::floor(position));
        progress = position - played;
    } else {
        // Without a duration the count is rebuilt from loop and frame and raised by one: loop 1,
        // frame 5 of 6 gives 12, which is loop 2, frame 0.
        played = playback.loop * count + playback.frame + 1;
    }
    playback.loop = played / count;
    int frame = played % count;
    const int loops = sprite->loops();
    // Only a positive loop count ends the animation; zero or a negative one runs on. With 2 loops
    // of 6 frames it ends once 12 frames have been played.
    const bool finished = loops > 0 && playback.loop >= loops;
    if (finished) {
        frame = sprite->finishBehavior() == QQuickAnimatedSprite::FinishAtInitialFrame ? 0 : count - 1;
        progress = 0;
    } else if (loops > 0 && playback.loop == loops - 1 && frame == count - 1) {
        // The last frame of the last loop blends into nothing.
        progress = 0;
    }
    if (frame != playback.frame) {
        playback.frame = frame;
        // setCurrentFrame() emits currentFrameChanged, which leads to currentFrameSetByGame(). The
        // flag makes that call return, as it would otherwise reset the clock to the start of the
        // frame.
        const QScopedValueRollback<bool> setting(playback.settingFrame, true);
        sprite->setCurrentFrame(frame);
    }
    QPointer<QQuickItem> guard = playback.item;
    showFrame(playback, sprite->interpolate() ? progress : 0);
    if (finished) {
        // Both may run the game's handlers, which may destroy the item.
        sprite->setRunning(false);
        // Emitted after running was cleared, so a handler already sees the sprite stopped.
        if (guard)
            QMetaObject::invokeMethod(sprite, "finished");
    }
}

// Moves the clock to the frame the game chose and keeps the loops played so far, so that playing
// goes on from there. Frame 2 in loop 1, with 6 frames of 40 ms, sets the clock to (6 + 2) * 40 =
// 320 ms.
void EngineQuickSpriteManager::currentFrameSetByGame(QQuickItem *item)
{
    const PlaybackPtr found = playbacks.value(item);
    if (!found || found->settingFrame)
        return;
    auto *sprite = static_cast<QQuickAnimatedSprite *>(item);
    const int count = qMax(1, sprite->frameCount());
    found->frame = qBound(0, sprite->currentFrame(), count - 1);
    found->elapsedMs = (found->loop * count + found->frame) * frameDurationMs(sprite->frameRate(), sprite->frameDuration());
    showFrame(*found, 0);
}

void EngineQuickSpriteManager::restartAnimatedSprite(QQuickItem *item)
{
    const PlaybackPtr found = playbacks.value(item);
    // runningChanged also comes when the sprite stops; the playback is then left alone, so its
    // last frame stays on screen.
    if (!found || !static_cast<QQuickAnimatedSprite *>(item)->running())
        return;
    // Qt Quick's start(): from the first frame, loops counted again.
    found->elapsedMs = 0;
    found->loop = 0;
    found->frame = 0;
    showFrame(*found, 0);
}

// Follows a jump made by the game, then uses up the elapsed time sprite by sprite. Here elapsedMs
// counts from the start of the current sprite, not of the whole animation.
void EngineQuickSpriteManager::advanceSequence(Playback &playback, double ms)
{
    QQuickItem *item = playback.item;
    const QList<QQuickSprite *> sprites = spritesOf(item);
    if (sprites.isEmpty())
        return;
    // jumpTo() moves Qt Quick's own state at once.
    if (const QQuickSpriteEngine *engine = sequencePrivate(item)->m_spriteEngine; engine && engine->count() > 0) {
        const int state = engine->curState(0);
        // enterSprite() stores the state it leaves behind, so a difference here comes from
        // elsewhere. A state outside the sprite list is ignored.
        if (state != playback.seenEngineState && state >= 0 && state < sprites.size()) {
            playback.elapsedMs = 0;
            enterSprite(playback, state);
        }
    }
    if (!static_cast<QQuickSpriteSequence *>(item)->running())
        return;
    playback.elapsedMs += ms;
    // One engine frame may cover several short sprites. If each lasts 200 ms with 50 ms frames,
    // 450 ms pass two sprites and leave 50 ms, which is frame 1 of the third. The item is tested
    // again in each round because enterSprite() runs the game's handlers.
    for (int step = 0; step < maxStepsPerFrame && playback.item; ++step) {
        const QQuickSprite *sprite = sprites.value(playback.sprite);
        if (!sprite)
            break;
        const double frame = frameDurationMs(sprite->frameRate(), sprite->frameDuration());
        const int count = qMax(1, sprite->frameCount());
        if (frame <= 0) {
            // One frame per engine frame.
            if (++playback.frame < count)
                break;
            // Time was added above although this sprite does not use it; left in place, it would
            // start a timed successor part of the way through.
            playback.elapsedMs = 0;
            enterSprite(playback, nextSprite(playback));
            break;
        }
        const double length = frame * count;
        if (playback.elapsedMs < length) {
            // The limit guards against a division that rounds up to the frame count.
            playback.frame = qMin(count - 1, int(playback.elapsedMs / frame));
            break;
        }
        // The remainder is carried into the next sprite, so no time is lost at the change.
        playback.elapsedMs -= length;
        enterSprite(playback, nextSprite(playback));
    }
    if (!playback.item)
        return;
    const QQuickSprite *sprite = sprites.value(playback.sprite);
    const double frame = sprite ? frameDurationMs(sprite->frameRate(), sprite->frameDuration()) : 0;
    // The fraction of the current frame that has passed: 130 ms at 50 ms per frame is 2.6, so 0.6.
    const qreal progress = frame > 0 ? playback.elapsedMs / frame - std::floor(playback.elapsedMs / frame) : 0;
    const bool interpolate = static_cast<QQuickSpriteSequence *>(item)->interpolate();
    showFrame(playback, interpolate ? progress : 0);
}

// Makes the sprite at `index` current from its first frame, both here and in Qt Quick's state. An
// index without a sprite changes nothing. The clock is left to the caller, and since the signal at
// the end may destroy the item, the caller has to test playback.item before using it again.
void EngineQuickSpriteManager::enterSprite(Playback &playback, int index)
{
    QQuickItem *item = playback.item;
    QQuickSpriteSequencePrivate *d = sequencePrivate(item);
    const QQuickSprite *sprite = d->m_sprites.value(index);
    if (!sprite)
        return;
    playback.sprite = index;
    playback.frame = 0;
    // Qt Quick's own state follows, so that a later jumpTo() to any sprite is seen as a change.
    if (d->m_spriteEngine)
        d->m_spriteEngine->setGoal(index, 0, true);
    // The engine's own answer is stored when it has one, because advanceSequence() compares with
    // that value.
    playback.seenEngineState = d->m_spriteEngine && d->m_spriteEngine->count() > 0 ? d->m_spriteEngine->curState(0) : index;
    // The fields are written before the signal, so a handler reads the new sprite. A sprite that
    // simply plays again changes neither and emits nothing.
    if (d->m_curState != sprite->name() || d->m_curStateIdx != index) {
        d->m_curState = sprite->name();
        d->m_curStateIdx = index;
        QMetaObject::invokeMethod(item, "currentSpriteChanged", Q_ARG(QString, sprite->name()));
    }
}

// Picks what follows the current sprite: a step towards the goal sprite if one is set and can be
// reached, otherwise a random transition by weight. It changes no state; the caller passes the
// result to enterSprite().
int EngineQuickSpriteManager::nextSprite(const Playback &playback) const
{
    const QList<QQuickSprite *> sprites = spritesOf(playback.item);
    // The first sprite with the name wins when names repeat; an unknown name gives -1.
    const auto indexOf = [&sprites](const QString &name) {
        for (int i = 0; i < sprites.size(); ++i) {
            if (sprites[i]->name() == name)
                return i;
        }
        return -1;
    };
    const QQuickSprite *current = sprites.value(playback.sprite);
    if (!current)
        return playback.sprite;
    const QString goal = static_cast<QQuickSpriteSequence *>(playback.item.data())->goalSprite();
    // A goal that names no sprite is ignored, and the weights decide.
    if (!goal.isEmpty() && indexOf(goal) >= 0) {
        // Once reached, the goal sprite repeats for as long as it stays the goal.
        if (goal == current->name())
            return playback.sprite;
        // The first step of a shortest way to the goal. Any transition leads there, one of weight 0 too:
        // that one is only never taken at random.
        QHash<int, int> firstStep;
        // Breadth-first search. firstStep maps each sprite found to the neighbour of the current
        // one that leads to it, and also marks it as visited, so cycles end. For A to B to C with
        // goal C, both B and C map to B, and B is returned. If the queue runs empty, the goal
        // cannot be reached and the weights below decide.
        std::deque<int> queue;
        for (auto it = current->to().cbegin(); it != current->to().cend(); ++it) {
            const int next = indexOf(it.key());
            if (next >= 0 && !firstStep.contains(next)) {
                firstStep.insert(next, next);
                queue.push_back(next);
            }
        }
        while (!queue.empty()) {
            const int at = queue.front();
            queue.pop_front();
            if (sprites[at]->name() == goal)
                return firstStep.value(at);
            const QVariantMap to = sprites[at]->to();
            for (auto it = to.cbegin(); it != to.cend(); ++it) {
                const int next = indexOf(it.key());
                if (next >= 0 && !firstStep.contains(next)) {
                    firstStep.insert(next, firstStep.value(at));
                    queue.push_back(next);
                }
            }
        }
    }
    // By weight; without transitions the sprite plays again.
    const QVariantMap to = current->to();
    qreal total = 0;
    for (const QVariant &weight : to)
        total += qMax<qreal>(0, weight.toReal());
    // This also holds when all weights are zero or negative, as negative ones count as zero.
    if (total <= 0)
        return playback.sprite;
    // Walks the weights until the pick falls into one. With a: 1 and b: 3, a pick of 2.5 passes a,
    // leaves 1.5 and lands in b.
    qreal pick = QRandomGenerator::global()->generateDouble() * total;
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        const qreal weight = qMax<qreal>(0, it.value().toReal());
        if (pick < weight && indexOf(it.key()) >= 0)
            return indexOf(it.key());
        pick -= weight;
    }
    // Reached when no entry took the pick, for instance when the only transition names a sprite
    // that is not in the list.
    return playback.sprite;
}

void EngineQuickSpriteManager::showFrame(Playback &playback, qreal progress)
{
    QQuickItem *item = playback.item;
    if (!item)
        return;
    if (auto *sprite = qobject_cast<QQuickAnimatedSprite *>(item)) {
        const engine::TexturePtr picture = pictureFor(playback, sprite->source(), sprite);
        const Strip strip = picture ? stripOf(sprite, picture->size()) : Strip();
        const int count = strip.frameCount;
        // Clamped because the frame count may have shrunk since the frame was set.
        const int shown = playedToShown(qBound(0, playback.frame, count - 1), count, sprite->reverse());
        // An animated sprite loops, so its last frame blends into its first. The index is mirrored
        // after stepping on: in reverse with 6 frames, played frame 1 shows 4 and blends into 3.
        const int blended = playedToShown((playback.frame + 1) % count, count, sprite->reverse());
        showStripFrame(item, picture, strip, shown, blended, progress);
        return;
    }
    const QQuickSprite *sprite = spritesOf(item).value(playback.sprite);
    if (!sprite)
        return;
    const engine::TexturePtr picture = pictureFor(playback, sprite->source(), sprite);
    const Strip strip = picture ? stripOf(sprite, picture->size()) : Strip();
    const int count = strip.frameCount;
    const int frame = qBound(0, playback.frame, count - 1);
    const int shown = playedToShown(frame, count, sprite->reverse());
    // The last frame of a sequence's sprite has nothing to blend into, because the sprite after it
    // is chosen only when this one ends; -1 stands for that.
    const int blended = frame + 1 < count ? playedToShown(frame + 1, count, sprite->reverse()) : -1;
    showStripFrame(item, picture, strip, shown, blended, blended >= 0 ? progress : 0);
}

void EngineQuickSpriteManager::showStripFrame(QQuickItem *item, const engine::TexturePtr &picture, const Strip &strip,
                                              int frame, int blendedFrame, qreal progress)
{
    const engine::NodePtr base = getNodeFromObject(item);
    const auto sprite = base ? std::dynamic_pointer_cast<engine::Sprite>(base->childByTag(frameTag)) : nullptr;
    if (!sprite)
        return;
    const auto blended = std::dynamic_pointer_cast<engine::Sprite>(sprite->childByTag(blendedFrameTag));
    // No picture or an empty frame hides the frame sprite, which also keeps the divisions below
    // from running with a zero size.
    if (!picture || strip.frameSize.isEmpty()) {
        sprite->setVisible(false);
        return;
    }
    // Qt Quick sizes an item without a size of its own to one frame.
    if (item->implicitWidth() != strip.frameSize.width() || item->implicitHeight() != strip.frameSize.height())
    {
        // An item without a width or height of its own takes the implicit one at once, so this
        // comes before the scales are worked out from the item's size.
        item->setImplicitWidth(strip.frameSize.width());
        item->setImplicitHeight(strip.frameSize.height());
    }
    sprite->setVisible(true);
    sprite->setTexture(picture);
    sprite->setTextureRect(strip.frameRect(frame, picture->size()));
    // The frame is stretched to the item: a frame 50 wide in an item 200 wide is scaled by 4.
    sprite->setScaleX(item->width() / strip.frameSize.width());
    sprite->setScaleY(item->height() / strip.frameSize.height());
    if (!blended)
        return;
    // The shown frame stays as it is, and the next one fades in over it; without progress the
    // second sprite is not needed.
    blended->setVisible(progress > 0 && blendedFrame >= 0);
    if (!blended->isVisible())
        return;
    blended->setTexture(picture);
    blended->setTextureRect(strip.frameRect(blendedFrame, picture->size()));
    // Progress 0.5 becomes 128 on the scale of 0 to 255.
    blended->setOpacity(uint8_t(qBound(0, int(std::lround(progress * 255)), 255)));
}

void EngineQuickSpriteManager::itemSizeChanged(QQuickItem *item)
{
    // The frame's scale depends on the item's size, so it is shown anew. Blending pauses until the
    // next advance().
    if (const PlaybackPtr playback = playbacks.value(item))
        showFrame(*playback, 0);
    AbstractEngineNodeManager::itemSizeChanged(item);
}

void EngineQuickSpriteManager::itemOpacityChanged(QQuickItem *item)
{
    const engine::NodePtr base = getNodeFromObject(item);
    applyEffectiveOpacity(item, base.get(), base ? base->childByTag(frameTag).get() : nullptr);
}

// Removing the entry leaves the Playback alive while advance() still holds it. The shared update
// stops with the last entry and starts again with the next item created.
void EngineQuickSpriteManager::itemDestroyed(QObject *item)
{
    playbacks.remove(item);
    if (playbacks.isEmpty())
        engine::Director::instance().scheduler().unscheduleUpdate(this);
    AbstractEngineNodeManager::itemDestroyed(item);
}
