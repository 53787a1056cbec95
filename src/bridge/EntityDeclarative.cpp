/*
 * Forwards x and y changes as posChanged, so moving along both axes emits it twice.
 */
#include "EntityDeclarative.h"

EntityDeclarative::EntityDeclarative(QQuickItem *parent)
    : VisualItemPropertyObserver(parent)
{
    connect(this, &QQuickItem::xChanged, this, &EntityDeclarative::posChanged);
    connect(this, &QQuickItem::yChanged, this, &EntityDeclarative::posChanged);
}
