#pragma once

#include "Accelerometer.h"
#include "ActionManager.h"
#include "Configuration.h"
#include "FrameProfiler.h"
#include "InputMethod.h"
#include "KeypadDispatcher.h"
#include "Label.h"
#include "GlyphAtlas.h"
#include "PictureAtlas.h"
#include "Scene.h"
#include "Scheduler.h"
#include "SpriteFrameCache.h"
#include "TextureCache.h"
#include "TouchDispatcher.h"

#include <QSizeF>
#include <deque>
#include <memory>

namespace engine {

class Renderer;

// The engine's one shared object: it runs the scene and owns the scheduler, the action manager, the
// caches, the configuration and the input dispatchers. The host's frame loop calls update(dt) and
// then drawScene() while isAnimating(); the host, not the director, sets up and finishes the frame
// (Renderer::beginFrame/endFrame) so the same call can draw into a window or a render texture.
class Director
{
public:
    static constexpr int FrameRateWindow = 30; // frames the measured rate averages over

    static Director &instance();
    // Destroys the shared instance (tests); the next instance() makes a fresh one. The running scene
    // is left and cleaned up first.
    static void resetInstance();

    Director();
    ~Director();
    Director(const Director &) = delete;
    Director &operator=(const Director &) = delete;

    // Window size in points (y up, origin bottom-left).
    QSizeF windowSize() const { return m_windowSize; }
    // The window changed size; the running scene follows.
    void reshape(const QSizeF &size);

    double animationInterval() const { return m_animationInterval; }
    void setAnimationInterval(double seconds);

    // Runs `scene`; with a scene already running this replaces it.
    void runWithScene(const ScenePtr &scene);
    void replaceScene(const ScenePtr &scene);
    const ScenePtr &runningScene() const { return m_runningScene; }

    // Paused: no scheduled updates and no actions; the scene is still drawn.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Whether the host's frame loop should run.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    // Leaves the running scene (onExit and clean-up) and stops the frame loop for good.
    void end();
    bool hasEnded() const { return m_ended; }

    qreal contentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(qreal factor);

    // Frames per second, averaged over the dt of the last FrameRateWindow frames (0 before any).
    float frameRate() const { return m_frameRate; }
    // The frame-rate label in the window's bottom-left corner.
    bool isDisplayingStats() const { return m_displayStats; }
    void setDisplayStats(bool display);
    // The frame-rate label while it is shown, else null.
    const LabelPtr &statsLabel() const { return m_statsLabel; }

    // One frame's logic: actions, then scheduled updates (unless paused); also measures the rate.
    void update(float dt);
    // Visits and draws the running scene, then the frame-rate label.
    void drawScene(Renderer &renderer);

    Scheduler &scheduler() { return m_scheduler; }
    ActionManager &actionManager() { return m_actionManager; }
    TextureCache &textureCache() { return m_textureCache; }
    // Shared pages for generated pictures (labels, rounded rectangles).
    PictureAtlas &pictureAtlas() { return m_pictureAtlas; }
    // Single glyphs of plain text, in the picture atlas's pages.
    GlyphAtlas &glyphAtlas() { return m_glyphAtlas; }
    SpriteFrameCache &spriteFrameCache() { return m_spriteFrameCache; }
    Configuration &configuration() { return m_configuration; }
    TouchDispatcher &touchDispatcher() { return m_touchDispatcher; }
    KeypadDispatcher &keypadDispatcher() { return m_keypadDispatcher; }
    Accelerometer &accelerometer() { return m_accelerometer; }
    InputMethod &inputMethod() { return m_inputMethod; }
    FrameProfiler &profiler() { return m_profiler; }
    const InputMethod &inputMethod() const { return m_inputMethod; }

    // Drops all cached sprite frames and the textures nobody else holds (low memory, or on request).
    void purgeCachedData();

private:
    friend class Node;
    friend class Layer;
    friend class TextFieldTTF;
    friend class ProfileScope;
    // The shared instance if one exists; nodes dying after it (or during its destruction) use this.
    static Director *existingInstance();
    void measureFrame(float dt);
    void updateStatsLabel();
    void leaveRunningScene();
    void releaseScheduledWork();

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    TextureCache m_textureCache;
    PictureAtlas m_pictureAtlas;
    GlyphAtlas m_glyphAtlas{m_pictureAtlas};
    SpriteFrameCache m_spriteFrameCache;
    Configuration m_configuration;
    TouchDispatcher m_touchDispatcher;
    KeypadDispatcher m_keypadDispatcher;
    Accelerometer m_accelerometer;
    InputMethod m_inputMethod;
    FrameProfiler m_profiler;

    QSizeF m_windowSize{480, 320};
    double m_animationInterval = 1.0 / 60;
    ScenePtr m_runningScene;
    bool m_paused = false;
    bool m_animating = true;
    bool m_ended = false;
    qreal m_contentScaleFactor = 1;
    std::deque<float> m_frameDts;
    float m_frameDtSum = 0; // of m_frameDts
    float m_frameRate = 0;
    bool m_displayStats = false;
    LabelPtr m_statsLabel;
};

} // namespace engine
