#pragma once

#include "EngineSpriteManager.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

class QQuickItem;

// Draws Qt Quick's AnimatedImage like an Image (fill modes, alignment, mirroring) and plays its frames
// in game time: every engine frame moves the picture on by the frame's time times `speed`, with each
// frame's own delay, as many loops as the file asks for. `playing`, `paused` and `currentFrame` work
// both ways: the game may set them, and the item reports the frame shown. Qt Quick's own wall-clock
// timer is held still, so the two never disagree.
class EngineAnimatedImageManager : public EngineSpriteManager
{
    Q_OBJECT
public:
    EngineAnimatedImageManager(EngineWrapper &wrapper, QObject *parent);
    ~EngineAnimatedImageManager() override;

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;
    void sourceChanged(QObject *item) override;
    void itemDestroyed(QObject *item) override;

    // Game time: every mirrored animated image moves on by `dt` seconds.
    void advance(float dt);

    // Every frame of one file, decoded once for all the items that show it.
    struct Frames
    {
        std::vector<engine::TexturePtr> pictures;
        std::vector<int> delaysMs;
        int loopCount = 0; // further loops after the first; -1 for ever
    };

private:
    struct Playback
    {
        QPointer<QQuickItem> item;
        std::shared_ptr<const Frames> frames;
        double elapsedMs = 0; // in the frame shown
        int frame = 0;
        int loopsPlayed = 0;
        bool settingFrame = false;
    };
    using PlaybackPtr = std::shared_ptr<Playback>;

    void loadFrames(Playback &playback);
    void frameSetByGame(QQuickItem *item);
    void show(Playback &playback);
    void advancePlayback(Playback &playback, double ms);
    std::shared_ptr<const Frames> framesOf(const QString &path);

    QHash<QObject *, PlaybackPtr> playbacks;
    QHash<QString, std::weak_ptr<const Frames>> decoded;
};
