/*
 * Enters one object in the private listener lists of the watched items and hands what it hears to
 * the wrapper. listen() widens an entry already there, so an item holds one entry for this object
 * at most, and stopListening() takes it out. The wrapper is told only which watched item is
 * concerned, not which parent or child.
 */
#include "TreeChangeListener.h"

#include "EngineWrapper.h"

TreeChangeListener::TreeChangeListener(EngineWrapper &wrapper)
    : wrapper(wrapper)
{
}

void TreeChangeListener::listen(QQuickItem *item, QQuickItemPrivate::ChangeTypes types)
{
    // Looked up by listener only: Qt's own update compares the old types too and would add a second entry.
    QList<QQuickItemPrivate::ChangeListener> &listeners = QQuickItemPrivate::get(item)->changeListeners;
    for (QQuickItemPrivate::ChangeListener &entry : listeners) {
        if (entry.listener == this) {
            entry.types |= types;
            return;
        }
    }
    // Destroyed is added whatever the caller asked for, so the wrapper hears when a watched item
    // goes away.
    listeners.append(QQuickItemPrivate::ChangeListener(this, types | QQuickItemPrivate::Destroyed));
}

void TreeChangeListener::stopListening(QQuickItem *item)
{
    QQuickItemPrivate::get(item)->changeListeners.removeIf(
        [this](const QQuickItemPrivate::ChangeListener &entry) { return entry.listener == this; });
}

void TreeChangeListener::itemParentChanged(QQuickItem *item, QQuickItem *)
{
    wrapper.watchedParentChanged(item);
}

void TreeChangeListener::itemChildAdded(QQuickItem *item, QQuickItem *)
{
    wrapper.watchedChildrenChanged(item);
}

void TreeChangeListener::itemChildRemoved(QQuickItem *item, QQuickItem *)
{
    wrapper.watchedChildrenChanged(item);
}

void TreeChangeListener::itemDestroyed(QQuickItem *item)
{
    wrapper.watchedItemDestroyed(item);
}
