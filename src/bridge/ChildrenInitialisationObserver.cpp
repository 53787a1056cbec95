#include "ChildrenInitialisationObserver.h"

ChildrenInitialisationObserver::ChildrenInitialisationObserver(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void ChildrenInitialisationObserver::componentComplete()
{
    QQuickItem::componentComplete();
    const QObjectList objects = children();
    for (QObject *child : objects) {
        // The attached object's class is private to Qt, so it is connected by name.
        if (child->inherits("QQmlComponentAttached")) {
            connect(child, SIGNAL(completed()), this, SLOT(childCompleted()));
            connect(child, SIGNAL(destruction()), this, SLOT(childDestroyed()));
        }
    }
}

void ChildrenInitialisationObserver::childCompleted()
{
}

void ChildrenInitialisationObserver::childDestroyed()
{
}
