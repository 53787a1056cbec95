#pragma once

#include <QObject>
#include <QPointer>

class KelvoApplication;
class QWindow;

// Hands a new size of the engine's window to the running game: the view takes it, and the game
// window decides what it means (the host has already resized the engine itself).
class WindowSizeFollower : public QObject
{
    Q_OBJECT
public:
    WindowSizeFollower(QWindow &window, KelvoApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWindow &m_window;
    QPointer<KelvoApplication> m_application;
};
