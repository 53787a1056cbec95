/*
 * Runs each frame as a fixed chain: Qt events, animation step, item polish, wrapper update, frame
 * listener, deferred deletions. Touches and keys go straight to the wrapper. Wrapper, view and
 * driver are held by guarded pointers and tested before use, so the layer still ticks after one of
 * them has been destroyed.
 */
#include "bridge/EngineScene.h"

#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "engine/FrameProfiler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickView>
#include <private/qquickwindow_p.h>

EngineScene::EngineScene() = default;

EngineScenePtr EngineScene::node()
{
    // The layer has to be owned by a shared_ptr, because update() calls shared_from_this(), which
    // throws on an object without such an owner.
    auto layer = std::make_shared<EngineScene>();
    layer->init();
    return layer;
}

engine::ScenePtr EngineScene::scene()
{
    engine::ScenePtr scene = engine::Scene::create();
    scene->addChild(node(), 0, 0);
    return scene;
}

void EngineScene::init()
{
    m_wrapper = nullptr;
    m_view = nullptr;
    setTouchEnabled(true);
    setKeypadEnabled(true);
    scheduleUpdate();
}

void EngineScene::setWrapper(EngineWrapper *wrapper)
{
    m_wrapper = wrapper;
}

EngineWrapper *EngineScene::wrapper() const
{
    return m_wrapper;
}

void EngineScene::setView(QQuickView *view)
{
    m_view = view;
}

QQuickView *EngineScene::view() const
{
    return m_view;
}

void EngineScene::setAnimationDriver(FrameAnimationDriver *driver)
{
    m_animationDriver = driver;
}

void EngineScene::setFrameListener(std::function<void(float dt)> listener)
{
    m_frameListener = std::move(listener);
}

void EngineScene::update(float dt)
{
    // A game that quits while its events run ends the director, which lets go of this layer.
    const engine::NodePtr keepAlive = shared_from_this();
    // Events first, so that animations and timers started by them take part in this frame's step.
    {
        const engine::ProfileScope events(engine::FramePart::Events);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Handlers run by processEvents() may have stopped the layer; the rest of the frame, deletions
    // included, is then skipped.
    if (!isRunning())
        return;
    {
        const engine::ProfileScope scripts(engine::FramePart::ScriptsAndTimers);
        // The animations step before the polish, so layouts take in the sizes just animated, and
        // the wrapper's update comes after both.
        if (m_animationDriver)
            m_animationDriver->advanceFrame(dt);
        // Qt Quick lays out positioners, layouts and text when it polishes, which it does only before it
        // renders: the view never renders, so the frame does it.
        if (m_view)
            QQuickWindowPrivate::get(m_view)->polishItems();
    }
    if (m_wrapper)
        m_wrapper->updateModifiedItemsForEngine(dt);
    if (m_frameListener)
        m_frameListener(dt);
    const engine::ProfileScope deletions(engine::FramePart::Events);
    // The null receiver stands for all objects. Sending this last lets the wrapper and the
    // listener finish before objects given to deleteLater() go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool EngineScene::touchesBegan(const engine::TouchSet &touches)
{
    if (!m_wrapper)
        return false;
    m_wrapper->touchesBegan(touches);
    return true;
}

void EngineScene::touchesMoved(const engine::TouchSet &touches)
{
    if (m_wrapper)
        m_wrapper->touchesMoved(touches);
}

void EngineScene::touchesEnded(const engine::TouchSet &touches)
{
    if (m_wrapper)
        m_wrapper->touchesEnded(touches);
}

void EngineScene::touchesCancelled(const engine::TouchSet &touches)
{
    touchesEnded(touches);
}

void EngineScene::keyBackClicked()
{
    if (m_wrapper)
        m_wrapper->keyBackClicked();
}

void EngineScene::keyMenuClicked()
{
    if (m_wrapper)
        m_wrapper->keyMenuClicked();
}

void EngineScene::onEnter()
{
    engine::Layer::onEnter();
    // The listener holds a bare pointer to the layer, so onExit() must clear it. It reads
    // m_wrapper at each event, so a wrapper set after entering is used too.
    engine::Director::instance().keypadDispatcher().setKeyListener([layer = this](const engine::KeyEvent &event) {
        if (!layer->m_wrapper)
            return;
        if (event.pressed)
            layer->m_wrapper->keyPressed(event.key, int(event.modifiers), event.text, event.autoRepeat);
        else
            layer->m_wrapper->keyReleased(event.key, int(event.modifiers), event.text, event.autoRepeat);
    });
}

void EngineScene::onExit()
{
    // Undoes onEnter() in reverse order: no key can reach the layer once its base class has left.
    engine::Director::instance().keypadDispatcher().setKeyListener(nullptr);
    engine::Layer::onExit();
}
