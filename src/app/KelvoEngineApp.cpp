/*
 * Starts the engine's director on a root scene, then halts and restarts animation, game time and
 * sound effects as the game leaves and regains the foreground. The setters only store what
 * launching later hands to the scene's layer, so a call made after launching does not reach that
 * layer. The foreground flag set by launching turns a repeated background or foreground
 * notification into a no-op.
 */
#include "app/KelvoEngineApp.h"

#include "app/FpsQMLViewer.h"
#include "bridge/EngineScene.h"
#include "bridge/EngineWrapper.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "frame/FrameAnimationDriver.h"

#include <QQuickView>

KelvoEngineApp::KelvoEngineApp() = default;

KelvoEngineApp::~KelvoEngineApp()
{
    engine::AudioEngine::end();
}

void KelvoEngineApp::setWrapper(EngineWrapper *wrapper)
{
    m_wrapper = wrapper;
}

void KelvoEngineApp::setView(QQuickView *view)
{
    m_view = view;
}

void KelvoEngineApp::setAnimationDriver(FrameAnimationDriver *driver)
{
    m_animationDriver = driver;
}

int KelvoEngineApp::run()
{
    return applicationDidFinishLaunching() ? 0 : 1;
}

void KelvoEngineApp::setDisplayFps(bool display)
{
    engine::Director::instance().setDisplayStats(display);
}

QSize KelvoEngineApp::getSize() const
{
    const QSizeF size = engine::Director::instance().windowSize();
    // The conversion drops the fraction instead of rounding: a width of 1023.9 is reported as
    // 1023.
    return QSize(int(size.width()), int(size.height()));
}

void KelvoEngineApp::resize(int width, int height)
{
    engine::Director::instance().reshape(QSizeF(width, height));
}

bool KelvoEngineApp::applicationDidFinishLaunching()
{
    engine::Director &director = engine::Director::instance();
    // The floating-point 1.0 matters: 1.0 / 60 is about 0.0167, while 1 / 60 would be 0.
    director.setAnimationInterval(1.0 / 60);

    engine::ScenePtr scene = EngineScene::scene();
    auto layer = std::dynamic_pointer_cast<EngineScene>(scene->childByTag(0));
    // If the child tagged 0 is absent or of another type, the scene still runs, but without view,
    // driver or wrapper.
    if (layer) {
        layer->setView(m_view);
        layer->setAnimationDriver(m_animationDriver);
        if (auto *viewer = qobject_cast<FpsQMLViewer *>(m_view.data()))
            layer->setFrameListener([viewer = QPointer<FpsQMLViewer>(viewer)](float dt) {
                // The guarded pointer turns null once the viewer is destroyed, so a later frame is
                // ignored.
                if (viewer)
                    viewer->framePainted(dt);
            });
        layer->setWrapper(m_wrapper);
        if (m_wrapper)
            m_wrapper->setTargetScene(layer.get());
    }
    director.runWithScene(scene);

    if (m_wrapper)
        m_wrapper->applicationDidFinishLaunching();
    m_inForeground = true;
    return true;
}

void KelvoEngineApp::applicationDidEnterBackground()
{
    if (!m_inForeground)
        return;
    engine::Director &director = engine::Director::instance();
    director.stopAnimation();
    director.pause();
    engine::AudioEngine::instance().pauseAllEffects();
    if (m_wrapper)
        m_wrapper->applicationDidEnterBackground();
    m_inForeground = false;
}

void KelvoEngineApp::applicationWillEnterForeground()
{
    if (m_inForeground)
        return;
    engine::Director &director = engine::Director::instance();
    director.resume();
    director.startAnimation();
    if (m_wrapper)
        m_wrapper->applicationWillEnterForeground();
    // Effects resume after the wrapper is told, the reverse of going to the background.
    engine::AudioEngine::instance().resumeAllEffects();
    m_inForeground = true;
}
