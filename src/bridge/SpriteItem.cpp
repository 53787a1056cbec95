/*
 * A plain QQuickItem with a type that qobject_cast can recognise.
 */
#include "SpriteItem.h"

SpriteItem::SpriteItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}
