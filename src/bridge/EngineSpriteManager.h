#pragma once

#include "AbstractEngineNodeManager.h"
#include "engine/Sprite.h"

#include <QUrl>

class QQuickItem;

// Draws image items (Qt Quick's Image and SimpleImage) as an engine sprite below a plain base node,
// laid out by the item's fill mode, and keeps opacity, visibility, mirroring and the picture file in
// step with the item. The picture's size goes back to a SimpleImage, whose painted geometry follows.
class EngineSpriteManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    static constexpr int spriteTag = 0;
    // Texture formats as "pixelFormat" properties carry them: 0 leaves the default alone.
    enum PixelFormatValue { KeepDefault = 0, RGBA8888 = 1, RGB888 = 2, RGB565 = 3, RGBA4444 = 7, RGB5A1 = 8, PVRTC4 = 9, PVRTC2 = 10 };

    EngineSpriteManager(EngineWrapper &wrapper, QObject *parent);

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    // Blending off for textures without alpha, the engine's choice otherwise.
    virtual void updateBlendFuncForSprite(engine::Sprite *sprite);

    static engine::SpritePtr getSpriteFromNode(const engine::Node *node);

    void itemSizeChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void itemMirrorChanged(QObject *item);
    void itemMirrorYChanged(QObject *item);
    void itemFillModeChanged(QObject *item);
    virtual void sourceChanged(QObject *item);

protected:
    virtual void updateOpacityFromItem(QObject *item);
    void updateSpriteSize(engine::Sprite *sprite, QObject *item);
    engine::SpritePtr createSpriteFromSource(QObject *item);

    // Qt Quick keeps url properties as written: a relative one is resolved against the item's document.
    static QUrl urlProperty(const QObject *item, const char *name);

    // The item's "pixelFormat", else its parent's, becomes the default for one load; returns the
    // value applied (0 when the default was left alone).
    static int setPixelFormat(QObject *item);
    static int pixelFormatOf(const QObject *item);
    // False (with a warning) for a value the engine has no format for.
    static bool applyDefaultPixelFormat(int value);
    static void resetPixelFormatToDefault(int appliedFormat);
    static bool qtQuickFailedToLoad(const QObject *item);
    static void reportLoadFailure(QObject *item);

private:
    void updateMirrorPropertyFromItem(QObject *item);
    void updateMirrorYPropertyFromItem(QObject *item);
    void attachSprite(const engine::SpritePtr &sprite, engine::Node *base, QObject *item);
};
