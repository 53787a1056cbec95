/*
 * Keeps the window flags a game document sets and carries them over to the native desktop window.
 * classBegin() decides which platform rule holds, the setters all pass through setFlag(), and
 * applyDesktopWindowStyle() writes flags, size limits and state to the window in one go. Nothing
 * is applied before componentComplete(), so the values of a document under construction take
 * effect together.
 */
#include "app/GameWindowItem.h"

#include "engine/Director.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWindow>

namespace {
// The largest size Qt lets a window have.
constexpr int unlimitedWindowSide = (1 << 24) - 1;
}

GameWindowItem::GameWindowItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void GameWindowItem::classBegin()
{
    QQuickItem::classBegin();
    // Before the document's own values are assigned, so that those follow the platform's rule.
    const QQmlEngine *engine = qmlEngine(this);
    const QObject *system =
        engine ? engine->rootContext()->contextProperty(QStringLiteral("system")).value<QObject *>() : nullptr;
    // Without a "system" object the mobile rule holds, so that context property must be set before
    // the document is loaded.
    m_desktopWindowRules = system && system->property("desktopPlatform").toBool();
    // Written directly, without fullscreenChanged(), because the document's bindings are not
    // evaluated yet.
    if (m_desktopWindowRules)
        m_fullscreen = false;
}

void GameWindowItem::componentComplete()
{
    QQuickItem::componentComplete();
    if (QQmlEngine *engine = qmlEngine(this))
        engine->rootContext()->setContextProperty(QStringLiteral("rootGameWindow"), this);
    applyDesktopWindowStyle();
}

void GameWindowItem::setFlag(bool &flag, bool value, void (GameWindowItem::*changed)())
{
    if (flag == value)
        return;
    // Under the mobile rule the field keeps its value, so a repeated setFullscreen(false) differs
    // from the stored true and is announced each time.
    if (m_desktopWindowRules)
        flag = value;
    Q_EMIT(this->*changed)();
    applyDesktopWindowStyle();
}

void GameWindowItem::setFullscreen(bool fullscreen)
{
    setFlag(m_fullscreen, fullscreen, &GameWindowItem::fullscreenChanged);
}

void GameWindowItem::setMinimizeable(bool minimizeable)
{
    setFlag(m_minimizeable, minimizeable, &GameWindowItem::minimizeableChanged);
}

void GameWindowItem::setMaximizeable(bool maximizeable)
{
    setFlag(m_maximizeable, maximizeable, &GameWindowItem::maximizeableChanged);
}

void GameWindowItem::setResizeable(bool resizeable)
{
    setFlag(m_resizeable, resizeable, &GameWindowItem::resizeableChanged);
}

void GameWindowItem::setDisplayFPS(bool display)
{
    engine::Director::instance().setDisplayStats(display);
}

QWindow *GameWindowItem::desktopWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->inherits("DesktopHost"))
            return window;
    }
    return nullptr;
}

void GameWindowItem::fixWindowSize(QWindow *window, const QSize &size, bool fixed)
{
    // Equal minimum and maximum sizes are what stops the user from resizing: 480x320 for both
    // leaves no other size.
    window->setMinimumSize(fixed ? size : QSize(0, 0));
    window->setMaximumSize(fixed ? size : QSize(unlimitedWindowSide, unlimitedWindowSide));
}

void GameWindowItem::applyDesktopWindowStyle()
{
    if (!m_desktopWindowRules || !isComponentComplete())
        return;
    QWindow *window = desktopWindow();
    if (!window)
        return;

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMinimizeButtonHint, m_minimizeable);
    flags.setFlag(Qt::WindowMaximizeButtonHint, m_maximizeable);
    // Flags that already match are left alone, which spares the native window a needless restyle.
    if (window->flags() != flags)
        window->setFlags(flags);

    // A fixed size would keep the window manager from filling the screen.
    fixWindowSize(window, window->size(), !m_resizeable && !m_fullscreen);
    // Starts from the current states, so that only the full-screen bit changes and a maximized
    // window stays so.
    Qt::WindowStates states = window->windowStates();
    states.setFlag(Qt::WindowFullScreen, m_fullscreen);
    window->setWindowStates(states);
}

void GameWindowItem::resizeDesktopWindow(int width, int height)
{
    QWindow *window = m_desktopWindowRules ? desktopWindow() : nullptr;
    if (!window)
        return;
    const QSize size(width, height);
    // The limits move before the size, so that a window fixed at its old size can take the new
    // one.
    fixWindowSize(window, size, !m_resizeable && !m_fullscreen);
    window->resize(size);
}
