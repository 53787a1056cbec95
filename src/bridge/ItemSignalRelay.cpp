#include "ItemSignalRelay.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <private/qobject_p.h>

ItemSignalRelay::ItemSignalRelay(QObject *item, QObject *receiver)
    : m_item(item)
    , m_receiver(receiver)
{
}

bool ItemSignalRelay::connectSignal(const char *signature, Handler handler) const
{
    const QMetaObject *meta = m_item->metaObject();
    const int index = meta->indexOfSignal(signature);
    if (index < 0)
        return false;
    return routeSignal(meta->method(index), std::move(handler));
}

bool ItemSignalRelay::connectNotifySignal(const char *property, Handler handler) const
{
    const QMetaObject *meta = m_item->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return false;
    return routeSignal(meta->property(index).notifySignal(), std::move(handler));
}

bool ItemSignalRelay::connectSignalNamed(const char *name, Handler handler) const
{
    const QMetaObject *meta = m_item->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name)
            return routeSignal(method, std::move(handler));
    }
    return false;
}

bool ItemSignalRelay::routeSignal(const QMetaMethod &signal, Handler handler) const
{
    // Qt's public connect takes a functor only for a signal known at compile time; these are found
    // by name, so the functor goes in through the same entry QML uses for its own handlers. The
    // handler ignores the signal's arguments.
    using Slot = QtPrivate::QFunctorSlotObject<Handler, 0, QtPrivate::List<>, void>;
    return bool(QObjectPrivate::connect(m_item, signal.methodIndex(), m_receiver, new Slot(std::move(handler)),
                                        Qt::AutoConnection));
}
