#pragma once

#include <functional>

class QMetaMethod;
class QObject;

// Connects the signals of one item that are known only by name (properties declared in a document,
// classes private to Qt Quick) straight to handlers that already know the item. A manager that asked
// QObject::sender() instead would pay for every connection made to it, on every signal.
//
// Each handler is its own connection from the item, with the receiver as its context: it goes when
// either of them is destroyed, so nothing is kept per item beyond Qt's connection itself. The relay
// is only needed while connecting.
class ItemSignalRelay
{
public:
    using Handler = std::function<void()>;

    ItemSignalRelay(QObject *item, QObject *receiver);

    // The item's signal of this normalised signature, such as "colorChanged()"; false when it has none.
    bool connectSignal(const char *signature, Handler handler) const;
    // The change signal of the item's `property`; false when the item has no such notifying property.
    bool connectNotifySignal(const char *property, Handler handler) const;
    // The item's signal called `name`, whatever its arguments; false when the item has none.
    bool connectSignalNamed(const char *name, Handler handler) const;

private:
    bool routeSignal(const QMetaMethod &signal, Handler handler) const;

    QObject *m_item;
    QObject *m_receiver;
};
