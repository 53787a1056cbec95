/*
 * Publishes the native classes to the QML type system, grouped by subsystem, with one call that
 * runs all the groups. Registration is process-wide and holds no state in this class, so it has to
 * happen before a document that imports the module is loaded. Classes that documents may
 * instantiate are registered as creatable; singletons and objects made by another item are
 * registered as uncreatable, with a message that says why. A separate list gives the names and
 * types of root context properties, without setting any of them.
 */
#include "app/KelvoTypeRegistry.h"

#include "app/ContentScaleFactorObject.h"
#include "app/FpsQMLViewer.h"
#include "app/KelvoApplication.h"
#include "app/GameWindowItem.h"
#include "audio/Audio.h"
#include "audio/SoundEffect.h"
#include "bridge/ChildrenInitialisationObserver.h"
#include "bridge/ClippingItem.h"
#include "bridge/EngineNodeItem.h"
#include "bridge/EngineWrapper.h"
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
#include "editor/ItemEditor.h"
#include "frame/KelvoScheduler.h"
#include "ai/MovementAnimation.h"
#include "ai/SteerToPointBehavior.h"
#include "gui/KelvoRangeModel.h"
#include "input/AccelerometerItem.h"
#include "input/AccelerometerReading.h"
#include "input/MultiTouch.h"
#include "input/MultiTouchArea.h"
#include "input/MultiTouchEvent.h"
#include "input/TextInputItem.h"
#include "network/DesktopFacebook.h"
#include "network/GameNetworkCipher.h"
#include "particles/ParticleItem.h"
#include "particles/ParticleSystem.h"
#include "physics/Box2DPlugin.h"
#include "physics/Box2DWorld.h"
#include "services/KelvoFileUtils.h"
#include "media/VideoViewItem.h"
#include "services/DownloadablePackageItem.h"
#include "services/NativeUtils.h"
#include "services/System.h"
#include "storage/KelvoTranslation.h"
#include "storage/StorageWriter.h"

#include <QtQml>

namespace {

// Shared by the registrations below; changing it breaks the import statement of every document
// that uses the module.
const char *const moduleUri = "Kelvo";

// Builds the error text the QML engine reports when a document tries to instantiate such a type.
// With "System" it reads "Creation of System is not allowed, this is set by the system and only
// exists once in the application."
QString singletonMessage(const char *typeName)
{
    return QStringLiteral("Creation of %1 is not allowed, this is set by the system and only exists once in the "
                          "application.")
        .arg(QLatin1String(typeName));
}

} // namespace

void KelvoTypeRegistry::registerAll()
{
    registerPhysicsTypes();
    registerItemTypes();
    registerImageOverride();
    registerSystemTypes();
    registerAudioTypes();
    registerServiceTypes();
    registerMediaTypes();
    registerInputTypes();
    registerMovementTypes();
    registerNetworkTypes();
    registerParticleTypes();
    registerVisualItemTypes();
    registerGuiTypes();
    registerEditorTypes();
}

// Only describes the properties: no object is looked up or created. Qt needs the complete class
// behind each QObject pointer type to find its meta object, which is why the class headers are
// included and forward declarations would not do.
QList<KelvoTypeRegistry::ContextProperty> KelvoTypeRegistry::contextProperties()
{
    return {
        {QStringLiteral("system"), QMetaType::fromType<System *>()},
        {QStringLiteral("engineWrapper"), QMetaType::fromType<EngineWrapper *>()},
        {QStringLiteral("kelvoScheduler"), QMetaType::fromType<KelvoScheduler *>()},
        {QStringLiteral("fileUtils"), QMetaType::fromType<KelvoFileUtils *>()},
        {QStringLiteral("nativeUtils"), QMetaType::fromType<NativeUtils *>()},
        {QStringLiteral("translation"), QMetaType::fromType<KelvoTranslation *>()},
        {QStringLiteral("KelvoApplication"), QMetaType::fromType<KelvoApplication *>()},
        {QStringLiteral("declarativeView"), QMetaType::fromType<FpsQMLViewer *>()},
        {QStringLiteral("rootGameWindow"), QMetaType::fromType<GameWindowItem *>()},
        {QStringLiteral("physicsWorld"), QMetaType::fromType<Box2DWorld *>()},
        {QStringLiteral("avgFps"), QMetaType::fromType<int>()},
        {QStringLiteral("paintFps"), QMetaType::fromType<QVariant>()},
        {QStringLiteral("contentScaleFactorValid"), QMetaType::fromType<bool>()},
        {QStringLiteral("facebook"), QMetaType::fromType<DesktopFacebook *>()},
    };
}

void KelvoTypeRegistry::registerPhysicsTypes()
{
    // The plug-in registers under "Box2D" and "Kelvo" as it is made.
    Box2DPlugin plugin;
    // The plug-in can be a local object because the registrations live in Qt's type registry and
    // outlast it.
    plugin.registerTypes("Box2D");
}

void KelvoTypeRegistry::registerItemTypes()
{
    // The last argument is the name documents write, and it need not match the C++ class. Renaming
    // a class is therefore harmless to documents, while changing the string is not.
    qmlRegisterType<VisualItemPropertyObserver>(moduleUri, 1, 0, "VisualItemPropertyObserver");
    qmlRegisterType<EntityDeclarative>(moduleUri, 1, 0, "EntityDeclarative");
    qmlRegisterType<SimpleImage>(moduleUri, 1, 0, "SimpleImage");
    qmlRegisterType<ScenePositionObserver>(moduleUri, 1, 0, "ScenePositionObserver");
    qmlRegisterType<ChildrenInitialisationObserver>(moduleUri, 1, 0, "ChildrenInitialisationObserver");
    qmlRegisterType<SpriteImageItem>(moduleUri, 1, 0, "SpriteImageItem");
    qmlRegisterType<SpriteItem>(moduleUri, 1, 0, "SpriteItem");
    qmlRegisterType<SpriteBatchContainerItem>(moduleUri, 1, 0, "SpriteBatchContainerItem");
    // Documents know EngineNodeItem as EngineItem.
    qmlRegisterType<EngineNodeItem>(moduleUri, 1, 0, "EngineItem");
    // The module's Storage component writes through it.
    qmlRegisterType<StorageWriter>(moduleUri, 1, 0, "StorageWriter");
    qmlRegisterType<ContentScaleFactorObject>(moduleUri, 1, 0, "ContentScaleFactorObject");
    qmlRegisterType<GameWindowItem>(moduleUri, 1, 0, "GameWindowItem");
}

// Gives SimpleImage a second name beside the one from registerItemTypes(), so both names create
// the same class. For unqualified names the later import wins; a document that imports QtQuick
// under a qualifier still reaches Qt's own image through it.
void KelvoTypeRegistry::registerImageOverride()
{
    // A document that imports Kelvo after QtQuick gets the engine-drawn image for "Image".
    qmlRegisterType<SimpleImage>(moduleUri, 1, 0, "Image");
}

// Uncreatable types still give documents their enums and a known type for properties, but writing
// one as an element fails with the message. The instances come from context properties such as
// "system" and "fileUtils".
void KelvoTypeRegistry::registerSystemTypes()
{
    qmlRegisterUncreatableType<System>(moduleUri, 1, 0, "System", singletonMessage("System"));
    qmlRegisterUncreatableType<KelvoScheduler>(moduleUri, 1, 0, "KelvoScheduler", singletonMessage("KelvoScheduler"));
    qmlRegisterUncreatableType<KelvoFileUtils>(moduleUri, 1, 0, "FileUtils", singletonMessage("FileUtils"));
    qmlRegisterUncreatableType<KelvoTranslation>(moduleUri, 1, 0, "KelvoTranslation",
                                                 singletonMessage("KelvoTranslation"));
}

void KelvoTypeRegistry::registerAudioTypes()
{
    qmlRegisterType<Audio>(moduleUri, 1, 0, "Audio");
    qmlRegisterType<SoundEffect>(moduleUri, 1, 0, "SoundEffect");
}

void KelvoTypeRegistry::registerVisualItemTypes()
{
    // Published without the Item suffix, unlike the three types below it.
    qmlRegisterType<ClippingItem>(moduleUri, 1, 0, "Clipping");
    qmlRegisterType<PolygonItem>(moduleUri, 1, 0, "PolygonItem");
    qmlRegisterType<ParallaxItem>(moduleUri, 1, 0, "ParallaxItem");
    qmlRegisterType<TypeWriterItem>(moduleUri, 1, 0, "TypeWriterItem");
}

void KelvoTypeRegistry::registerServiceTypes()
{
    // The one instance is reached as "nativeUtils", whereas a document may create as many
    // DownloadablePackage elements as it needs.
    qmlRegisterUncreatableType<NativeUtils>(moduleUri, 1, 0, "NativeUtils", singletonMessage("NativeUtils"));
    qmlRegisterType<DownloadablePackageItem>(moduleUri, 1, 0, "DownloadablePackage");
}

void KelvoTypeRegistry::registerMediaTypes()
{
    // Qt Multimedia has a Video type too, so in a document that imports both without qualifiers
    // the order of the imports decides which one is meant.
    qmlRegisterType<VideoViewItem>(moduleUri, 1, 0, "Video");
}

void KelvoTypeRegistry::registerInputTypes()
{
    qmlRegisterType<MultiTouchArea>(moduleUri, 1, 0, "MultiTouchArea");
    // The helper objects here are not singletons, so their messages name the item that makes them
    // instead of using singletonMessage().
    qmlRegisterUncreatableType<MultiTouch>(moduleUri, 1, 0, "MultiTouch",
                                           QStringLiteral("MultiTouch is the settings object of a MultiTouchArea"));
    qmlRegisterUncreatableType<MultiTouchEvent>(moduleUri, 1, 0, "MultiTouchEvent",
                                                QStringLiteral("MultiTouchEvent is made by a MultiTouchArea"));
    qmlRegisterType<AccelerometerItem>(moduleUri, 1, 0, "Accelerometer");
    qmlRegisterUncreatableType<AccelerometerReading>(moduleUri, 1, 0, "AccelerometerReading",
                                                     QStringLiteral("AccelerometerReading is made by an Accelerometer"));
    qmlRegisterType<TextInputItem>(moduleUri, 1, 0, "TextInputItem");
}

void KelvoTypeRegistry::registerNetworkTypes()
{
    qmlRegisterType<GameNetworkCipher>(moduleUri, 1, 0, "GameNetworkCipher");
    // Documents reach the instance through the "facebook" context property.
    qmlRegisterUncreatableType<DesktopFacebook>(moduleUri, 1, 0, "DesktopFacebook", singletonMessage("DesktopFacebook"));
}

void KelvoTypeRegistry::registerMovementTypes()
{
    qmlRegisterType<MovementAnimation>(moduleUri, 1, 0, "MovementAnimation");
    // The QML name differs completely from the class name: a search for MoveToPointHelper in
    // documents leads to SteerToPointBehavior.
    qmlRegisterType<SteerToPointBehavior>(moduleUri, 1, 0, "MoveToPointHelper");
}

void KelvoTypeRegistry::registerParticleTypes()
{
    qmlRegisterType<ParticleItem>(moduleUri, 1, 0, "Particle");
    // QtQuick.Particles also offers a ParticleSystem, so import order matters here as it does for
    // Image.
    qmlRegisterType<ParticleSystem>(moduleUri, 1, 0, "ParticleSystem");
}

void KelvoTypeRegistry::registerGuiTypes()
{
    qmlRegisterType<KelvoRangeModel>(moduleUri, 1, 0, "RangeModel");
}

void KelvoTypeRegistry::registerEditorTypes()
{
    // The registered name carries a Base suffix that the class lacks; ItemEditor itself is not
    // registered here.
    qmlRegisterType<ItemEditor>(moduleUri, 1, 0, "ItemEditorBase");
}
