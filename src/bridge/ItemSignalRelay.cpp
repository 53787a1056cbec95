#include "ItemSignalRelay.h"

#include <QMetaMethod>
#include <QMetaProperty>

ItemSignalRelay::ItemSignalRelay(QObject *item, QObject *receiver)
    : QObject(receiver)
    , m_item(item)
{
    connect(item, &QObject::destroyed, this, [this] { delete this; });
}

bool ItemSignalRelay::connectSignal(const char *signature, Handler handler)
{
    const QMetaObject *meta = m_item->metaObject();
    const int index = meta->indexOfSignal(signature);
    if (index < 0)
        return false;
    return routeSignal(meta->method(index), std::move(handler));
}

bool ItemSignalRelay::connectNotifySignal(const char *property, Handler handler)
{
    const QMetaObject *meta = m_item->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return false;
    return routeSignal(meta->property(index).notifySignal(), std::move(handler));
}

bool ItemSignalRelay::connectSignalNamed(const char *name, Handler handler)
{
    const QMetaObject *meta = m_item->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name)
            return routeSignal(method, std::move(handler));
    }
    return false;
}

bool ItemSignalRelay::routeSignal(const QMetaMethod &signal, Handler handler)
{
    static const QMetaMethod relaySlot = staticMetaObject.method(staticMetaObject.indexOfSlot("relay()"));
    // Properties may share a change signal: one connection per signal, every handler of it runs.
    if (!isRouted(signal.methodIndex()) && !connect(m_item, signal, this, relaySlot))
        return false;
    routes.push_back({signal.methodIndex(), std::move(handler)});
    return true;
}

bool ItemSignalRelay::isRouted(int signalIndex) const
{
    for (const Route &route : routes) {
        if (route.signalIndex == signalIndex)
            return true;
    }
    return false;
}

void ItemSignalRelay::relay()
{
    // Only the relay's own item is connected to it, so asking for the signal is cheap here.
    const int signalIndex = senderSignalIndex();
    for (const Route &route : routes) {
        if (route.signalIndex == signalIndex)
            route.handler();
    }
}
