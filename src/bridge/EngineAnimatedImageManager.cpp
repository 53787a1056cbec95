#include "EngineAnimatedImageManager.h"

#include "EngineWrapper.h"
#include "engine/Director.h"

#include <QImageReader>
#include <QMovie>
#include <QQuickItem>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <private/qquickanimatedimage_p.h>
#include <private/qquickanimatedimage_p_p.h>

namespace {

// However long a frame took, a picture moves on by at most this many of its frames in it.
constexpr int maxStepsPerFrame = 1000;

QMovie *movieOf(QQuickItem *item)
{
    return static_cast<QQuickAnimatedImagePrivate *>(QQuickItemPrivate::get(item))->movie;
}

// Qt Quick plays the file on a wall-clock timer of its own, armed again after every frame it loads
// unless the movie's speed is 0; the item keeps its own speed, playing and paused meanwhile. A timer
// already armed (before, or by a resume, which arms it whatever the speed) is spent by loading a frame,
// so the movie steps once forth and back, unheard.
void holdQtQuickTimer(QQuickItem *item)
{
    QMovie *movie = movieOf(item);
    if (!movie)
        return;
    const QSignalBlocker quiet(movie);
    movie->setSpeed(0);
    const int frame = movie->currentFrameNumber();
    const int count = movie->frameCount();
    if (movie->state() == QMovie::Running && frame >= 0 && count > 1) {
        movie->jumpToFrame((frame + 1) % count);
        movie->jumpToFrame(frame);
    }
}

bool qtQuickTimerMayRun(QQuickItem *item)
{
    const QMovie *movie = movieOf(item);
    return movie && movie->speed() != 0;
}

} // namespace

EngineAnimatedImageManager::EngineAnimatedImageManager(EngineWrapper &wrapper, QObject *parent)
    : EngineSpriteManager(wrapper, parent)
{
}

EngineAnimatedImageManager::~EngineAnimatedImageManager()
{
    engine::Director::instance().scheduler().unscheduleUpdate(this);
}

bool EngineAnimatedImageManager::canCreateNodeFromItem(QObject *item)
{
    return qobject_cast<QQuickAnimatedImage *>(item) != nullptr;
}

engine::NodePtr EngineAnimatedImageManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    engine::NodePtr base = EngineSpriteManager::createNodeFromItem(object, parentNode);
    if (!base)
        return {};
    auto *image = qobject_cast<QQuickAnimatedImage *>(object);
    const PlaybackPtr playback = std::make_shared<Playback>();
    playback->item = image;
    if (playbacks.isEmpty())
        engine::Director::instance().scheduler().scheduleUpdate(this, 0, [this](float dt) { advance(dt); });
    playbacks.insert(image, playback);
    connect(image, &QQuickAnimatedImage::frameChanged, this, [this, image] { frameSetByGame(image); });
    // The movie arms its timer only after the item has told of the change: held once that is done.
    const auto holdLater = [guard = QPointer<QQuickItem>(image)] {
        if (guard)
            holdQtQuickTimer(guard);
    };
    connect(image, &QQuickAnimatedImage::pausedChanged, this, holdLater, Qt::QueuedConnection);
    connect(image, &QQuickAnimatedImage::speedChanged, this, holdLater, Qt::QueuedConnection);
    holdQtQuickTimer(image);
    loadFrames(*playback);
    return base;
}

std::shared_ptr<const EngineAnimatedImageManager::Frames> EngineAnimatedImageManager::framesOf(const QString &path)
{
    if (std::shared_ptr<const Frames> known = decoded.value(path).lock())
        return known;
    QImageReader reader(path);
    auto frames = std::make_shared<Frames>();
    engine::TextureCache &cache = engine::Director::instance().textureCache();
    for (int index = 0; reader.canRead(); ++index) {
        const QImage picture = reader.read();
        if (picture.isNull())
            break;
        frames->pictures.push_back(cache.addImage(picture, path + QLatin1Char('#') + QString::number(index)));
        frames->delaysMs.push_back(reader.nextImageDelay());
    }
    frames->loopCount = reader.loopCount();
    if (frames->pictures.empty())
        return {};
    decoded.removeIf([](const auto &entry) { return entry.value().expired(); });
    decoded.insert(path, frames);
    return frames;
}

void EngineAnimatedImageManager::loadFrames(Playback &playback)
{
    QQuickItem *item = playback.item;
    const QString path = EngineWrapper::getPlatformUrlString(urlProperty(item, "source"));
    playback.frames = path.isEmpty() || qtQuickFailedToLoad(item) ? nullptr : framesOf(path);
    playback.elapsedMs = 0;
    playback.loopsPlayed = 0;
    playback.frame = qMax(0, static_cast<QQuickAnimatedImage *>(item)->currentFrame());
    show(playback);
}

void EngineAnimatedImageManager::sourceChanged(QObject *item)
{
    EngineSpriteManager::sourceChanged(item);
    if (const PlaybackPtr playback = playbacks.value(item)) {
        holdQtQuickTimer(playback->item);
        loadFrames(*playback);
    }
}

void EngineAnimatedImageManager::frameSetByGame(QQuickItem *item)
{
    const PlaybackPtr playback = playbacks.value(item);
    if (!playback || playback->settingFrame)
        return;
    playback->frame = qMax(0, static_cast<QQuickAnimatedImage *>(item)->currentFrame());
    playback->elapsedMs = 0;
    show(*playback);
}

void EngineAnimatedImageManager::show(Playback &playback)
{
    if (!playback.frames)
        return;
    const engine::SpritePtr sprite = getSpriteFromNode(getNodeFromObject(playback.item).get());
    const int count = int(playback.frames->pictures.size());
    const engine::TexturePtr &picture = playback.frames->pictures[size_t(qBound(0, playback.frame, count - 1))];
    if (!sprite || sprite->texture() == picture)
        return;
    sprite->setTexture(picture);
    updateSpriteSize(sprite.get(), playback.item);
}

void EngineAnimatedImageManager::advance(float dt)
{
    // A game handler run by a frame change may add or remove other images: walk a copy.
    const QList<PlaybackPtr> playing = playbacks.values();
    for (const PlaybackPtr &playback : playing) {
        if (playback->item)
            advancePlayback(*playback, double(dt) * 1000);
    }
}

void EngineAnimatedImageManager::advancePlayback(Playback &playback, double ms)
{
    auto *image = static_cast<QQuickAnimatedImage *>(playback.item.data());
    // A movie Qt Quick made anew (a picture that arrived later) starts with its own speed.
    if (qtQuickTimerMayRun(image))
        holdQtQuickTimer(image);
    if (!playback.frames || playback.frames->pictures.size() < 2 || !image->isPlaying() || image->isPaused())
        return;
    const int count = int(playback.frames->pictures.size());
    const int loops = playback.frames->loopCount;
    playback.elapsedMs += ms * qMax<qreal>(0, image->speed());
    int frame = qBound(0, playback.frame, count - 1);
    bool ended = false;
    for (int step = 0; step < maxStepsPerFrame; ++step) {
        const int delay = playback.frames->delaysMs[size_t(frame)];
        // A frame without delay shows for one engine frame.
        if (delay > 0 ? playback.elapsedMs < delay : step > 0)
            break;
        playback.elapsedMs = delay > 0 ? playback.elapsedMs - delay : 0;
        if (frame + 1 < count) {
            ++frame;
            continue;
        }
        if (loops >= 0 && playback.loopsPlayed >= loops) {
            ended = true;
            break;
        }
        ++playback.loopsPlayed;
        frame = 0;
    }
    QPointer<QQuickItem> guard = playback.item;
    if (frame != playback.frame) {
        playback.frame = frame;
        show(playback);
        const QScopedValueRollback<bool> setting(playback.settingFrame, true);
        image->setCurrentFrame(frame);
    }
    // As Qt Quick does after the last loop: the last frame stays, and the image stops playing.
    if (ended && guard) {
        playback.elapsedMs = 0;
        playback.loopsPlayed = 0;
        image->setPlaying(false);
    }
}

void EngineAnimatedImageManager::itemDestroyed(QObject *item)
{
    playbacks.remove(item);
    if (playbacks.isEmpty())
        engine::Director::instance().scheduler().unscheduleUpdate(this);
    EngineSpriteManager::itemDestroyed(item);
}
