import QtQuick 2.15
import Kelvo 1.0
import "../scripts/EntityManager.js" as EntityManagerLogic

// Owns the game's entities: creates them from a document URL, a component or their type names, gives each a unique
// entityId, keeps the registry, pools removed entities for reuse and stores them as maps for levels. A game declares
// one manager with the id "entityManager" in its main document: entities and level components reach it by that name.
QtObject {
    id: entityManager

    // The item that parents created entities, normally the game's Scene.
    property var entityContainer
    // An entity is pooled instead of destroyed only if its own poolingEnabled is true as well.
    property bool poolingEnabled: false
    // Components and document URLs created once at start, so that later they can be created by type names alone.
    property var dynamicCreationEntityList

    property bool __initialized: false
    property bool __componentCompleted: false

    signal entityManagerDestroyed

    // Every creation function returns the new entity's entityId, or undefined when nothing was created. The
    // properties map is completed in place with the id and the types found.
    function createEntityFromUrl(entityUrl) {
        return EntityManagerLogic.createEntityFromUrlWithProperties(entityUrl, {})
    }

    // entityUrl must be absolute, for example from Qt.resolvedUrl().
    function createEntityFromUrlWithProperties(entityUrl, properties) {
        return EntityManagerLogic.createEntityFromUrlWithProperties(entityUrl, properties)
    }

    function createEntityFromComponent(component) {
        return EntityManagerLogic.createEntityFromComponentWithProperties(component, {})
    }

    function createEntityFromComponentWithProperties(component, properties) {
        return EntityManagerLogic.createEntityFromComponentWithProperties(component, properties)
    }

    // From properties.entityType and optional properties.variationType, with a component created before.
    function createEntityFromEntityTypeAndVariationType(properties) {
        return EntityManagerLogic.createEntityFromEntityTypeAndVariationType(properties)
    }

    // For records from outside (a level file, a server): only the keys storeEntitiesAsJson() writes for the type
    // reach the entity, every other key is logged and dropped.
    function createEntityFromEntityData(entityData, toStorePropertiesForAllEntities) {
        return EntityManagerLogic.createEntityFromEntityData(entityData, toStorePropertiesForAllEntities)
    }

    function createPooledEntitiesFromUrl(url, amount) {
        EntityManagerLogic.createPooledEntitiesFromUrl(url, amount)
    }

    function createPooledEntitiesFromComponent(component, amount) {
        EntityManagerLogic.createPooledEntitiesFromComponent(component, amount)
    }

    function addEntityIfNotRegistered(entity) {
        EntityManagerLogic.addEntityIfNotRegistered(entity)
    }

    function removeEntityIfDefinedInQmlFiles(entityId, entity) {
        EntityManagerLogic.removeEntityIfDefinedInQmlFiles(entityId, entity)
    }

    function getEntityById(entityId) {
        return EntityManagerLogic.getEntityById(entityId)
    }

    function getLastAddedEntity() {
        return EntityManagerLogic.getLastAddedEntity()
    }

    function getEntityArrayByType(entityType) {
        return EntityManagerLogic.getEntityArrayByType(entityType)
    }

    function getPooledEntityArrayByType(entityType) {
        return EntityManagerLogic.getPooledEntityArrayByType(entityType)
    }

    function removeEntityById(entityId) {
        EntityManagerLogic.removeEntityById(entityId)
    }

    function removeLastAddedEntity() {
        EntityManagerLogic.removeLastAddedEntity()
    }

    function removeEntitiesByFilter(toRemoveEntityTypes) {
        EntityManagerLogic.removeEntitiesByFilter(toRemoveEntityTypes)
    }

    function removeAllEntities() {
        EntityManagerLogic.removeAllEntities()
    }

    function removeAllPooledEntities() {
        EntityManagerLogic.removeAllPooledEntities()
    }

    // entityId -> {entityId, entityType, variationType, x, y, rotation and the entity's toStoreProperties}.
    function storeEntitiesAsJson(toStoreEntityTypes) {
        return EntityManagerLogic.storeEntitiesAsJsonWithProperties(toStoreEntityTypes, undefined)
    }

    function storeEntitiesAsJsonWithProperties(toStoreEntityTypes, toStorePropertiesForAllEntities) {
        return EntityManagerLogic.storeEntitiesAsJsonWithProperties(toStoreEntityTypes, toStorePropertiesForAllEntities)
    }

    onEntityContainerChanged: EntityManagerLogic.entityContainerChanged()

    onPoolingEnabledChanged: {
        if (poolingEnabled)
            return
        console.log(KelvoLog.entities, "EntityManager: poolingEnabled changed to:", poolingEnabled)
        EntityManagerLogic.removeAllPooledEntities()
    }

    Component.onCompleted: {
        EntityManagerLogic.componentCompleted()
    }

    Component.onDestruction: {
        console.log(KelvoLog.entities, "EntityManager: onDestruction: removing all dynamically created entities now...")
        entityManagerDestroyed()
    }
}
