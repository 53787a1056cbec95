import QtQuick 2.15
import Kelvo 1.0

// The base of every game object. An entity carries its components as children, a type and a unique id, and
// registers with the game's EntityManager (reached by its id "entityManager") when it completes, whether the
// manager created it or a document declares it.
EntityDeclarative {
    id: entity

    // Children rotate about the entity's top-left corner, as its physics body does.
    transformOrigin: Item.TopLeft
    objectName: entityId

    // Empty until the manager assigns one.
    property string entityId
    property string entityType: "UNDEFINED_ENTITY_TYPE"
    property string variationType
    property bool collidersActive: visible
    property bool preventFromRemovalFromEntityManager: false
    // Extra property names stored with the entity by the manager's storeEntitiesAsJson().
    property var toStoreProperties: []
    property bool poolingEnabled: false

    property var __defaultProperties
    property bool __entityManagerDestroyed: false
    // Set by the manager while the entity waits in its pool.
    property bool __pooled: false

    // With pooling, one life in the pool runs usedFromPool, entityCreated, (the game), entityDestroyed, movedToPool.
    signal entityCreated
    signal entityDestroyed
    signal movedToPool
    signal usedFromPool

    // The first direct child (visual or not) with this objectName; children of children are not searched.
    function getComponent(name) {
        var lists = [children, resources]
        for (var l = 0; l < lists.length; ++l) {
            for (var i = 0; i < lists[l].length; ++i) {
                if (lists[l][i].objectName === name)
                    return lists[l][i]
            }
        }
        return undefined
    }

    function isOfType(type) {
        return type === entityType || (variationType !== "" && type === variationType)
    }

    function removeEntity() {
        var manager = __entityManager()
        if (manager)
            manager.removeEntityById(entityId)
        else
            console.warn("WARNING: EntityBase: no entityManager to remove the entity", entityId, "from")
    }

    // Records the current value of every property that can be restored later (writable and not bound) of the object
    // and, recursively, of its children; resetDefaultProperties() brings them back, for example for a pooled entity.
    function saveProperties(object) {
        console.log(KelvoLog.entities, "EntityBase: save properties for pooling for object:", object)
        var storedProperties = {}
        for (var name in object) {
            // The id belongs to the manager, which gives a reused entity a new one.
            if (name === "__defaultProperties" || name === "entityId")
                continue
            var value = object[name]
            if (typeof value === "function" || !system.isPropertySerializableAtPooling(object, name))
                continue
            storedProperties[name] = __detachedCopy(value)
        }
        if (!__defaultProperties)
            __defaultProperties = []
        __defaultProperties.push({objectPointer: object, storedProperties: storedProperties})
        var objectChildren = object.children || []
        console.log(KelvoLog.entities, "EntityBase: call saveProperties recursively for", objectChildren.length, "  children...")
        for (var i = 0; i < objectChildren.length; ++i)
            saveProperties(objectChildren[i])
    }

    function resetDefaultProperties() {
        var records = __defaultProperties || []
        for (var r = 0; r < records.length; ++r) {
            var object = records[r].objectPointer
            var storedProperties = records[r].storedProperties
            for (var name in storedProperties) {
                // The entity's own visibility is restored last, below.
                if (r === 0 && name === "visible")
                    continue
                var stored = storedProperties[name]
                var current = object[name]
                if (__sameValue(stored, current))
                    continue
                console.log(KelvoLog.entities, "EntityBase: restoring property", name, "to initial value", stored, ", current value:", current, "of object", object)
                try {
                    object[name] = stored
                } catch (error) {
                    console.warn("EntityBase: error message at resetting stored properties:", error)
                }
            }
        }
        if (records.length > 0) {
            var storedVisible = records[0].storedProperties.visible
            if (typeof storedVisible === "boolean" && storedVisible !== visible) {
                console.log(KelvoLog.entities, "EntityBase: restoring visibility to the stored value")
                visible = storedVisible
            }
        }
    }

    // The fields of a value such as a color, point, size, rect, vector or font, or null for anything else. Reading
    // one of these from a property gives a reference that follows the property, not a copy.
    function __valueTypeFields(value) {
        if (value === null || typeof value !== "object" || Array.isArray(value) || value instanceof Date
                || Object.getPrototypeOf(value) === Object.prototype || "objectName" in value)
            return null
        var fields = JSON.parse(JSON.stringify(value))
        return fields !== null && typeof fields === "object" ? fields : null
    }

    function __detachedCopy(value) {
        var f = __valueTypeFields(value)
        if (!f)
            return value
        if ("hslHue" in f)
            return Qt.rgba(f.r, f.g, f.b, f.a)
        if ("family" in f)
            return Qt.font(f)
        if ("scalar" in f)
            return Qt.quaternion(f.scalar, f.x, f.y, f.z)
        if ("w" in f)
            return Qt.vector4d(f.x, f.y, f.z, f.w)
        if ("z" in f)
            return Qt.vector3d(f.x, f.y, f.z)
        if ("width" in f && "x" in f)
            return Qt.rect(f.x, f.y, f.width, f.height)
        if ("width" in f)
            return Qt.size(f.width, f.height)
        if ("x" in f && "y" in f)
            return Qt.point(f.x, f.y)
        return value
    }

    function __sameValue(a, b) {
        if (a === b)
            return true
        var fieldsOfA = __valueTypeFields(a)
        return fieldsOfA !== null && JSON.stringify(fieldsOfA) === JSON.stringify(__valueTypeFields(b))
    }

    // The manager, or null where the name does not resolve: during destruction the scope of ids may be gone already.
    function __entityManager() {
        try {
            // qmllint disable unqualified
            return typeof entityManager !== "undefined" && entityManager ? entityManager : null
            // qmllint enable unqualified
        } catch (error) {
            return null
        }
    }

    Connections {
        target: entity.__entityManager()
        function onEntityManagerDestroyed() {
            entity.__entityManagerDestroyed = true
        }
    }

    Component.onCompleted: {
        if (entityType === "UNDEFINED_ENTITY_TYPE")
            console.warn("WARNING: EntityBase: you did not set an entityType for the entity", entity, " with entityId", entityId, " - to be able to distinguish your entities set the entityType!")
        var manager = __entityManager()
        if (manager)
            manager.addEntityIfNotRegistered(entity)
        else
            console.warn("WARNING: EntityBase: no entityManager found, the entity", entity, "is not registered")
        entityCreated()
    }

    Component.onDestruction: {
        // A pooled entity reported its end when it went to the pool: every entityCreated has one entityDestroyed.
        if (!__pooled) {
            console.log(KelvoLog.entities, "EntityBase: onDestruction(), emit entityDestroyed signal for entityId", entityId)
            entityDestroyed()
        }
        if (__entityManagerDestroyed)
            return
        var manager = __entityManager()
        if (manager)
            manager.removeEntityIfDefinedInQmlFiles(entityId, entity)
    }
}
