/*
 * Runs a real launcher and desktop host on a fixture directory, which stays the process-wide
 * current directory from construction to destruction, even across stop().
 */
#include "WindowedGame.h"

#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "host/DesktopHost.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

WindowedGame::WindowedGame(const QString &fixtureDirectory)
    : m_startDirectory(QDir::currentPath())
{
    QDir::setCurrent(fixtureDirectory);
}

WindowedGame::~WindowedGame()
{
    stop();
    QDir::setCurrent(m_startDirectory);
}

bool WindowedGame::start(QSize size)
{
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>();
    m_host = std::make_unique<DesktopHost>(*m_launcher, size);
    m_host->start();
    if (!QTest::qWaitForWindowExposed(m_host.get()) || !m_launcher->application())
        return false;
    m_document = m_launcher->application()->declarativeView()->rootObject();
    return m_document != nullptr;
}

void WindowedGame::stop()
{
    m_document = nullptr;
    // The host was built with a reference to the launcher, so it goes first; the document pointer
    // is not owned and is cleared before either.
    m_host.reset();
    m_launcher.reset();
}
