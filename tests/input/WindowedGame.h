#pragma once

#include <QSize>
#include <QString>
#include <memory>

class DesktopHost;
class KelvoLauncher;
class QQuickItem;

// A fixture document played in a real desktop window, as a player would run it.
class WindowedGame
{
public:
    explicit WindowedGame(const QString &fixtureDirectory);
    ~WindowedGame();

    // Starts the game in a window of the given size; false when it did not come up.
    bool start(QSize size);
    void stop();

    DesktopHost *host() const { return m_host.get(); }
    QQuickItem *document() const { return m_document; }

private:
    QString m_startDirectory;
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<DesktopHost> m_host;
    QQuickItem *m_document = nullptr;
};
