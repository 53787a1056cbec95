#pragma once

#include "AbstractEngineNodeManager.h"
#include "engine/Sprite.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <memory>

class QQuickItem;
class QQuickSprite;

// Draws Qt Quick's own AnimatedSprite and SpriteSequence (not the module's sprite components) and plays
// them in game time: every engine frame advances their frames by the frame's time, so headless runs
// and replays show the same frame at the same frame number. The frame is stretched over the item as
// Qt Quick does, blended into the next one while `interpolate` is on.
//
// AnimatedSprite: frames, rows, `reverse`, `loops` with `finishBehavior`, `running`, `paused`, and
// `currentFrame` both ways (the game may set it; the item reports the frame shown).
// SpriteSequence: each sprite plays its frames once, then the sequence goes on along the sprite's `to`
// weights, or along the shortest way towards `goalSprite`; `jumpTo()` and `currentSprite` as in Qt Quick.
class EngineQuickSpriteManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    static constexpr int frameTag = 0;
    static constexpr int blendedFrameTag = 1;

    EngineQuickSpriteManager(EngineWrapper &wrapper, QObject *parent);
    ~EngineQuickSpriteManager() override;

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;
    bool shouldProcessChildren() override { return false; }

    // Game time: every mirrored sprite item moves on by `dt` seconds.
    void advance(float dt);

    void itemSizeChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void itemDestroyed(QObject *item) override;

    // A strip of frames in a picture: where frame `index` lies, continuing on the next row, from the
    // left edge, once a row is full.
    struct Strip
    {
        QPoint origin;
        QSize frameSize;
        int frameCount = 1;
        QRect frameRect(int index, const QSize &picture) const;
    };

private:
    struct Playback
    {
        QPointer<QQuickItem> item;
        double elapsedMs = 0; // in the current loop (AnimatedSprite) or the current sprite (SpriteSequence)
        int loop = 0;
        int frame = 0;
        int sprite = 0;       // SpriteSequence: index of the sprite playing
        int seenEngineState = 0;
        bool settingFrame = false;
        // The picture last looked up, so that a frame costs no lookup and a missing file one warning.
        QUrl pictureSource;
        engine::TexturePtr picture;
    };
    using PlaybackPtr = std::shared_ptr<Playback>;

    void advanceAnimatedSprite(Playback &playback, double ms);
    void advanceSequence(Playback &playback, double ms);
    void currentFrameSetByGame(QQuickItem *item);
    void restartAnimatedSprite(QQuickItem *item);
    void enterSprite(Playback &playback, int sprite);
    int nextSprite(const Playback &playback) const;
    void showFrame(Playback &playback, qreal progress);
    void showStripFrame(QQuickItem *item, const engine::TexturePtr &picture, const Strip &strip, int frame,
                        int blendedFrame, qreal progress);
    static engine::TexturePtr pictureFor(Playback &playback, const QUrl &source, const QObject *owner);

    // Shared, so that a game handler run while a sprite plays may add or remove others.
    QHash<QObject *, PlaybackPtr> playbacks;
};
