/*
 * Mirrors sprite sheet animations of Qt Quick items as engine sprites, drawn through batch nodes
 * that are shared by picture path. Creating a sprite resolves its picture, finds or makes the
 * batch, cuts the frames, builds the action and then gives the sprite its place in the batch's
 * draw order. Sprites start hidden, and the one that the sequence names as its current animation
 * is shown and run afterwards. Maps tie item, sprite, batch and action together, so destruction
 * has to clear them in step. Later property changes arrive as signals and edit the existing
 * sprite; a changed source only creates a sprite that is not there yet.
 */
#include "EngineAnimatedSpriteManager.h"

#include "EngineWrapper.h"
#include "ItemSignalRelay.h"
#include "SpriteBatchContainerItem.h"
#include "SpriteImageItem.h"
#include "SpriteItem.h"
#include "SpriteSheetFrame.h"
#include "engine/Animation.h"
#include "engine/CallFunc.h"
#include "engine/Director.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/Sequence.h"
#include "services/KelvoFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QtDebug>

namespace {

// More frames than any strip picture holds; a larger count is a broken document, not an animation.
constexpr int kMaximumStripFrames = 4096;

// Turns the format text of a sheet into the pixel format value used for loading. RGB5A1 and
// RGBA5551 are two spellings of one format, and an unknown or empty text gives KeepDefault, which
// the caller reports.
int formatValueForSheetString(const QString &format)
{
    static const QHash<QString, int> values{
        {QStringLiteral("RGBA8888"), EngineSpriteManager::RGBA8888}, {QStringLiteral("RGBA4444"), EngineSpriteManager::RGBA4444},
        {QStringLiteral("RGB565"), EngineSpriteManager::RGB565},     {QStringLiteral("RGB888"), EngineSpriteManager::RGB888},
        {QStringLiteral("RGB5A1"), EngineSpriteManager::RGB5A1},     {QStringLiteral("RGBA5551"), EngineSpriteManager::RGB5A1},
        {QStringLiteral("PVRTC2"), EngineSpriteManager::PVRTC2},     {QStringLiteral("PVRTC4"), EngineSpriteManager::PVRTC4},
    };
    return values.value(format, EngineSpriteManager::KeepDefault);
}

// A list from a document arrives as a script value when the property is a "var".
QStringList stringListProperty(const QObject *object, const char *name)
{
    // A missing property gives an invalid variant and so an empty list, which the callers take as
    // nothing to do. A single string becomes a list of one name.
    QVariant value = object->property(name);
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toStringList();
}

// A link below the sheet's directory may still lead out of it: what the picture's path resolves to
// must lie there too. Resources and files that do not exist (yet) have nothing to resolve.
bool resolvesInsideDirectory(const QUrl &picture, const QString &directory)
{
    if (!picture.isLocalFile())
        return true;
    // canonicalFilePath() follows links and removes dot segments, and it is empty for a path that
    // does not exist. The check below relies on both.
    const QString resolved = QFileInfo(picture.toLocalFile()).canonicalFilePath();
    const QString root = QFileInfo(QUrl(directory).toLocalFile()).canonicalFilePath();
    // The slash after the root matters: without it a picture in /game/sheets2 would pass as lying
    // in /game/sheets, because the shorter path is a plain prefix of the longer one.
    return resolved.isEmpty() || root.isEmpty() || resolved.startsWith(root + QLatin1Char('/'));
}

// For each step up from `a` the whole chain of `b` is searched, so the first hit is the deepest
// shared item. An item counts as its own ancestor here, and a null argument or two separate trees
// give null.
QQuickItem *closestCommonAncestor(QQuickItem *a, QQuickItem *b)
{
    for (QQuickItem *x = a; x; x = x->parentItem()) {
        for (QQuickItem *y = b; y; y = y->parentItem()) {
            if (x == y)
                return x;
        }
    }
    return nullptr;
}

// `item` or its ancestor that is a direct child of `ancestor`.
QQuickItem *childOfAncestorOnPath(QQuickItem *item, const QQuickItem *ancestor)
{
    // When `item` is the ancestor itself, the walk climbs past it to the root and ends in null.
    // insertSpriteToBatchNode() meets this when one sequence lies inside another and has no
    // siblings to compare.
    QQuickItem *current = item;
    while (current && current->parentItem() != ancestor)
        current = current->parentItem();
    return current;
}

} // namespace

EngineAnimatedSpriteManager::EngineAnimatedSpriteManager(EngineWrapper &wrapper, QObject *parent)
    : EngineSpriteManager(wrapper, parent)
{
}

EngineAnimatedSpriteManager::~EngineAnimatedSpriteManager() = default;

bool EngineAnimatedSpriteManager::canCreateNodeFromItem(QObject *item)
{
    // inherits() goes by class name along the whole base class chain, so derived items are taken
    // too. SpriteItem is not listed because createNodeFromItem() makes those sprites through their
    // parent.
    return item->inherits("SpriteImageItem") || item->inherits("SpriteBatchContainerItem");
}

// Handles two kinds of item: a batch container, which gets a plain node for batches to hang below,
// and a sequence, whose SpriteItem children become the sprites. The node is registered under its
// item before the children are visited, as later handlers look the parent node up by item.
engine::NodePtr EngineAnimatedSpriteManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    const engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!base)
        return {};
    wrapper.connectItemSignals(object, this);
    insertNodeWithObjectAsKey(object, base);
    auto *item = qobject_cast<QQuickItem *>(object);

    // Batches made from here on become children of this node, see batchNodeForSprite(), so the
    // container has to be created before the sprites whose batches it is to hold.
    if (qobject_cast<SpriteBatchContainerItem *>(object)) {
        containerItem = item;
        containerNode = base;
        updateSpriteBatchContainerDimensions();
        return base;
    }

    // The loop runs over its own copy of the list, so a change to the object's children while
    // sprites are being made does not disturb it.
    const QObjectList children = object->children();
    for (QObject *child : children) {
        if (!qobject_cast<SpriteItem *>(child))
            continue;
        // The result is not checked on purpose of order: a child that has no picture yet is still
        // connected below, and sourceChanged() or frameNamesChanged() can then create its sprite
        // later.
        createSprite(child, base.get());
        wrapper.connectItemSignals(child, this);
        connectSpriteSignals(child);
        connectZChangedSignals(qobject_cast<QQuickItem *>(child));
    }
    // The connection comes first and reports whether it was made. A sheet name that was already
    // set will not be signalled again, so it is handled once right here.
    const ItemSignalRelay relay(object, this);
    if (relay.connectNotifySignal("modifiedSpriteSheetFilename", [this, object] { modifiedSpriteSheetFilenameChanged(object); })
        && !urlProperty(object, "modifiedSpriteSheetFilename").isEmpty()) {
        updateModifiedSpriteSheetFilename(object);
    }
    relay.connectSignalNamed("animationChanged", [this, object] { updateActiveAnimation(object); });
    connectOpacityChangedSignals(item);
    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());
    // Has to follow the creation of the children: their sprites start hidden, and this call finds
    // the current one by its item to show and run it.
    updateCurrentAnimationForSpriteImage(object);
    return base;
}

// The connections hand on just the item, and the handlers read the property from it anew. Several
// changes in a row therefore end in the latest value, whichever signal brings them.
void EngineAnimatedSpriteManager::connectSpriteSignals(QObject *spriteItem)
{
    const ItemSignalRelay relay(spriteItem, this);
    relay.connectNotifySignal("source", [this, spriteItem] { sourceChanged(spriteItem); });
    relay.connectSignalNamed("spriteSheetFilenameHasChanged", [this, spriteItem] { sourceChanged(spriteItem); });
    relay.connectNotifySignal("running", [this, spriteItem] { spriteRunningChanged(spriteItem); });
    relay.connectSignalNamed("animationRestarted", [this, spriteItem] { restartSpriteAnimation(spriteItem); });
    relay.connectNotifySignal("frameWidth", [this, spriteItem] { frameWidthChanged(spriteItem); });
    relay.connectNotifySignal("frameHeight", [this, spriteItem] { frameHeightChanged(spriteItem); });
    relay.connectNotifySignal("frameX", [this, spriteItem] { frameXChanged(spriteItem); });
    relay.connectNotifySignal("frameY", [this, spriteItem] { frameYChanged(spriteItem); });
    relay.connectSignalNamed("frameNumberChanged", [this, spriteItem] { frameNumberChanged(spriteItem); });
    relay.connectNotifySignal("frameNames", [this, spriteItem] { frameNamesChanged(spriteItem); });
    relay.connectNotifySignal("mirrorX", [this, spriteItem] { mirrorXChanged(spriteItem); });
    relay.connectNotifySignal("mirrorY", [this, spriteItem] { mirrorYChanged(spriteItem); });
}

// Returns null at the first thing that is lacking, be it parent, picture, batch or first frame,
// before anything is registered for the sprite item. The same call can therefore be repeated once
// the missing property arrives.
engine::SpritePtr EngineAnimatedSpriteManager::createSprite(QObject *spriteItem, engine::Node *parentNode)
{
    QObject *sequence = spriteItem->parent();
    if (!sequence || !parentNode)
        return {};
    // The sprite's own source wins; the sequence's sheet picture is used only when the sprite
    // names none.
    QUrl imageUrl = urlProperty(spriteItem, "source");
    if (imageUrl.isEmpty())
        imageUrl = urlProperty(sequence, "spriteSheetSource");
    const QUrl sheetFile = urlProperty(spriteItem, "spriteSheetFilename");
    if (imageUrl.isEmpty() && sheetFile.isEmpty())
        return {};
    // With a JSON sheet the picture does not come from `source` but from the property that
    // updateModifiedSpriteSheetFilename() writes on the sequence once the sheet has been read.
    const bool jsonMode = !sheetFile.isEmpty() && sheetFile.toString().contains(QLatin1String(".json"));
    const QString imagePath = EngineWrapper::getPlatformUrlString(
        jsonMode ? urlProperty(sequence, "spriteSheetSourceForJsonFile") : imageUrl);
    if (imagePath.isEmpty())
        return {};

    // The batch has to come before the frames: strip frames are cut from its texture, and named
    // frames look it up in batchNodesByImage.
    const engine::SpriteBatchNodePtr batch = batchNodeForSprite(spriteItem, sequence, imagePath, jsonMode);
    if (!batch)
        return {};
    const std::vector<engine::SpriteFramePtr> frames = framesForSprite(spriteItem, *batch, jsonMode);
    if (frames.empty() || !frames.front())
        return {};

    engine::SpritePtr sprite = engine::Sprite::create(frames.front());
    // A single frame needs no action. The action is also empty when a non-looping animation has a
    // repeat count below one, and the sprite then simply stands on its first frame.
    if (frames.size() > 1) {
        const AnimationAction animation = makeAnimationAction(spriteItem, frames);
        if (animation.action) {
            animationActions.insert(spriteItem, animation);
            // The user data is a bare pointer that owns nothing. The entry in animationActions
            // keeps the animate action alive, so whoever replaces or removes that entry must also
            // renew or clear this pointer.
            sprite->setUserData(animation.animate.get());
        }
    }
    updateBlendFuncForSprite(sprite.get());
    // Stays hidden until updateCurrentAnimationForSpriteImage() or itemVisibleChanged() shows it;
    // otherwise the sprites of all animations in a sequence would appear on top of each other.
    sprite->setVisible(false);
    // The handlers recognise a sheet sprite by this tag and cast the node to a sprite on the
    // strength of it, so no other kind of node may carry it.
    sprite->setTag(sheetSpriteTag);
    insertNodeWithObjectAsKey(spriteItem, sprite);
    // The way back from sprite to item, which insertSpriteToBatchNode() needs to compare the
    // owners of sprites already in the batch.
    sheetSpriteItems.insert(sprite.get(), spriteItem);
    sprite->setAnchorPoint(QPointF(0, 1));
    sprite->setFlipX(spriteItem->property("mirrorX").toBool());
    sprite->setFlipY(spriteItem->property("mirrorY").toBool());

    insertSpriteToBatchNode(sprite, batch.get(), spriteItem);

    // Takes the depth of the nearest ancestor that has one other than zero and stops there. The
    // batch has to be told as well, and the setting then holds for the whole batch, not just for
    // this sprite.
    for (engine::Node *node = parentNode; node; node = node->parent()) {
        if (node->vertexZ() != 0) {
            sprite->setVertexZ(node->vertexZ());
            batch->setUsesVertexZ(true);
            break;
        }
    }
    // The sprite now has two places: the batch holds it for drawing, and the sequence's node holds
    // it as a child in the node tree.
    parentNode->addChild(sprite, sprite->zOrder(), sheetSpriteTag);
    return sprite;
}

// Looks for the format in the sprite, then in the sequence, and asks the sheet's own meta data
// only in JSON mode when neither has chosen one.
int EngineAnimatedSpriteManager::pixelFormatForSheet(QObject *spriteItem, QObject *sequence, const QString &imagePath,
                                                     bool jsonMode)
{
    QVariant format = spriteItem->property("pixelFormat");
    // isValid() is false only where the property does not exist. A sprite item that has the
    // property but leaves it at KeepDefault does not fall back to the sequence.
    if (!format.isValid())
        format = sequence->property("pixelFormat");
    if (format.toInt() != KeepDefault || !jsonMode)
        return format.toInt();
    // Served from the cache after the first successful parse, so asking for the sheet here does
    // not read the file again.
    const QVariantMap sheet = getJsonFileContentFromUrl(urlProperty(sequence, "modifiedSpriteSheetFilename"), sequence);
    const QString formatText = sheet.value(QStringLiteral("meta")).toMap().value(QStringLiteral("format")).toString();
    const int value = formatValueForSheetString(formatText);
    // An absent format text ends here as well as an unknown one. The picture is still loaded, with
    // the format that is in force by default.
    if (value == KeepDefault) {
        qWarning().noquote() << "WARNING: EngineAnimatedSpriteManager: unsupported pixelFomratString read from json file:"
                             << formatText << " for image: " << imagePath;
    }
    return value;
}

engine::SpriteBatchNodePtr EngineAnimatedSpriteManager::batchNodeForSprite(QObject *spriteItem, QObject *sequence,
                                                                          const QString &imagePath, bool jsonMode)
{
    // The first sprite that needs a picture decides the pixel format, z value and parent of its
    // batch. Later sprites with the same path join it as it is, whatever they ask for themselves.
    if (const engine::SpriteBatchNodePtr existing = batchNodesByImage.value(imagePath))
        return existing;

    const int format = pixelFormatForSheet(spriteItem, sequence, imagePath, jsonMode);
    // The format is a setting in force while the picture loads, so it is applied just before
    // create() and put back straight after it. The reset stands before the null check so that a
    // failed load does not leave the format set for the next picture.
    const bool applied = format != KeepDefault && applyDefaultPixelFormat(format);
    engine::SpriteBatchNodePtr batch = engine::SpriteBatchNode::create(imagePath);
    resetPixelFormatToDefault(applied ? format : KeepDefault);
    if (!batch)
        return {};
    // Each batch is listed once, since removal and the search for a sprite's batch walk this list.
    if (std::find(batchNodes.begin(), batchNodes.end(), batch) == batchNodes.end())
        batchNodes.push_back(batch);

    QVariant batchZ = spriteItem->property("spriteBatchNodeZ");
    if (!batchZ.isValid())
        batchZ = sequence->property("spriteBatchNodeZ");
    // A missing or undefined z does not convert to a number, and the batch is then added without
    // one. This keeps "no z given" apart from an explicit z of 0.
    bool zCounts = false;
    const int z = batchZ.toInt(&zCounts);
    // Without a container the batch goes directly into the scene. If there is neither, it is still
    // recorded by path, but has no parent.
    engine::Node *parent = containerNode ? containerNode.get() : m_engineScene;
    if (parent) {
        if (zCounts)
            parent->addChild(batch, z);
        else
            parent->addChild(batch);
    }
    // The root layer sits at the window's top edge; this puts the batch at the engine's origin.
    if (!containerNode)
        batch->setPosition(QPointF(0, -engine::Director::instance().windowSize().height()));
    batchNodesByImage.insert(imagePath, batch);
    return batch;
}

// Gives the frames in playing order, by name from a JSON sheet or cut side by side from a strip.
// An empty result means that no sprite is made.
std::vector<engine::SpriteFramePtr> EngineAnimatedSpriteManager::framesForSprite(QObject *spriteItem,
                                                                                const engine::SpriteBatchNode &batch,
                                                                                bool jsonMode)
{
    std::vector<engine::SpriteFramePtr> frames;
    if (jsonMode) {
        const QStringList names = stringListProperty(spriteItem, "frameNames");
        if (names.isEmpty())
            return frames;
        // The count follows from the list, so it is written back to the item: three names give a
        // frameCount of 3 whatever it held before.
        spriteItem->setProperty("frameCount", int(names.size()));
        for (const QString &name : names) {
            engine::SpriteFramePtr frame = createSpriteFrameFromFrameName(name, spriteItem);
            // Only the frame of the first name sets the item's size, as `frames` is empty just
            // once. It is the original size from the sheet record that counts here.
            if (frames.empty() && frame) {
                spriteItem->setProperty("frameWidth", int(frame->originalSize().width()));
                spriteItem->setProperty("frameHeight", int(frame->originalSize().height()));
            }
            frames.push_back(std::move(frame));
        }
        return frames;
    }
    // A count of zero or less leaves the loop below without a turn and gives an empty list.
    int count = spriteItem->property("frameCount").toInt();
    if (count > kMaximumStripFrames) {
        qWarning() << "WARNING: SpriteSequence: frameCount" << count << "is more than a strip can hold, using"
                   << kMaximumStripFrames;
        count = kMaximumStripFrames;
    }
    // In floating point: frame numbers and sizes come from the document and their products overflow int.
    const qreal x = spriteItem->property("frameX").toInt();
    // All frames share one y because a strip is a single row. With frameX 10 and frameWidth 32 the
    // frames start at x 10, 42, 74 and so on.
    const qreal y = spriteItem->property("frameY").toInt();
    const qreal width = spriteItem->property("frameWidth").toInt();
    const qreal height = spriteItem->property("frameHeight").toInt();
    for (int i = 0; i < count; ++i)
        frames.push_back(engine::SpriteFrame::create(batch.texture(), QRectF(x + i * width, y, width, height)));
    return frames;
}

// Builds the action that plays the frames but does not run it; resumeSpriteAnimationOrRestart()
// does that. An empty result stands for "nothing to play", so callers test `action` before they
// use it.
EngineAnimatedSpriteManager::AnimationAction EngineAnimatedSpriteManager::makeAnimationAction(
    QObject *spriteItem, const std::vector<engine::SpriteFramePtr> &frames)
{
    // The item gives milliseconds and the engine takes seconds per frame: 40 becomes 0.04.
    const float delay = spriteItem->property("frameDuration").toInt() * 0.001f;
    const engine::AnimationPtr animation = engine::Animation::create(frames, delay);
    AnimationAction made;
    // Looping wins over repeatCount and has no end, so it carries no finish callback.
    if (spriteItem->property("loop").toBool()) {
        made.animate = engine::Animate::create(animation);
        made.action = engine::RepeatForever::create(made.animate);
    } else {
        const int repeatCount = spriteItem->property("repeatCount").toInt();
        if (repeatCount < 1)
            return made;
        made.animate = engine::Animate::create(animation, spriteItem->property("restoreOriginalFrame").toBool());
        // The action can outlive both the manager and the item, so the callback holds guarded
        // pointers that turn null. The address is kept as a plain number because it is all that is
        // left to report once the item is gone.
        const QPointer<EngineAnimatedSpriteManager> self(this);
        const QPointer<QObject> item(spriteItem);
        const quintptr address = quintptr(spriteItem);
        const engine::CallFuncPtr finished = engine::CallFunc::create([self, item, address](engine::Node *target) {
            if (self)
                self->engineAnimationFinished(target, item, address);
        });
        // The callback follows the whole repetition, not each round: with a repeatCount of 3 the
        // frames play three times and the end is reported once.
        made.action = engine::Sequence::create(engine::Repeat::create(made.animate, unsigned(repeatCount)), finished);
    }
    // The tag is how a later call tells that an animation is already on the sprite, and how it is
    // stopped.
    made.action->setTag(animationActionTag);
    return made;
}

// Looks a frame up in the engine's cache or builds it from the sheet's record. It needs the batch
// to be in batchNodesByImage already, because the frame must refer to that very texture.
engine::SpriteFramePtr EngineAnimatedSpriteManager::createSpriteFrameFromFrameName(const QString &frameName,
                                                                                 QObject *spriteItem)
{
    QObject *sequence = spriteItem->parent();
    if (!sequence)
        return {};
    const QVariantMap sheet = getJsonFileContentFromUrl(urlProperty(sequence, "modifiedSpriteSheetFilename"), sequence);
    // The sheet's file name is part of the key, so that frames with the same name in two sheets,
    // say "walk1.png", do not replace each other in the cache.
    const QString key = sequence->property("filename").toUrl().toString() + frameName;
    const engine::SpriteBatchNodePtr batch = batchNodesByImage.value(
        EngineWrapper::getPlatformUrlString(urlProperty(sequence, "spriteSheetSourceForJsonFile")));
    if (!batch)
        return {};
    engine::SpriteFrameCache &cache = engine::Director::instance().spriteFrameCache();
    // A frame cached for a texture that was purged or loaded anew would draw the old picture, or none.
    if (cache.contains(key)) {
        engine::SpriteFramePtr cached = cache.spriteFrameByName(key);
        if (cached && cached->texture() == batch->texture())
            return cached;
        // The stale entry has to go before the new frame is added under the same key further down.
        cache.removeSpriteFrameByName(key);
    }

    const QVariantMap record = sheet.value(QStringLiteral("frames")).toMap().value(frameName).toMap();
    if (record.isEmpty()) {
        qWarning().noquote() << "ERROR: Sprite::frameName property with value " + frameName
                                    + " not found in the json spritesheet file - did you forget to add the file ending? "
                                      "spriteSheetSourceForJsonFile:"
                             << urlProperty(sequence, "spriteSheetSourceForJsonFile").toString();
    }
    const SpriteSheetFrame read = SpriteSheetFrame::fromRecord(record, frameName);
    engine::SpriteFramePtr spriteFrame = engine::SpriteFrame::create(batch->texture(), read.inSheet, read.rotated,
                                                                     read.offset, read.sourceSize);
    // From here on, sprites that ask for the same key get this same frame object for as long as
    // the batch keeps its texture.
    cache.addSpriteFrame(spriteFrame, key);
    return spriteFrame;
}

// Parses a sheet once for its URL and serves it from the cache afterwards. An empty result is
// stored too but counts as a miss, so a sheet that could not be read is tried again at the next
// request.
QVariantMap EngineAnimatedSpriteManager::getJsonFileContentFromUrl(const QUrl &url, QObject *requester)
{
    const QVariantMap cached = sheetCache.value(url);
    if (!cached.isEmpty())
        return cached;
    const QVariantMap sheet = parseSheetText(KelvoFileUtils::readFile(url.toString()), requester);
    sheetCache.insert(url, sheet);
    return sheet;
}

QVariantMap EngineAnimatedSpriteManager::parseSheetText(const QString &text, QObject *requester) const
{
    const QQmlEngine *engine = requester ? qmlEngine(requester) : nullptr;
    // The parser is a method of the object that the QML root context knows as "system", so an item
    // without a QML engine cannot have its sheet parsed and gets an empty map.
    QObject *system = engine ? engine->rootContext()->contextProperty(QStringLiteral("system")).value<QObject *>() : nullptr;
    QVariantMap sheet;
    // invokeMethod() also returns false when the object has no matching parse method, so both
    // cases end in the one warning.
    if (!system || !QMetaObject::invokeMethod(system, "parse", Q_RETURN_ARG(QVariantMap, sheet), Q_ARG(QString, text))) {
        qWarning() << "WARNING: EngineAnimatedSpriteManager: no system object to parse the sprite sheet with";
        return {};
    }
    return sheet;
}

// Finds the picture a sheet names and hands it to the sequence. The name comes from the document,
// so it is checked twice: as text, and then as the path it resolves to. Every early return leaves
// the sequence's property as it was.
void EngineAnimatedSpriteManager::updateModifiedSpriteSheetFilename(QObject *sequence)
{
    const QUrl sheetUrl = urlProperty(sequence, "modifiedSpriteSheetFilename");
    const QVariantMap sheet = getJsonFileContentFromUrl(sheetUrl, sequence);
    const QString imageName = sheet.value(QStringLiteral("meta")).toMap().value(QStringLiteral("image")).toString();
    if (imageName.isEmpty())
        return;
    if (!SpriteSheetFrame::isNameInsideSheetDirectory(imageName)) {
        qWarning().noquote() << "WARNING: EngineAnimatedSpriteManager: the sheet image" << imageName << "of"
                             << sheetUrl.toString() << "is refused: it must lie in the directory of the sheet";
        return;
    }
    const QString sheetText = sheetUrl.toString();
    const QString directory = sheetText.left(sheetText.lastIndexOf(u'/')) + QLatin1Char('/');
    const QUrl picture = KelvoFileUtils::getUrlByAddingSchemeToFilename(directory + QDir::cleanPath(imageName));
    if (!resolvesInsideDirectory(picture, directory)) {
        qWarning().noquote() << "WARNING: EngineAnimatedSpriteManager: the sheet image" << imageName << "of"
                             << sheetUrl.toString() << "is refused: it must lie in the directory of the sheet";
        return;
    }
    // createSprite(), as well as the lookup of named frames, reads the picture from this property,
    // so both arrive at the same batch.
    sequence->setProperty("spriteSheetSourceForJsonFile", picture);
}

// A batch draws its sprites in atlas order, so the Qt Quick stacking order has to be turned into
// an index. The search goes from the last sprite back to the first and places the new one directly
// after the nearest that belongs below it. With owners of z 0, 1 and 2 at indices 0 to 2, a later
// sibling of z 1 passes the last one, stops at the second and gets index 2.
void EngineAnimatedSpriteManager::insertSpriteToBatchNode(const engine::SpritePtr &sprite,
                                                          engine::SpriteBatchNode *batchNode, QObject *spriteItem)
{
    auto *owner = qobject_cast<QQuickItem *>(spriteItem->parent());
    // Stays 0, the very bottom, when no sprite in the batch belongs below the new one or when the
    // search ends for lack of a comparison.
    int index = 0;
    const std::vector<engine::SpritePtr> drawn = batchNode->sprites();
    for (auto other = drawn.rbegin(); other != drawn.rend(); ++other) {
        if (other->get() == sprite.get())
            continue;
        QObject *otherItem = sheetSpriteItems.value(other->get());
        auto *otherOwner = otherItem ? qobject_cast<QQuickItem *>(otherItem->parent()) : nullptr;
        const int after = batchNode->atlasIndexOf(other->get()) + 1;
        // Sprites of one sequence stay next to each other, each new one after those already there.
        if (otherOwner == owner) {
            index = after;
            break;
        }
        QQuickItem *common = closestCommonAncestor(owner, otherOwner);
        // Owners without a common ancestor have no stacking order between them.
        if (!common)
            break;
        // In Qt Quick z counts only among siblings. The owners' own z values say nothing across
        // branches, so the comparison is made between the two children of the common ancestor
        // through which the owners are reached.
        QQuickItem *a = childOfAncestorOnPath(otherOwner, common);
        QQuickItem *b = childOfAncestorOnPath(owner, common);
        if (!a || !b)
            break;
        if (a->z() < b->z()) {
            index = after;
            break;
        }
        if (a->z() == b->z()) {
            // Siblings of equal z are painted in the order of childItems(), so the earlier one
            // lies below.
            const QList<QQuickItem *> siblings = common->childItems();
            if (siblings.indexOf(a) < siblings.indexOf(b)) {
                index = after;
                break;
            }
        }
    }
    batchNode->insertSprite(sprite, index);
    // Remembers each sequence once for its container, because forgetContainer() has to delete the
    // sequences whose batches go with it.
    if (containerItem && owner) {
        const QList<QPointer<QObject>> recorded = containerSequences.values(containerItem);
        if (!recorded.contains(QPointer<QObject>(owner)))
            containerSequences.insert(containerItem, owner);
    }
}

// A new z anywhere above the sprite can change its place in the batch, so the signal of each
// ancestor present at the time of the call is passed on as the sprite's own. Qt ends such a
// connection when either item is destroyed.
void EngineAnimatedSpriteManager::connectZChangedSignals(QQuickItem *spriteItem)
{
    if (!spriteItem)
        return;
    // The sprite's own zChanged() reaches the manager through the common item signals.
    for (QQuickItem *ancestor = spriteItem->parentItem(); ancestor; ancestor = ancestor->parentItem())
        connect(ancestor, &QQuickItem::zChanged, spriteItem, &QQuickItem::zChanged);
}

void EngineAnimatedSpriteManager::itemZChanged(QQuickItem *item)
{
    const engine::NodePtr node = getNodeFromObject(item);
    if (!node) {
        qWarning() << "WARNING: EngineAnimatedSpriteManager: no node found for the item that changed its z value";
        return;
    }
    // Nodes outside a batch, such as that of the sequence itself, take the ordinary way of the
    // base class.
    if (node->tag() != sheetSpriteTag) {
        AbstractEngineNodeManager::itemZChanged(item);
        return;
    }
    // This pointer shares ownership and so keeps the sprite alive between its removal from the
    // batch and its new insertion.
    const auto sprite = std::static_pointer_cast<engine::Sprite>(node);
    if (engine::SpriteBatchNode *batch = batchNodeHolding(sprite.get())) {
        batch->removeSprite(sprite.get());
        insertSpriteToBatchNode(sprite, batch, item);
    }
}

// Shows the sprite of the current animation, brings its properties and opacity up to date and then
// runs or pauses it. It does not hide the sprite shown before; otherwise a sprite's visibility
// follows its item in itemVisibleChanged().
void EngineAnimatedSpriteManager::updateCurrentAnimationForSpriteImage(QObject *sequence)
{
    const QVariant current = sequence->property("currentAnimation");
    if (!current.canConvert<QObject *>()) {
        qWarning() << "WARNING: cant convert currentAnimation to QObject!";
        return;
    }
    QObject *spriteItem = current.value<QObject *>();
    // No current animation is a valid state and passes silently, unlike a property that cannot
    // hold an object.
    if (!spriteItem)
        return;
    if (const engine::NodePtr node = getNodeFromObject(spriteItem)) {
        node->setVisible(true);
        applyItemPropertiesToNode(spriteItem, node.get());
        updateOpacityFromItem(spriteItem);
        resumeSpriteAnimationOrRestart(spriteItem, node.get(), spriteItem->property("running").toBool());
    }
    // Set for the current item even when it has no sprite yet.
    spriteItem->setProperty("qmlAnimationTimerEnabled", false);
}

// Pausing leaves the action on the node, so a later call goes on from the same frame. Nodes that
// are null or not sheet sprites are ignored, which spares the callers a check.
void EngineAnimatedSpriteManager::resumeSpriteAnimationOrRestart(QObject *spriteItem, engine::Node *node, bool run)
{
    if (!node || node->tag() != sheetSpriteTag)
        return;
    if (!run) {
        node->pauseSchedulerAndActions();
        return;
    }
    node->resumeSchedulerAndActions();
    const auto stored = animationActions.constFind(spriteItem);
    // The stored action is started only when none with the tag is on the node. Without this test
    // each resume would add a second run of the same animation.
    if (stored != animationActions.cend() && !node->actionByTag(animationActionTag))
        node->runAction(stored->action);
}

// Running again after a pause resumes where the animation stood; a restart begins at its first frame, also
// for a looping animation whose action never ended.
void EngineAnimatedSpriteManager::restartSpriteAnimation(QObject *spriteItem)
{
    const engine::NodePtr node = getNodeFromObject(spriteItem);
    if (!node || node->tag() != sheetSpriteTag)
        return;
    // The action has to be stopped first: the call below then finds none on the node and starts
    // the stored one from its beginning. If `running` is false, the sprite just stays paused.
    node->stopActionByTag(animationActionTag);
    resumeSpriteAnimationOrRestart(spriteItem, node.get(), spriteItem->property("running").toBool());
}

void EngineAnimatedSpriteManager::updateActiveAnimation(QObject *sequence)
{
    updateCurrentAnimationForSpriteImage(sequence);
}

void EngineAnimatedSpriteManager::spriteRunningChanged(QObject *spriteItem)
{
    // The lookup gives null when the sprite has not been created yet, and the callee then does
    // nothing.
    resumeSpriteAnimationOrRestart(spriteItem, getNodeFromObject(spriteItem).get(), spriteItem->property("running").toBool());
}

void EngineAnimatedSpriteManager::itemVisibleChanged(QQuickItem *item)
{
    if (!item)
        return;
    // Brings the parent's node up to date before the sprite's visibility changes, so that the
    // sprite does not appear at a place its parent has already left.
    if (QQuickItem *parent = item->parentItem(); parent && parent->isVisible() && wrapper.getNodeFromObject(parent))
        wrapper.updateItemPositionAndRotationImmediately(parent);
    const engine::NodePtr node = getNodeFromObject(item);
    if (!node)
        return;
    node->setVisible(item->isVisible());
    // A hidden item pauses its animation even though `running` stays true. Once visible again it
    // goes on where it stood.
    resumeSpriteAnimationOrRestart(item, node.get(), item->isVisible() && item->property("running").toBool());
}

void EngineAnimatedSpriteManager::itemSizeChanged(QQuickItem *item)
{
    AbstractEngineNodeManager::itemSizeChanged(item);
}

// Only the sprite of the current animation is updated. Another one gets its opacity when it
// becomes current, in updateCurrentAnimationForSpriteImage().
void EngineAnimatedSpriteManager::itemOpacityChanged(QQuickItem *sequence)
{
    const QVariant current = sequence->property("currentAnimation");
    if (!current.canConvert<QObject *>()) {
        qWarning() << "WARNING: cant convert currentAnimation to QObject!";
        return;
    }
    if (QObject *spriteItem = current.value<QObject *>())
        updateOpacityFromItem(spriteItem);
}

void EngineAnimatedSpriteManager::updateOpacityFromItem(QObject *spriteItem)
{
    const engine::SpritePtr sprite = sheetSpriteOf(spriteItem);
    auto *sequence = qobject_cast<QQuickItem *>(spriteItem->parent());
    if (!sprite || !sequence)
        return;
    // The opacity is worked out from the sequence, not from the sprite item.
    applyEffectiveOpacity(sequence, sprite.get(), sprite.get());
}

void EngineAnimatedSpriteManager::engineAnimationFinished(engine::Node *, QObject *spriteItem, quintptr address)
{
    // The guarded pointer in the callback has turned null: the item was destroyed while its action
    // still ran.
    if (!spriteItem) {
        qWarning().noquote() << "WARNING: EngineAnimatedSpriteManager: sprite item that finished engine animation could "
                                "not be found with address:"
                             << QStringLiteral("0x%1").arg(address, 0, 16);
        return;
    }
    // A function written in QML returns a QVariant, and invokeMethod() wants a matching return
    // argument even where the value is of no use.
    QVariant ignored;
    QMetaObject::invokeMethod(spriteItem, "animationFinishedFromEngine", Qt::AutoConnection, Q_RETURN_ARG(QVariant, ignored));
}

void EngineAnimatedSpriteManager::mirrorXChanged(QObject *spriteItem)
{
    if (const engine::SpritePtr sprite = sheetSpriteOf(spriteItem))
        sprite->setFlipX(spriteItem->property("mirrorX").toBool());
}

void EngineAnimatedSpriteManager::mirrorYChanged(QObject *spriteItem)
{
    if (const engine::SpritePtr sprite = sheetSpriteOf(spriteItem))
        sprite->setFlipY(spriteItem->property("mirrorY").toBool());
}

// Shifts the whole strip: the frame objects are shared with the animate action, so changing their
// rects is enough and the action need not be replaced.
void EngineAnimatedSpriteManager::frameXChanged(QObject *spriteItem)
{
    const engine::SpritePtr sprite = sheetSpriteOf(spriteItem);
    if (!sprite)
        return;
    const qreal x = spriteItem->property("frameX").toInt();
    if (const auto animation = animationActions.constFind(spriteItem); animation != animationActions.cend()) {
        const qreal width = spriteItem->property("frameWidth").toInt();
        const std::vector<engine::SpriteFramePtr> &frames = animation->animate->animation()->frames();
        // Spaced as in framesForSprite(): with frameX 20 and frameWidth 16 the frame of index 3
        // moves to x 68.
        for (size_t i = 0; i < frames.size(); ++i) {
            QRectF rect = frames[i]->rect();
            rect.moveLeft(x + qreal(i) * width);
            frames[i]->setRect(rect);
        }
    }
    // The picture shown at this moment has its own rect, which is set to the start of the strip.
    // Rotation, offset and size are passed through unchanged, so only the position in the sheet
    // differs.
    QRectF rect = sprite->textureRect();
    rect.moveLeft(x);
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), sprite->frameOffset(), sprite->contentSize());
}

// The frames lie in one row, so all of them get the same y. Without an animation the sprite's own
// rect is moved instead, as there are no stored frames to change.
void EngineAnimatedSpriteManager::frameYChanged(QObject *spriteItem)
{
    const engine::SpritePtr sprite = sheetSpriteOf(spriteItem);
    if (!sprite)
        return;
    const int y = spriteItem->property("frameY").toInt();
    const auto animation = animationActions.constFind(spriteItem);
    if (animation == animationActions.cend()) {
        QRectF rect = sprite->textureRect();
        rect.moveTop(y);
        sprite->setTextureRect(rect, sprite->isTextureRectRotated(), sprite->frameOffset(), sprite->contentSize());
        return;
    }
    const std::vector<engine::SpriteFramePtr> &frames = animation->animate->animation()->frames();
    for (const engine::SpriteFramePtr &frame : frames) {
        QRectF rect = frame->rect();
        rect.moveTop(y);
        frame->setRect(rect);
    }
    // Makes the new row visible at once, starting with the first frame, without waiting for the
    // action to switch frames.
    if (!frames.empty())
        sprite->setDisplayFrame(frames.front());
}

// While framesForSprite() writes the size for a sprite still being made, that sprite is not
// registered yet, so the write finds nothing to change here.
void EngineAnimatedSpriteManager::frameWidthChanged(QObject *spriteItem)
{
    if (const engine::SpritePtr sprite = sheetSpriteOf(spriteItem)) {
        QRectF rect = sprite->textureRect();
        rect.setWidth(spriteItem->property("frameWidth").toInt());
        sprite->setTextureRect(rect);
    }
}

void EngineAnimatedSpriteManager::frameHeightChanged(QObject *spriteItem)
{
    if (const engine::SpritePtr sprite = sheetSpriteOf(spriteItem)) {
        QRectF rect = sprite->textureRect();
        rect.setHeight(spriteItem->property("frameHeight").toInt());
        sprite->setTextureRect(rect);
    }
}

// Shows one frame of the strip by its number. With frameX 0, frameWidth 48 and frame 3 the rect
// starts at x 144; the product is formed in floating point, where it cannot overflow as int would.
void EngineAnimatedSpriteManager::frameNumberChanged(QObject *spriteItem)
{
    const engine::SpritePtr sprite = sheetSpriteOf(spriteItem);
    if (!sprite)
        return;
    const int frame = spriteItem->property("__frame").toInt();
    QRectF rect = sprite->textureRect();
    rect.moveLeft(qreal(spriteItem->property("frameX").toInt())
                  + qreal(spriteItem->property("frameWidth").toInt()) * frame);
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), sprite->frameOffset(), sprite->contentSize());
}

// There are three cases: no sprite yet, which is created now that names exist; a sprite with an
// animation, which gets a new one; and a sprite with a single picture, which changes to the first
// name's frame.
void EngineAnimatedSpriteManager::frameNamesChanged(QObject *spriteItem)
{
    const engine::SpritePtr sprite = sheetSpriteOf(spriteItem);
    if (!sprite) {
        QObject *sequence = spriteItem->parent();
        if (!sequence) {
            qCritical() << "ERROR: EngineAnimatedSpriteManager: the sprite has no parent assigned when it changed its frameNames";
            return;
        }
        const engine::NodePtr parentNode = getNodeFromObject(sequence);
        if (!parentNode) {
            qWarning() << "WARNING: EngineAnimatedSpriteManager: the spriteImage could not be found in the nodesMap in "
                          "frameNamesChanged()! programmer error!";
            return;
        }
        createSprite(spriteItem, parentNode.get());
        // The sprite just created is hidden, so the sequence has to look at its current animation
        // again.
        updateCurrentAnimationForSpriteImage(sequence);
        return;
    }
    const QStringList names = stringListProperty(spriteItem, "frameNames");
    if (names.isEmpty())
        return;
    std::vector<engine::SpriteFramePtr> frames;
    for (const QString &name : names)
        frames.push_back(createSpriteFrameFromFrameName(name, spriteItem));
    // Besides refusing a list without a usable start, this guarantees replaceAnimationFrames() at
    // least one frame that is not null.
    if (!frames.front())
        return;
    // The size has to be written before the frame is displayed. The writes can reach
    // frameWidthChanged() and frameHeightChanged(), which alter the rect shown, and both branches
    // below then set it anew from the first frame.
    spriteItem->setProperty("frameWidth", int(frames.front()->originalSize().width()));
    spriteItem->setProperty("frameHeight", int(frames.front()->originalSize().height()));
    if (animationActions.contains(spriteItem)) {
        spriteItem->setProperty("frameCount", int(names.size()));
        replaceAnimationFrames(spriteItem, sprite.get(), frames);
    } else {
        sprite->setDisplayFrame(frames.front());
    }
}

// The engine's animate action keeps its frames, so a new frame list means a new action; it runs on
// where the old one ran, starting from the new first frame (which it also restores, if it restores).
void EngineAnimatedSpriteManager::replaceAnimationFrames(QObject *spriteItem, engine::Sprite *sprite,
                                                         const std::vector<engine::SpriteFramePtr> &frames)
{
    // A copy, so the old action stays alive and its delay can still be read after the sprite has
    // stopped it.
    const AnimationAction old = animationActions.value(spriteItem);
    // Has to be asked before the stop on the next line, which takes the action off the sprite.
    const bool wasRunning = sprite->actionByTag(animationActionTag) != nullptr;
    sprite->stopActionByTag(animationActionTag);
    // Frames that could not be made are left out and the rest keep their order. The caller has
    // checked that the first one exists, so front() is valid below.
    std::vector<engine::SpriteFramePtr> shown;
    for (const engine::SpriteFramePtr &frame : frames) {
        if (frame)
            shown.push_back(frame);
    }
    sprite->setDisplayFrame(shown.front());
    AnimationAction replacement = makeAnimationAction(spriteItem, shown);
    // The new animation takes over the delay in force so far in place of the one worked out from
    // frameDuration, so the pace does not jump with the frames.
    if (old.animate && replacement.animate)
        replacement.animate->animation()->setDelayPerUnit(old.animate->animation()->delayPerUnit());
    if (!replacement.action)
        return;
    animationActions.insert(spriteItem, replacement);
    sprite->setUserData(replacement.animate.get());
    // An animation that was not on the sprite is only stored here and starts with the next call
    // that runs it.
    if (wasRunning)
        sprite->runAction(replacement.action);
}

// Serves only sprites that do not exist yet, typically because their item had no picture when the
// sequence was mirrored. An existing sprite keeps the picture it has.
void EngineAnimatedSpriteManager::sourceChanged(QObject *spriteItem)
{
    if (existsNode(spriteItem)) {
        qWarning() << "WARNING: EngineAnimatedSpriteManager: changing the source of animated sprites is currently not "
                      "supported by engine!";
        return;
    }
    QObject *sequence = spriteItem->parent();
    if (!sequence) {
        qWarning() << "WARNING: EngineAnimatedSpriteManager: the sprite has no parent assigned when it changed its "
                      "source, no way to find out who the parent of the sprite (the SpriteImage) was! This might happen "
                      "if the source-property changes of not-active sprites in SpriteImages, which did not get assigned "
                      "their source-property!";
        return;
    }
    const engine::NodePtr parentNode = getNodeFromObject(sequence);
    if (!parentNode) {
        qWarning() << "WARNING: EngineAnimatedSpriteManager: the spriteImage could not be found in the nodesMap! "
                      "programmer error!";
        return;
    }
    createSprite(spriteItem, parentNode.get());
    // Needed after a late creation, as the new sprite is hidden until the sequence's current
    // animation is applied again.
    updateCurrentAnimationForSpriteImage(sequence);
}

void EngineAnimatedSpriteManager::modifiedSpriteSheetFilenameChanged(QObject *sequence)
{
    updateModifiedSpriteSheetFilename(sequence);
}

void EngineAnimatedSpriteManager::updateSpriteBatchContainerDimensions()
{
    if (!containerItem || !containerNode)
        return;
    // Undoes the scene's scale and the container's place, so batch nodes in it sit at the engine's origin.
    const QPointF p = containerItem->mapToScene(QPointF(0, 0));
    const qreal s = EngineWrapper::getSceneContentScaleFactorForItem(containerItem);
    const qreal windowHeight = engine::Director::instance().windowSize().height();
    containerNode->setScale(1 / s);
    // With a scale of 2, a window height of 600 and the container at (100, 50) in the scene, the
    // node gets scale 0.5 and position (-50, -275). The scale must not be zero.
    containerNode->setPosition(QPointF(-p.x() / s, -(windowHeight - p.y()) / s));
}

void EngineAnimatedSpriteManager::updateSpriteBatchNodePositionsForWindowSize()
{
    // Batches inside the container move with it, so correcting the one node is enough; without it
    // each batch has to be placed on its own.
    if (containerNode) {
        updateSpriteBatchContainerDimensions();
        return;
    }
    const qreal windowHeight = engine::Director::instance().windowSize().height();
    for (const engine::SpriteBatchNodePtr &batch : std::as_const(batchNodesByImage))
        batch->setPosition(QPointF(0, -windowHeight));
}

void EngineAnimatedSpriteManager::removeUnusedSpriteBatchNodes()
{
    for (auto batch = batchNodes.begin(); batch != batchNodes.end();) {
        if (!(*batch)->sprites().empty()) {
            ++batch;
            continue;
        }
        // The entries for the batch have to go as well, otherwise batchNodeForSprite() would hand
        // out a batch that is no longer in the scene. The whole map is searched because it is
        // keyed by path, not by batch.
        for (auto entry = batchNodesByImage.begin(); entry != batchNodesByImage.end();) {
            if (entry.value() == *batch)
                entry = batchNodesByImage.erase(entry);
            else
                ++entry;
        }
        (*batch)->removeFromParent(true);
        batch = batchNodes.erase(batch);
    }
}

void EngineAnimatedSpriteManager::forgetContainer()
{
    // Kept only for comparison and not dereferenced, since the reset below may end the node.
    const engine::Node *oldContainerNode = containerNode.get();
    containerItem = nullptr;
    containerNode.reset();
    // Cleared as a whole, so that the next sprite makes a new batch under whatever parent then
    // applies.
    batchNodesByImage.clear();
    batchNodes.erase(std::remove_if(batchNodes.begin(), batchNodes.end(),
                                    [oldContainerNode](const engine::SpriteBatchNodePtr &batch) {
                                        return batch->parent() == oldContainerNode;
                                    }),
                     batchNodes.end());
    // Their sheet sprites were drawn by batch nodes that are gone with the container.
    for (const QPointer<QObject> &sequence : std::as_const(containerSequences)) {
        // Deletion is put off to the event loop because this runs while another item is being
        // destroyed. Sequences that are already gone have left a null pointer and are skipped.
        if (sequence)
            sequence->deleteLater();
    }
    containerSequences.clear();
}

// The container is dealt with first, then the sprite's batch and map entries, and the base class
// comes last because the lookups here need the node to be registered still.
void EngineAnimatedSpriteManager::itemDestroyed(QObject *item)
{
    if (item == containerItem || (containerNode && getNodeFromObject(item) == containerNode))
        forgetContainer();
    const engine::NodePtr node = getNodeFromObject(item);
    if (node && node->tag() == sheetSpriteTag) {
        const auto *sprite = static_cast<const engine::Sprite *>(node.get());
        if (engine::SpriteBatchNode *batch = batchNodeHolding(sprite))
            batch->removeSprite(sprite);
        else
            qCritical() << "ERROR: no spiteBatchNode found for the sprite from spriteSheet";
        // Cleared before the entry in animationActions is removed, which may end the animate
        // action this pointer refers to.
        node->setUserData(nullptr);
        sheetSpriteItems.remove(sprite);
        animationActions.remove(item);
        if (containerItem)
            containerSequences.remove(containerItem, QPointer<QObject>(item->parent()));
    }
    AbstractEngineNodeManager::itemDestroyed(item);
}

// Gives the item's sprite, or null when it has no node or its node is no sheet sprite. The tag
// check is what makes the unchecked cast valid.
engine::SpritePtr EngineAnimatedSpriteManager::sheetSpriteOf(QObject *spriteItem) const
{
    const engine::NodePtr node = getNodeFromObject(spriteItem);
    if (!node || node->tag() != sheetSpriteTag)
        return {};
    return std::static_pointer_cast<engine::Sprite>(node);
}

// Asks each batch in turn, as a sprite has no entry that names its batch. The result is owned by
// batchNodes and is null when no batch draws the sprite.
engine::SpriteBatchNode *EngineAnimatedSpriteManager::batchNodeHolding(const engine::Sprite *sprite) const
{
    for (const engine::SpriteBatchNodePtr &batch : batchNodes) {
        if (batch->atlasIndexOf(sprite) >= 0)
            return batch.get();
    }
    return nullptr;
}
