#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The module's native types as documents see them, under "Kelvo" 1.0 (the physics types also under
// "Box2D" 1.0). Registering again changes nothing, so every application start may do it.
class KelvoTypeRegistry
{
public:
    // An object or value the start-up publishes to every document under a name of the root context.
    struct ContextProperty
    {
        QString name;
        QMetaType type;
    };

    // Every native type of the module. A new subsystem adds its registerXxxTypes() call here: the type
    // descriptions that qmllint and editors read, and the reference check, follow from this one place.
    static void registerAll();
    // The names published through the root context, for the tools that cannot see them: one line per
    // setContextProperty() of the start-up and of the module's objects.
    static QList<ContextProperty> contextProperties();

    // The physics types, under both names.
    static void registerPhysicsTypes();
    // The items and helpers that documents create.
    static void registerItemTypes();
    static void registerImageOverride();
    // The singletons, which documents reach only through their context properties.
    static void registerSystemTypes();
    static void registerAudioTypes();
    static void registerServiceTypes();
    static void registerMediaTypes();
    // Touch gestures, the accelerometer and text input.
    static void registerInputTypes();
    // Movement and steering.
    static void registerMovementTypes();
    // The native helpers of the game network client.
    static void registerNetworkTypes();
    static void registerParticleTypes();
    // Clipping, polygons, parallax layers and the typewriter.
    static void registerVisualItemTypes();
    // The range model the GUI widgets rest on.
    static void registerGuiTypes();
    // The native base of the item editor.
    static void registerEditorTypes();
};
