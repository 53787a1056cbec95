#pragma once

namespace engine {

// What a host tells the game about its life. The host calls these on the thread that draws.
class Application
{
public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
