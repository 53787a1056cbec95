#pragma once

#include "EngineSpriteManager.h"
#include "engine/Action.h"
#include "engine/Animate.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"

#include <QHash>
#include <QMultiHash>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <vector>

class QQuickItem;

// Mirrors sprite sequences (SpriteImageItem) and their sprites (SpriteItem) into the engine. Every
// sprite becomes one sheet sprite whose frames come from one shared texture: a horizontal strip of
// equal frames or named frames of a JSON sprite sheet (frames keyed by name). All sheet sprites of one
// sheet image are drawn through one sprite-batch node, in the stacking order of their sequences; frame
// animation runs as engine actions, and the end of a non-looping animation is reported back to the
// sprite item.
class EngineAnimatedSpriteManager : public EngineSpriteManager
{
    Q_OBJECT
public:
    static constexpr int sheetSpriteTag = 20;
    static constexpr int animationActionTag = 10;

    EngineAnimatedSpriteManager(EngineWrapper &wrapper, QObject *parent);
    ~EngineAnimatedSpriteManager() override;

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;
    // The manager walks a sequence's sprites itself.
    bool shouldProcessChildren() override { return false; }

    // Drops the batch nodes that no longer draw any sprite.
    void removeUnusedSpriteBatchNodes();

    // Inspection.
    const std::vector<engine::SpriteBatchNodePtr> &spriteBatchNodes() const { return batchNodes; }
    engine::SpriteBatchNodePtr batchNodeForImage(const QString &imagePath) const { return batchNodesByImage.value(imagePath); }

    void itemVisibleChanged(QQuickItem *item) override;
    void itemSizeChanged(QQuickItem *item) override;
    void itemZChanged(QQuickItem *item) override;
    void itemDestroyed(QObject *item) override;
    void itemOpacityChanged(QQuickItem *sequence) override;
    void sourceChanged(QObject *spriteItem) override;
    void updateActiveAnimation(QObject *sequence);
    void modifiedSpriteSheetFilenameChanged(QObject *sequence);
    void restartSpriteAnimation(QObject *spriteItem);
    void spriteRunningChanged(QObject *spriteItem);
    void frameXChanged(QObject *spriteItem);
    void frameYChanged(QObject *spriteItem);
    void frameWidthChanged(QObject *spriteItem);
    void frameHeightChanged(QObject *spriteItem);
    void frameNumberChanged(QObject *spriteItem);
    void frameNamesChanged(QObject *spriteItem);
    void mirrorXChanged(QObject *spriteItem);
    void mirrorYChanged(QObject *spriteItem);

public Q_SLOTS:
    void updateSpriteBatchNodePositionsForWindowSize();

protected:
    void updateOpacityFromItem(QObject *spriteItem) override;

private:
    struct AnimationAction
    {
        engine::ActionPtr action;
        engine::AnimatePtr animate;
    };

    engine::SpritePtr createSprite(QObject *spriteItem, engine::Node *parentNode);
    engine::SpriteBatchNodePtr batchNodeForSprite(QObject *spriteItem, QObject *sequence, const QString &imagePath, bool jsonMode);
    int pixelFormatForSheet(QObject *spriteItem, QObject *sequence, const QString &imagePath, bool jsonMode);
    std::vector<engine::SpriteFramePtr> framesForSprite(QObject *spriteItem, const engine::SpriteBatchNode &batch, bool jsonMode);
    AnimationAction makeAnimationAction(QObject *spriteItem, const std::vector<engine::SpriteFramePtr> &frames);
    void connectSpriteSignals(QObject *spriteItem);
    engine::SpriteFramePtr createSpriteFrameFromFrameName(const QString &frameName, QObject *spriteItem);
    QVariantMap getJsonFileContentFromUrl(const QUrl &url, QObject *requester);
    QVariantMap parseSheetText(const QString &text, QObject *requester) const;
    void updateModifiedSpriteSheetFilename(QObject *sequence);
    void insertSpriteToBatchNode(const engine::SpritePtr &sprite, engine::SpriteBatchNode *batchNode, QObject *spriteItem);
    void updateCurrentAnimationForSpriteImage(QObject *sequence);
    void resumeSpriteAnimationOrRestart(QObject *spriteItem, engine::Node *node, bool run);
    void connectZChangedSignals(QQuickItem *spriteItem);
    void updateSpriteBatchContainerDimensions();
    void engineAnimationFinished(engine::Node *node, QObject *spriteItem, quintptr address);
    void forgetContainer();
    void replaceAnimationFrames(QObject *spriteItem, engine::Sprite *sprite, const std::vector<engine::SpriteFramePtr> &frames);

    // The sprite item's sheet sprite, or null when it has none.
    engine::SpritePtr sheetSpriteOf(QObject *spriteItem) const;
    engine::SpriteBatchNode *batchNodeHolding(const engine::Sprite *sprite) const;

    QHash<QString, engine::SpriteBatchNodePtr> batchNodesByImage;
    std::vector<engine::SpriteBatchNodePtr> batchNodes;
    QHash<QObject *, AnimationAction> animationActions;
    QHash<QUrl, QVariantMap> sheetCache;
    // The sprite item of each sheet sprite, to find a sprite's sequence when ordering a batch.
    QHash<const engine::Node *, QObject *> sheetSpriteItems;
    QPointer<QQuickItem> containerItem;
    engine::NodePtr containerNode;
    QMultiHash<QObject *, QPointer<QObject>> containerSequences;
};
