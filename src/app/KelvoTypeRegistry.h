#pragma once

// The module's native types as documents see them, under "Kelvo" 1.0 (the physics types also under
// "Box2D" 1.0). Registering again changes nothing, so every application start may do it.
class KelvoTypeRegistry
{
public:
    // The physics types, under both names.
    static void registerPhysicsTypes();
    // The items and helpers that documents create.
    static void registerItemTypes();
    static void registerImageOverride();
    // The singletons, which documents reach only through their context properties.
    static void registerSystemTypes();
    static void registerAudioTypes();
    // Clipping, polygons, parallax layers and the typewriter.
    static void registerVisualItemTypes();
};
