#pragma once

#include <QQuickItem>
#include <QSize>

class QWindow;

// The native base of the game window: window-style flags, the engine's own frame-rate display and
// the "rootGameWindow" context property that every document reaches the game window by.
//
// On a mobile platform the window is always full screen: a setter only announces the request and
// keeps the stored value. On the desktop (the "system" object says so) the flags are kept and applied
// to the desktop window the engine draws in, and the game starts in a window rather than full screen.
class GameWindowItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool minimizeable READ minimizeable WRITE setMinimizeable NOTIFY minimizeableChanged)
    Q_PROPERTY(bool maximizeable READ maximizeable WRITE setMaximizeable NOTIFY maximizeableChanged)
    Q_PROPERTY(bool resizeable READ resizeable WRITE setResizeable NOTIFY resizeableChanged)

public:
    explicit GameWindowItem(QQuickItem *parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    bool desktopWindowRules() const { return m_desktopWindowRules; }

public Q_SLOTS:
    bool fullscreen() const { return m_fullscreen; }
    bool minimizeable() const { return m_minimizeable; }
    bool maximizeable() const { return m_maximizeable; }
    bool resizeable() const { return m_resizeable; }
    void setFullscreen(bool fullscreen);
    void setMinimizeable(bool minimizeable);
    void setMaximizeable(bool maximizeable);
    void setResizeable(bool resizeable);

    // The engine draws its own frame-rate label in the bottom-left corner.
    void setDisplayFPS(bool display);
    // Gives the desktop window the engine draws in this size; nothing where there is none.
    void resizeDesktopWindow(int width, int height);

Q_SIGNALS:
    void fullscreenChanged();
    void minimizeableChanged();
    void maximizeableChanged();
    void resizeableChanged();

private:
    void setFlag(bool &flag, bool value, void (GameWindowItem::*changed)());
    void applyDesktopWindowStyle();
    static void fixWindowSize(QWindow *window, const QSize &size, bool fixed);
    // The host's window, found among the top-level windows by its class name: the host is built on
    // top of the module, so the module cannot name its type.
    static QWindow *desktopWindow();

    bool m_fullscreen = true;
    bool m_minimizeable = true;
    bool m_maximizeable = false;
    bool m_resizeable = false;
    bool m_desktopWindowRules = false;
};
