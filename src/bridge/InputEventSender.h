#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

class QPointingDevice;

// Delivers synthesised input to a window at once: touches through the window-system path, as from a
// touch screen, so that Qt Quick sees every point at its true window position; mouse and key events
// directly. Each event gets a timestamp later than the one before.
class InputEventSender : public QObject
{
    Q_OBJECT

public:
    using TouchPoint = QWindowSystemInterface::TouchPoint;

    explicit InputEventSender(QWindow &window, QObject *parent = nullptr);

    // A point at `windowPosition`, in window coordinates.
    TouchPoint touchPoint(int id, const QPointF &windowPosition, QEventPoint::State state, qreal pressure) const;
    void sendTouchEvent(const QList<TouchPoint> &points);
    void sendMouseEvent(QEvent::Type type, const QPoint &windowPosition, Qt::MouseButton button,
                        Qt::MouseButtons buttons);
    void sendKeyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString(),
                      bool autoRepeat = false);

private:
    ulong nextTimestamp();

    QPointer<QWindow> m_window;
    QPointingDevice *m_touchScreen = nullptr;
    ulong m_lastTimestamp = 0;
};
