#pragma once

#include "engine/Application.h"

#include <QPointer>
#include <QSize>

class EngineWrapper;
class FrameAnimationDriver;
class QQuickView;

// The game as the engine sees it: launching builds the root scene and loads the main document,
// background and foreground pause and resume the engine and tell the documents.
class KelvoEngineApp : public engine::Application
{
public:
    KelvoEngineApp();
    ~KelvoEngineApp() override;

    void setWrapper(EngineWrapper *wrapper);
    void setView(QQuickView *view);
    void setAnimationDriver(FrameAnimationDriver *driver);

    // The host has a renderer already, so launching finishes at once.
    int run();

    void setDisplayFps(bool display);
    QSize getSize() const;
    void resize(int width, int height);
    bool isInForeground() const { return m_inForeground; }

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    QPointer<EngineWrapper> m_wrapper;
    QPointer<QQuickView> m_view;
    QPointer<FrameAnimationDriver> m_animationDriver;
    bool m_inForeground = false;
};
