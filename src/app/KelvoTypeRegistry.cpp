#include "app/KelvoTypeRegistry.h"

#include "app/ContentScaleFactorObject.h"
#include "app/GameWindowItem.h"
#include "app/KelvoScheduler.h"
#include "audio/Audio.h"
#include "audio/SoundEffect.h"
#include "bridge/ChildrenInitialisationObserver.h"
#include "bridge/ClippingItem.h"
#include "bridge/EngineNodeItem.h"
#include "bridge/EntityDeclarative.h"
#include "bridge/ParallaxItem.h"
#include "bridge/PolygonItem.h"
#include "bridge/ScenePositionObserver.h"
#include "bridge/SimpleImage.h"
#include "bridge/SpriteBatchContainerItem.h"
#include "bridge/SpriteImageItem.h"
#include "bridge/SpriteItem.h"
#include "bridge/TypeWriterItem.h"
#include "bridge/VisualItemPropertyObserver.h"
#include "physics/Box2DPlugin.h"
#include "services/System.h"
#include "storage/StorageWriter.h"

#include <QtQml>

namespace {

const char *const moduleUri = "Kelvo";

QString singletonMessage(const char *typeName)
{
    return QStringLiteral("Creation of %1 is not allowed, this is set by the system and only exists once in the "
                          "application.")
        .arg(QLatin1String(typeName));
}

} // namespace

void KelvoTypeRegistry::registerPhysicsTypes()
{
    // The plug-in registers under "Box2D" and "Kelvo" as it is made.
    Box2DPlugin plugin;
    plugin.registerTypes("Box2D");
}

void KelvoTypeRegistry::registerItemTypes()
{
    qmlRegisterType<VisualItemPropertyObserver>(moduleUri, 1, 0, "VisualItemPropertyObserver");
    qmlRegisterType<EntityDeclarative>(moduleUri, 1, 0, "EntityDeclarative");
    qmlRegisterType<SimpleImage>(moduleUri, 1, 0, "SimpleImage");
    qmlRegisterType<ScenePositionObserver>(moduleUri, 1, 0, "ScenePositionObserver");
    qmlRegisterType<ChildrenInitialisationObserver>(moduleUri, 1, 0, "ChildrenInitialisationObserver");
    qmlRegisterType<SpriteImageItem>(moduleUri, 1, 0, "SpriteImageItem");
    qmlRegisterType<SpriteItem>(moduleUri, 1, 0, "SpriteItem");
    qmlRegisterType<SpriteBatchContainerItem>(moduleUri, 1, 0, "SpriteBatchContainerItem");
    qmlRegisterType<EngineNodeItem>(moduleUri, 1, 0, "EngineItem");
    // The module's Storage component writes through it.
    qmlRegisterType<StorageWriter>(moduleUri, 1, 0, "StorageWriter");
    qmlRegisterType<ContentScaleFactorObject>(moduleUri, 1, 0, "ContentScaleFactorObject");
    qmlRegisterType<GameWindowItem>(moduleUri, 1, 0, "GameWindowItem");
}

void KelvoTypeRegistry::registerImageOverride()
{
    // A document that imports Kelvo after QtQuick gets the engine-drawn image for "Image".
    qmlRegisterType<SimpleImage>(moduleUri, 1, 0, "Image");
}

void KelvoTypeRegistry::registerSystemTypes()
{
    qmlRegisterUncreatableType<System>(moduleUri, 1, 0, "System", singletonMessage("System"));
    qmlRegisterUncreatableType<KelvoScheduler>(moduleUri, 1, 0, "KelvoScheduler", singletonMessage("KelvoScheduler"));
}

void KelvoTypeRegistry::registerAudioTypes()
{
    qmlRegisterType<Audio>(moduleUri, 1, 0, "Audio");
    qmlRegisterType<SoundEffect>(moduleUri, 1, 0, "SoundEffect");
}

void KelvoTypeRegistry::registerVisualItemTypes()
{
    qmlRegisterType<ClippingItem>(moduleUri, 1, 0, "Clipping");
    qmlRegisterType<PolygonItem>(moduleUri, 1, 0, "PolygonItem");
    qmlRegisterType<ParallaxItem>(moduleUri, 1, 0, "ParallaxItem");
    qmlRegisterType<TypeWriterItem>(moduleUri, 1, 0, "TypeWriterItem");
}
