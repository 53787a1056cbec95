#pragma once

#include <QSizeF>

namespace engine {
class Application;
}

// What both hosts do in the same order: the first renderer initialisation launches the application, a
// later one (the GL surface was re-created) only reloads the textures; hiding and showing the window
// become background and foreground, each once per change.
class HostLifecycle
{
public:
    explicit HostLifecycle(engine::Application &application);

    // Call with the new GL context current. Returns false when the application failed to launch.
    bool rendererInitialized(const QSizeF &windowSize, qreal contentScaleFactor);
    bool hasLaunched() const { return m_launched; }
    int rendererInitializations() const { return m_initializations; }

    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_inBackground; }

private:
    void takeLimitsFromContext();

    engine::Application &m_application;
    bool m_launched = false;
    bool m_inBackground = false;
    int m_initializations = 0;
};
