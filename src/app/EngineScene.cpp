#include "app/EngineScene.h"

#include "app/FpsQMLViewer.h"
#include "app/FrameAnimationDriver.h"
#include "bridge/EngineWrapper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickView>

EngineScene::EngineScene() = default;

EngineScenePtr EngineScene::node()
{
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

void EngineScene::update(float dt)
{
    // A game that quits while its events run ends the director, which lets go of this layer.
    const engine::NodePtr keepAlive = shared_from_this();
    // Events first, so that animations and timers started by them take part in this frame's step.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!isRunning())
        return;
    if (m_animationDriver)
        m_animationDriver->advanceFrame(dt);
    if (m_wrapper)
        m_wrapper->updateModifiedItemsForEngine(dt);
    if (auto *viewer = qobject_cast<FpsQMLViewer *>(m_view.data()))
        viewer->framePainted(dt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
