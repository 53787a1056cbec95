/*
 * Takes the game's place under a host and notes how often and in what order the host calls it,
 * while a callback supplies the scene.
 */
#pragma once

#include "engine/Application.h"

#include <QOpenGLContext>
#include <functional>

namespace hosttest {

// Counts the host's calls and runs `onLaunch` to build the game's scene.
class RecordingApplication : public engine::Application
{
public:
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        // Read before the callback runs, so it shows the context that the host itself had made
        // current.
        contextAtLaunch = QOpenGLContext::currentContext();
        return onLaunch ? onLaunch() : true;
    }
    void applicationDidEnterBackground() override { calls.append(QStringLiteral("background")); }
    void applicationWillEnterForeground() override { calls.append(QStringLiteral("foreground")); }

    std::function<bool()> onLaunch;
    int launches = 0;
    QOpenGLContext *contextAtLaunch = nullptr;
    QStringList calls;
};

} // namespace hosttest
