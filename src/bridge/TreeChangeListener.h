#pragma once

#include <private/qquickitem_p.h>
#include <private/qquickitemchangelistener_p.h>

class EngineWrapper;

// Tells the wrapper of the visual tree changes of the items it watches (a new parent item, a child
// added or removed, the item going away), through the items' own lists of listeners: one listener
// for every item, where a connection per item and change would cost an allocation each.
class TreeChangeListener : public QQuickItemChangeListener
{
public:
    explicit TreeChangeListener(EngineWrapper &wrapper);

    // The kinds of change heard from the item; they only grow.
    void listen(QQuickItem *item, QQuickItemPrivate::ChangeTypes types);
    void stopListening(QQuickItem *item);

    void itemParentChanged(QQuickItem *item, QQuickItem *) override;
    void itemChildAdded(QQuickItem *item, QQuickItem *) override;
    void itemChildRemoved(QQuickItem *item, QQuickItem *) override;
    void itemDestroyed(QQuickItem *item) override;

private:
    EngineWrapper &wrapper;
};
