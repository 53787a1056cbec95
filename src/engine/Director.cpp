/*
 * Runs one scene at a time, frame by frame: update() measures the rate and steps actions and
 * scheduled work, and drawScene() visits the scene, the rate label and the profiler's overlay, in
 * that order. Scene changes and end() go through leaveRunningScene(). The shared object is made on
 * the first instance() call and lives until resetInstance(); existingInstance() returns null
 * instead of making one.
 */
#include "Director.h"

#include "Renderer.h"

#include <QtGlobal>
#include <utility>

namespace engine {

namespace {

Director *s_instance = nullptr;

constexpr qreal StatsFontSize = 24;

} // namespace

Director &Director::instance()
{
    if (!s_instance)
        s_instance = new Director;
    return *s_instance;
}

Director *Director::existingInstance()
{
    return s_instance;
}

void Director::resetInstance()
{
    // The old instance stays reachable while its nodes die, so they can leave its scheduler.
    delete s_instance;
    s_instance = nullptr;
}

Director::Director() = default;

// This body runs before any member is destroyed, so nodes released here can still reach the
// scheduler and the caches.
Director::~Director()
{
    leaveRunningScene();
    m_statsLabel.reset();
    releaseScheduledWork();
}

// Scheduled callbacks and actions may hold the last references to nodes, and a dying node leaves the
// scheduler and the action manager: both are emptied first, so their former contents die while every
// part of the director is still whole.
void Director::releaseScheduledWork()
{
    // The members are already fresh and empty when these locals die at the closing brace, the old
    // actions first.
    const Scheduler scheduled = std::exchange(m_scheduler, Scheduler());
    const ActionManager actions = std::exchange(m_actionManager, ActionManager());
}

void Director::reshape(const QSizeF &size)
{
    if (size.width() <= 0 || size.height() <= 0) {
        qWarning("Director: ignoring the window size %gx%g", size.width(), size.height());
        return;
    }
    m_windowSize = size;
    if (m_runningScene)
        m_runningScene->setContentSize(size);
}

void Director::setAnimationInterval(double seconds)
{
    // Written as a negated comparison so that NaN is refused too; `seconds <= 0` would let it
    // through.
    if (!(seconds > 0)) {
        qWarning("Director: ignoring the animation interval %g", seconds);
        return;
    }
    m_animationInterval = seconds;
}

void Director::runWithScene(const ScenePtr &scene)
{
    replaceScene(scene);
}

void Director::replaceScene(const ScenePtr &scene)
{
    if (!scene) {
        qWarning("Director: cannot run a null scene");
        return;
    }
    if (scene == m_runningScene)
        return;
    // The old scene has exited and been cleaned up before the new one becomes current and enters.
    leaveRunningScene();
    m_ended = false;
    m_runningScene = scene;
    m_runningScene->onEnter();
}

void Director::leaveRunningScene()
{
    if (!m_runningScene)
        return;
    // The local reference keeps the scene alive through both calls, while runningScene() already
    // returns null to code they run.
    const ScenePtr leaving = std::move(m_runningScene);
    m_runningScene.reset();
    leaving->onExit();
    leaving->cleanup();
}

void Director::pause()
{
    m_paused = true;
}

void Director::resume()
{
    m_paused = false;
}

void Director::end()
{
    leaveRunningScene();
    m_ended = true;
    m_animating = false;
}

void Director::setContentScaleFactor(qreal factor)
{
    if (!(factor > 0)) {
        qWarning("Director: ignoring the content scale factor %g", factor);
        return;
    }
    m_contentScaleFactor = factor;
}

void Director::setDisplayStats(bool display)
{
    m_displayStats = display;
    if (!display) {
        m_statsLabel.reset();
        return;
    }
    if (!m_statsLabel) {
        m_statsLabel = Label::create(QString(), QSizeF(), TextAlignment::Left, QString(), StatsFontSize);
        m_statsLabel->setAnchorPoint({0, 0});
        m_statsLabel->setPosition({0, 0});
    }
    updateStatsLabel();
}

void Director::measureFrame(float dt)
{
    // A zero or negative dt adds nothing to the window, and the last rate stands.
    if (dt <= 0)
        return;
    m_frameDts.push_back(dt);
    m_frameDtSum += dt;
    if (int(m_frameDts.size()) > FrameRateWindow) {
        m_frameDtSum -= m_frameDts.front();
        m_frameDts.pop_front();
    }
    // Frames divided by their total time: 30 frames of 0.02 s sum to 0.6 s, which gives 50.
    m_frameRate = m_frameDtSum > 0 ? float(m_frameDts.size()) / m_frameDtSum : 0;
}

void Director::updateStatsLabel()
{
    if (m_statsLabel)
        m_statsLabel->setString(QString::number(double(m_frameRate), 'f', 1));
}

void Director::update(float dt)
{
    // Comes before the pause check, so the rate and its label stay current while paused.
    measureFrame(dt);
    updateStatsLabel();
    if (m_paused)
        return;
    // Actions first, so that per-frame updates see the nodes as this frame's actions left them.
    const ProfileScope scope(FramePart::ScheduledObjects);
    m_actionManager.update(dt);
    m_scheduler.update(dt);
}

void Director::drawScene(Renderer &renderer)
{
    if (m_runningScene)
        m_runningScene->visit(renderer);
    if (m_statsLabel)
        m_statsLabel->visit(renderer);
    if (Node *overlay = m_profiler.overlay(m_windowSize))
        overlay->visit(renderer);
}

void Director::purgeCachedData()
{
    // Frames go first, since a texture reference held by a cached frame would keep that texture in
    // use.
    m_spriteFrameCache.removeAllSpriteFrames();
    m_textureCache.removeUnusedTextures();
}

} // namespace engine
