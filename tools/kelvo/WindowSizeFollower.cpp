#include "WindowSizeFollower.h"

#include "app/KelvoApplication.h"
#include "app/QmlApplicationViewer.h"

#include <QEvent>
#include <QWindow>

WindowSizeFollower::WindowSizeFollower(QWindow &window, KelvoApplication &application)
    : QObject(&window)
    , m_window(window)
    , m_application(&application)
{
    window.installEventFilter(this);
}

bool WindowSizeFollower::eventFilter(QObject *watched, QEvent *event)
{
    // Queued: the host reshapes the engine in its own handling of the same event.
    if (watched == &m_window && event->type() == QEvent::Resize && m_application) {
        QMetaObject::invokeMethod(
            this, [this] {
                if (!m_application)
                    return;
                // A root that is not a game window fills the view, as it did at start.
                m_application->declarativeView()->resize(m_window.size());
                m_application->reshape(m_window.size());
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
