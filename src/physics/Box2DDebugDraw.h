#pragma once

#include "bridge/EngineNodeItem.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <QImage>
#include <QPointer>

class Box2DWorld;

// An overlay showing where a physics world's shapes, joints and bounding
// boxes really are. After each step it paints the world into a picture the
// engine draws as one sprite; hidden or fully transparent it costs nothing.
// Its origin must be the world's.
class Box2DDebugDraw : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(Box2DWorld *world READ world WRITE setWorld NOTIFY worldChanged)
    Q_MOC_INCLUDE("physics/Box2DWorld.h")

public:
    explicit Box2DDebugDraw(QQuickItem *parent = nullptr);

    Box2DWorld *world() const { return m_world; }
    void setWorld(Box2DWorld *world);

    // The last picture painted (transparent where nothing is).
    const QImage &image() const { return m_image; }

Q_SIGNALS:
    void worldChanged();

public Q_SLOTS:
    void onWorldStepped();

protected:
    void setup() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool isShown() const;
    void paint();
    void showImage();

    QPointer<Box2DWorld> m_world;
    QImage m_image;
    engine::TexturePtr m_texture;
    engine::SpritePtr m_sprite;
};
