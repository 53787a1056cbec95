/*
 * Adds nothing to QQuickItem but a type of its own.
 */
#include "SpriteBatchContainerItem.h"

SpriteBatchContainerItem::SpriteBatchContainerItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}
