#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"
#include "frame/FrameAnimationDriver.h"

#include <QPointer>
#include <functional>
#include <memory>

class EngineWrapper;
class QQuickView;

class EngineScene;
using EngineScenePtr = std::shared_ptr<EngineScene>;

// The root layer of the mirrored node tree. Its frame tick drives everything that happens per
// frame: Qt's events and animations, scheduled objects, the queued item changes, deferred deletions.
class EngineScene : public engine::Layer
{
public:
    // A layer ready to run: touches, key-pad and the per-frame update switched on.
    static EngineScenePtr node();
    // An engine scene holding one EngineScene with z order 0 and tag 0.
    static engine::ScenePtr scene();

    EngineScene();

    void init();

    void setWrapper(EngineWrapper *wrapper);
    EngineWrapper *wrapper() const;
    void setView(QQuickView *view);
    QQuickView *view() const;
    // The clock that Qt Quick's animations and timers follow; advanced by every frame's dt.
    void setAnimationDriver(FrameAnimationDriver *driver);
    // Told the duration of every frame once it is done, for whoever counts painted frames.
    void setFrameListener(std::function<void(float dt)> listener);

    void update(float dt) override;

    // Input goes to the wrapper, which hands it to the view: touches (cancelled ones as ended), the
    // key-pad's keys and, while the layer runs, every other key the host delivers.
    bool touchesBegan(const engine::TouchSet &touches) override;
    void touchesMoved(const engine::TouchSet &touches) override;
    void touchesEnded(const engine::TouchSet &touches) override;
    void touchesCancelled(const engine::TouchSet &touches) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;
    void onEnter() override;
    void onExit() override;

private:
    QPointer<EngineWrapper> m_wrapper;
    QPointer<QQuickView> m_view;
    QPointer<FrameAnimationDriver> m_animationDriver;
    std::function<void(float dt)> m_frameListener;
};
