/*
 * Builds touch, mouse and key events and delivers them to one window before each call returns.
 * Touch points are first made by touchPoint from window positions, then sent as a list through
 * Qt's window-system interface; mouse and key events are built on the spot and sent straight to
 * the window. The three senders share one timestamp counter, and do nothing once the window is
 * destroyed.
 */
#include "InputEventSender.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <private/qhighdpiscaling_p.h>

InputEventSender::InputEventSender(QWindow &window, QObject *parent)
    : QObject(parent)
    , m_window(&window)
{
    // The 10 is the most points the device reports at once and the 0 its button count; as a child
    // of this object it is deleted with it.
    m_touchScreen = new QPointingDevice(QStringLiteral("Kelvo engine touches"), 0x4b454c56,
                                        QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Area
                                            | QInputDevice::Capability::Pressure,
                                        10, 0, QString(), QPointingDeviceUniqueId(), this);
    QWindowSystemInterface::registerInputDevice(m_touchScreen);
}

ulong InputEventSender::nextTimestamp()
{
    const auto now = ulong(QDeadlineTimer::current().deadline());
    // Events sent within one millisecond read the same clock value, so the last timestamp plus one
    // then wins: after 500, with the clock still at 500, the next event gets 501.
    m_lastTimestamp = qMax(now, m_lastTimestamp + 1);
    return m_lastTimestamp;
}

InputEventSender::TouchPoint InputEventSender::touchPoint(int id, const QPointF &windowPosition,
                                                          QEventPoint::State state, qreal pressure) const
{
    TouchPoint point;
    point.id = id;
    point.state = state;
    point.pressure = pressure;
    if (m_window) {
        // The window-system interface takes native pixels, while mapToGlobal gives
        // device-independent ones, which differ under high-DPI scaling.
        const QPointF screenPosition = QHighDpi::toNativeGlobalPosition(m_window->mapToGlobal(windowPosition),
                                                                        m_window.data());
        point.area = QRectF(screenPosition, QSizeF(0, 0));
        const QSize size = m_window->size();
        // An empty window would mean dividing by zero, so normalPosition then keeps its default.
        // In a 400 by 200 window, (100, 50) becomes (0.25, 0.25).
        if (!size.isEmpty())
            point.normalPosition = QPointF(windowPosition.x() / size.width(), windowPosition.y() / size.height());
    }
    return point;
}

void InputEventSender::sendTouchEvent(const QList<TouchPoint> &points)
{
    if (!m_window || points.isEmpty())
        return;
    QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::SynchronousDelivery>(
        m_window, nextTimestamp(), m_touchScreen, points, Qt::NoModifier);
}

void InputEventSender::sendMouseEvent(QEvent::Type type, const QPoint &windowPosition, Qt::MouseButton button,
                                      Qt::MouseButtons buttons)
{
    if (!m_window)
        return;
    // Marked as made by the application: a multi-point touch area then takes it for the touch it
    // already saw, not for one more finger.
    QMouseEvent event(type, windowPosition, windowPosition, m_window->mapToGlobal(windowPosition), button, buttons,
                      Qt::NoModifier, Qt::MouseEventSynthesizedByApplication);
    event.setTimestamp(nextTimestamp());
    // sendEvent runs the handlers before it returns and takes no ownership, so the event can live
    // on the stack.
    QCoreApplication::sendEvent(m_window, &event);
}

void InputEventSender::sendKeyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text,
                                    bool autoRepeat)
{
    if (!m_window)
        return;
    QKeyEvent event(type, key, modifiers, text, autoRepeat, 1);
    event.setTimestamp(nextTimestamp());
    QCoreApplication::sendEvent(m_window, &event);
}
