#pragma once

#include "engine/Application.h"

#include <QString>
#include <functional>
#include <memory>

class KelvoApplication;

// What a host starts: once the host's renderer is ready the game application is created and
// started (the main document loads before launching returns); the host's background and foreground
// go to the engine side of the running game. Needs the QApplication to exist already.
class KelvoLauncher : public engine::Application
{
public:
    // `mainQmlFileName` empty: "qml/main.qml", or the first main document of the resource tree.
    explicit KelvoLauncher(const QString &mainQmlFileName = QString());
    ~KelvoLauncher() override;

    KelvoApplication *application() const { return m_application.get(); }
    using Callback = std::function<void(KelvoApplication &)>;
    // Called once the application object exists, before the game starts.
    void setCreatedCallback(Callback callback) { m_created = std::move(callback); }
    // Called once the game has started, its main document loaded (or failed to load).
    void setStartedCallback(Callback callback) { m_started = std::move(callback); }

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    void chooseMainDocument();

    QString m_mainQmlFileName;
    std::unique_ptr<KelvoApplication> m_application;
    Callback m_created;
    Callback m_started;
};
