#pragma once

#include <QQuickItem>

// One animation of a sprite sequence. Its declarative properties come from the Sprite component;
// the animated sprite manager recognises sprites by this class.
class SpriteItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit SpriteItem(QQuickItem *parent = nullptr);
};
