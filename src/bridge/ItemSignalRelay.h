#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QMetaMethod;

// Carries the signals of one item that are known only by name (properties declared in a document,
// classes private to Qt Quick) to handlers that already know the item. A manager that asked
// QObject::sender() instead would pay for every connection made to it, on every signal.
//
// A relay is a child of its receiver, so it goes with it, and it deletes itself when its item is
// destroyed.
class ItemSignalRelay : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    ItemSignalRelay(QObject *item, QObject *receiver);

    // The item's signal of this normalised signature, such as "colorChanged()"; false when it has none.
    bool connectSignal(const char *signature, Handler handler);
    // The change signal of the item's `property`; false when the item has no such notifying property.
    bool connectNotifySignal(const char *property, Handler handler);
    // The item's signal called `name`, whatever its arguments; false when the item has none.
    bool connectSignalNamed(const char *name, Handler handler);

private Q_SLOTS:
    void relay();

private:
    struct Route
    {
        int signalIndex;
        Handler handler;
    };

    bool routeSignal(const QMetaMethod &signal, Handler handler);
    bool isRouted(int signalIndex) const;

    QObject *m_item;
    std::vector<Route> routes;
};
