#pragma once

#include <QQuickItem>

// Hosts the sprite-batch nodes of the sheets used below it, so all of them are drawn where this item
// stands in the tree.
class SpriteBatchContainerItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit SpriteBatchContainerItem(QQuickItem *parent = nullptr);
};
