// Registry, pool and creation logic of one EntityManager. Every EntityManager imports its own copy of this script,
// so the state below belongs to that manager, which the script reaches by its document id "entityManager".

// Maps keyed by game-given names are Maps, so that ids such as "constructor" or "__proto__" are plain keys.
// Active entities in registration order, and by entityId.
var entities = [];
var entitiesMap = new Map();
// entityType -> array of pooled entities.
var pooledEntities = new Map();
// Components cannot be map keys: records {component, entityType} and {component, variationType}, searched linearly.
var componentToEntityTypeArray = [];
var componentToVariationTypeArray = [];
// entityType -> {entityTypeComponent: component, variationTypeComponents: Map variationType -> component}.
var entityTypeAndVariationTypeToComponentMap = new Map();
// Document URL -> entityType, for pooled types only: a request by URL then finds its pooled entities.
var urlToEntityTypeMap = new Map();
// Document URL -> its ready component: a document is compiled once, and the component is the same object on every
// request, so the type records above find it again.
var urlToComponentMap = new Map();
// entityType -> variationType ("" for none) -> the toStoreProperties of registered entities of that kind.
var storedPropertyNamesByType = new Map();

var identityKeys = ["entityId", "entityType", "variationType", "x", "y", "rotation"];

function isSet(value) {
    return value !== undefined && value !== null && value !== "";
}

function isItem(object) {
    return object !== undefined && object !== null && typeof object === "object" && "parent" in object;
}

function isComponent(entry) {
    return entry !== null && typeof entry === "object" && typeof entry.createObject === "function";
}

// Document URLs arrive as text or, from Qt.resolvedUrl(), as url values, which show only their text.
function isUrl(entry) {
    return typeof entry === "string" || (entry !== null && typeof entry === "object" && /^[A-Za-z][A-Za-z0-9+.-]*:/.test(String(entry)));
}

// An own, enumerable entry even for keys like "__proto__", which a plain assignment would take as the prototype.
function setEntry(object, key, value) {
    Object.defineProperty(object, key, {value: value, enumerable: true, writable: true, configurable: true});
}

function propertiesAsText(properties) {
    try {
        return JSON.stringify(properties);
    } catch (error) {
        return String(properties);
    }
}

// --- start-up ---

function componentCompleted() {
    entityManager.__componentCompleted = true;
    console.log(KelvoLog.entities, "EntityManager: onCompleted()");
    if (!isItem(entityManager.entityContainer)) {
        console.warn("ERROR: EntityManager: no entityContainer specified in onCompleted, so no pre-creation from dynamicCreationEntityList is possible!");
        return;
    }
    entityManager.__initialized = true;
    initialize();
}

function entityContainerChanged() {
    if (!entityManager.__componentCompleted)
        return;
    console.log(KelvoLog.entities, "EntityManager: entityContainer changed to", entityManager.entityContainer);
    if (!isItem(entityManager.entityContainer)) {
        console.warn("ERROR: EntityManager: no entityContainer specified in onEntityContainerChanged, so no pre-creation from dynamicCreationEntityList is possible!");
        return;
    }
    if (entityManager.__initialized) {
        console.warn("WARNING: EntityManager: changing the entityContainer is not advised, because once you remove the entityContainer the entities contained in there (also the pooled ones!) are removed because their parent is removed");
        return;
    }
    entityManager.__initialized = true;
    initialize();
}

function initialize() {
    console.log(KelvoLog.entities, "EntityManager: initialize(), creating entities from dynamicCreationEntityList if there are some in it");
    var list = entityManager.dynamicCreationEntityList;
    if (!list || !list.length)
        return;
    for (var i = 0; i < list.length; ++i) {
        var entry = list[i];
        if (isComponent(entry))
            createPooledEntitiesFromComponent(entry, 1);
        else if (isUrl(entry))
            createPooledEntitiesFromUrl(String(entry), 1);
        else
            console.warn("ERROR: EntityManager: unknown type of dynamicCreationEntityList entry with index", i, ", type is:", typeof entry);
    }
}

// --- identifiers and registration ---

function uniqueEntityId(entityId) {
    while (entitiesMap.has(entityId)) {
        console.warn("WARNING: EntityManager: an entity wants to be created which id is already assigned to another entity - following entityId:", entityId);
        entityId += "_";
    }
    return entityId;
}

// From a property map or an entity: type_variation_N or type_N, N being the number of active entities.
function generateEntityId(source) {
    var variationType = source.variationType;
    var base = typeof variationType === "string" && variationType !== ""
            ? source.entityType + "_" + variationType + "_" + entities.length
            : source.entityType + "_" + entities.length;
    return uniqueEntityId(base);
}

function register(entity) {
    entitiesMap.set(entity.entityId, entity);
    entities.push(entity);
    rememberStoredPropertyNames(entity);
}

function rememberStoredPropertyNames(entity) {
    var names = entity.toStoreProperties;
    if (!Array.isArray(names) && !(names && typeof names.length === "number"))
        return;
    if (!storedPropertyNamesByType.has(entity.entityType))
        storedPropertyNamesByType.set(entity.entityType, new Map());
    storedPropertyNamesByType.get(entity.entityType).set(entity.variationType || "", Array.prototype.slice.call(names).map(String));
}

function addEntityIfNotRegistered(entity) {
    if (entitiesMap.has(entity.entityId))
        return;
    if (!isSet(entity.entityId))
        entity.entityId = generateEntityId(entity);
    register(entity);
}

function forgetPooledEntity(entity) {
    pooledEntities.forEach(function(pool) {
        var index = pool.indexOf(entity);
        if (index >= 0)
            pool.splice(index, 1);
    });
}

function removeEntityIfDefinedInQmlFiles(entityId, entity) {
    // An entity destroyed while pooled (its parent went away, or the game destroyed it) must never be handed out.
    forgetPooledEntity(entity);
    if (entitiesMap.get(entityId) != entity)
        return;
    var index = entities.indexOf(entity);
    if (index < 0)
        console.warn("WARNING: EntityManager: static entity to remove could not be found with id:", entityId);
    else
        entities.splice(index, 1);
    entitiesMap.delete(entityId);
    console.log(KelvoLog.entities, "EntityManager: just removed static entity defined in QML file with id", entityId);
}

// --- creation ---

function createEntityFromUrlWithProperties(entityUrl, properties) {
    if (!properties)
        properties = {};
    if (entityUrl === undefined || entityUrl === null || String(entityUrl) === "") {
        console.warn("ERROR: EntityManager: cannot create an entity without a document URL, got:", entityUrl);
        return undefined;
    }
    var url = String(entityUrl);
    console.log(KelvoLog.entities, "EntityManager: createEntityFromUrl:", url);
    if (urlToEntityTypeMap.has(url))
        properties.entityType = urlToEntityTypeMap.get(url);
    var component = componentForUrl(url);
    if (!component)
        return undefined;
    return createEntity(component, properties, url);
}

function componentForUrl(url) {
    var component = urlToComponentMap.get(url);
    if (component)
        return component;
    component = Qt.createComponent(url, Component.PreferSynchronous);
    if (component.status !== Component.Ready) {
        console.warn("ERROR: failed to create sprite from url:", url, ", component.status:", component.status, ", errorString:", component.errorString());
        return null;
    }
    urlToComponentMap.set(url, component);
    return component;
}

function createEntityFromComponentWithProperties(component, properties) {
    if (!isComponent(component)) {
        console.warn("ERROR: EntityManager: cannot create an entity from", component, "- it is not a Component");
        return undefined;
    }
    return createEntity(component, properties ? properties : {}, undefined);
}

function recordedTypeOf(component, records, key) {
    var found;
    for (var i = 0; i < records.length; ++i) {
        if (records[i].component == component)
            found = records[i][key];
    }
    return found;
}

function findPooledEntityIndex(properties) {
    if (!isSet(properties.entityType) || !entityManager.poolingEnabled)
        return -1;
    var pool = pooledEntities.get(properties.entityType);
    if (!pool)
        return -1;
    // Only the requested variation, and a request without one only an entity without one: a pooled "strong" enemy
    // must not come back for a plain enemy.
    var variationType = isSet(properties.variationType) ? String(properties.variationType) : "";
    for (var i = 0; i < pool.length; ++i) {
        if (pool[i].variationType === variationType) {
            console.log(KelvoLog.entities, "found pooled entity with index", i, "for type", variationType !== "" ? variationType : properties.entityType);
            return i;
        }
    }
    return -1;
}

// `properties` is changed in place: the unique id and the types found for the component are written into it.
function createEntity(component, properties, sourceUrl) {
    if (!isItem(entityManager.entityContainer)) {
        console.warn("ERROR: EntityManger: no valid enitityContainer defined, cannot create this entity! either the entityContainer is not a QML item and has no parent, or it was not set at all - entityContainer:",
                     entityManager.entityContainer, ", to create component:", component, ", with properties:", propertiesAsText(properties));
        return undefined;
    }
    if (isSet(properties.entityId))
        properties.entityId = uniqueEntityId(String(properties.entityId));

    var entityTypeKnown = isSet(properties.entityType);
    if (!entityTypeKnown) {
        var entityType = recordedTypeOf(component, componentToEntityTypeArray, "entityType");
        if (entityType !== undefined) {
            console.log(KelvoLog.entities, "EntityManager: found entityType in previous component map:", entityType);
            properties.entityType = entityType;
            entityTypeKnown = true;
        }
    }
    var variationTypeKnown = isSet(properties.variationType);
    if (!variationTypeKnown) {
        var variationType = recordedTypeOf(component, componentToVariationTypeArray, "variationType");
        if (variationType !== undefined) {
            console.log(KelvoLog.entities, "EntityManager: found variationType in previous component map:", variationType);
            properties.variationType = variationType;
            variationTypeKnown = true;
        }
    }

    var pooledIndex = findPooledEntityIndex(properties);
    var entity = pooledIndex >= 0
            ? reusePooledEntity(pooledEntities.get(properties.entityType).splice(pooledIndex, 1)[0], properties)
            : createNewEntity(component, properties, entityTypeKnown, variationTypeKnown, sourceUrl);
    if (!entity)
        return undefined;

    var entityId = entity.entityId;
    console.log(KelvoLog.entities, "EntityManager: entity created with entityId:", entityId);
    if (pooledIndex < 0)
        loadWithEngine(entity);
    return entityId;
}

function reusePooledEntity(entity, properties) {
    entity.__pooled = false;
    entity.entityId = isSet(properties.entityId) ? properties.entityId : generateEntityId(properties);
    register(entity);
    // The game resets the entity in its usedFromPool handler; the requested properties go on top of that reset.
    entity.usedFromPool();
    for (var name in properties) {
        if (entity[name] === properties[name])
            continue;
        console.log(KelvoLog.entities, "EntityManager: use pooled entity and overwrite its property", name, "and original value", entity[name], "with new value", properties[name]);
        try {
            entity[name] = properties[name];
        } catch (error) {
            console.warn("WARNING: EntityManager: cannot set the property", name, "of the pooled entity:", error.message);
        }
    }
    entity.visible = true;
    entity.entityCreated();
    return entity;
}

// The entity registers itself and emits entityCreated() while it completes, inside createObject().
function createNewEntity(component, properties, entityTypeKnown, variationTypeKnown, sourceUrl) {
    var entity = component.createObject(entityManager.entityContainer, properties);
    if (!entity) {
        console.warn("ERROR: EntityManager: the entity could not be created from component:", component, ", errorString:", component.errorString());
        return null;
    }
    var entityType = entity.entityType;
    var variationType = entity.variationType;
    var variationTypeIsNew = false;
    if (!entityTypeKnown)
        componentToEntityTypeArray.push({component: component, entityType: entityType});
    if (!variationTypeKnown && isSet(variationType)) {
        componentToVariationTypeArray.push({component: component, variationType: variationType});
        variationTypeIsNew = true;
    }
    // Types named in the properties of the first creation count as well: later creation by type needs them.
    var record = componentRecordFor(entityType);
    if (isSet(variationType) && (variationTypeIsNew || !record.variationTypeComponents
                                 || !record.variationTypeComponents.has(variationType))) {
        console.log(KelvoLog.entities, "EntityManager: adding a component for the entityType '" + entityType + "' and variationType '" + variationType + "' to the entityTypeAndVariationTypeToComponentMap");
        if (!record.variationTypeComponents)
            record.variationTypeComponents = new Map();
        record.variationTypeComponents.set(variationType, component);
    } else if (!entityTypeKnown || (!isSet(variationType) && !record.entityTypeComponent)) {
        console.log(KelvoLog.entities, "EntityManager: adding a component for the entityType '" + entityType + "' to the entityTypeAndVariationTypeToComponentMap");
        // Kept beside the variations recorded before for the same type, not instead of them.
        componentRecordFor(entityType).entityTypeComponent = component;
    }
    if (sourceUrl !== undefined && entityManager.poolingEnabled && entity.poolingEnabled)
        urlToEntityTypeMap.set(sourceUrl, entityType);
    return entity;
}

function componentRecordFor(entityType) {
    if (!entityTypeAndVariationTypeToComponentMap.has(entityType))
        entityTypeAndVariationTypeToComponentMap.set(entityType, {});
    return entityTypeAndVariationTypeToComponentMap.get(entityType);
}

function loadWithEngine(entity) {
    if (typeof rootGameWindow !== "undefined" && rootGameWindow)
        rootGameWindow.loadItemWithEngine(entity);
    else
        console.warn("WARNING: no rootGameWindow found in EntityManager.js - createEntityFromComponentWithProperties()");
}

function componentOfRecord(record, variationType) {
    if (!isSet(variationType))
        return record.entityTypeComponent;
    if (!record.variationTypeComponents) {
        console.log(KelvoLog.entities, "EntityManager: no component was added for a variationType of this entityType, use the one of the entityType");
        return record.entityTypeComponent;
    }
    console.log(KelvoLog.entities, "EntityManager: a component for this variationType was added before, use it");
    var component = record.variationTypeComponents.get(variationType);
    if (component)
        return component;
    var other = record.variationTypeComponents.entries().next();
    if (other.done)
        return undefined;
    console.log(KelvoLog.entities, "EntityManager: the creation was done vor another variationType before, but with the same entityType, so use this component for creation - other variationType:", other.value[0]);
    return other.value[1];
}

function createEntityFromEntityTypeAndVariationType(properties) {
    if (!properties || !isSet(properties.entityType)) {
        console.warn("ERROR: EntityManager: no entityType value is contained in the properties of createEntityWithProperties() - you need to define an entityType so it is known which entity should be created");
        return undefined;
    }
    var entityType = properties.entityType;
    var variationType = properties.variationType;
    var record = entityTypeAndVariationTypeToComponentMap.get(entityType);
    if (!record) {
        console.warn("ERROR: EntityManager: no entry found for entityType", entityType, ", even though a variationType was given - not created this entity before by adding it to EntityManager::dynamicCreationEntityList?");
        return undefined;
    }
    var component = componentOfRecord(record, variationType);
    if (!component) {
        if (isSet(variationType))
            console.warn("ERROR: an entity of type", entityType, "and variationType", variationType, "wants to be created, but it has never been created with createEntityFromUrl() or createEntityFromComponent() before! make sure to call one of these functions before!");
        else
            console.warn("ERROR: an entity of type", entityType, "wants to be created, but it has never been created with createEntityFromUrl() or createEntityFromComponent() before! make sure to call one of these functions before!");
        return undefined;
    }
    console.log(KelvoLog.entities, "EntityManager: found a component to create from entityType", entityType, "and variationType", variationType);
    return createEntity(component, properties, undefined);
}

// The names an entity record from outside (a level file, a server) may set on an entity of its type: what
// storeEntitiesAsJson() writes for that type and nothing else.
function storablePropertyNames(entityType, variationType, toStorePropertiesForAllEntities) {
    var names = identityKeys.slice();
    var byVariation = storedPropertyNamesByType.get(entityType);
    if (byVariation) {
        var ofVariation = byVariation.get(isSet(variationType) ? variationType : "");
        if (ofVariation) {
            names = names.concat(ofVariation);
        } else {
            byVariation.forEach(function(anyVariation) { names = names.concat(anyVariation); });
        }
    }
    if (toStorePropertiesForAllEntities && toStorePropertiesForAllEntities.length)
        names = names.concat(Array.prototype.slice.call(toStorePropertiesForAllEntities).map(String));
    return names;
}

function createEntityFromEntityData(entityData, toStorePropertiesForAllEntities) {
    if (!entityData || typeof entityData !== "object")
        return createEntityFromEntityTypeAndVariationType(undefined);
    var allowed = storablePropertyNames(entityData.entityType, entityData.variationType, toStorePropertiesForAllEntities);
    var properties = {};
    for (var name in entityData) {
        if (allowed.indexOf(name) >= 0)
            setEntry(properties, name, entityData[name]);
        else
            console.warn("WARNING: EntityManager: ignoring the key", name, "of the entity data, it is not stored for entities of type", entityData.entityType);
    }
    return createEntityFromEntityTypeAndVariationType(properties);
}

function createPooledEntitiesFromUrl(url, amount) {
    var entityIds = [];
    for (var i = 0; i < amount; ++i)
        entityIds.push(createEntityFromUrlWithProperties(url, {visible: false}));
    removeEntities(entityIds);
}

function createPooledEntitiesFromComponent(component, amount) {
    var entityIds = [];
    for (var i = 0; i < amount; ++i)
        entityIds.push(createEntityFromComponentWithProperties(component, {visible: false}));
    removeEntities(entityIds);
}

// --- queries ---

function getEntityById(entityId) {
    return entitiesMap.get(entityId);
}

function getLastAddedEntity() {
    return entities.length ? entities[entities.length - 1] : undefined;
}

function isOfAnyType(entity, entityTypes) {
    for (var i = 0; i < entityTypes.length; ++i) {
        if (entity.isOfType(entityTypes[i]))
            return true;
    }
    return false;
}

function getEntityArrayByType(entityType) {
    return entities.filter(function(entity) { return entity.isOfType(entityType); });
}

function getPooledEntityArrayByType(entityType) {
    var pool = pooledEntities.get(entityType);
    return pool ? pool.slice() : [];
}

// --- removal ---

function removeEntityById(entityId) {
    var entity = entitiesMap.get(entityId);
    var index = entity ? entities.indexOf(entity) : -1;
    if (index < 0) {
        console.warn("WARNING: EntityManager: entity to remove could not be found with id:", entityId);
        return;
    }
    if (entity.preventFromRemovalFromEntityManager) {
        console.log(KelvoLog.entities, "EntityManager: preventFromRemovalFromEntityManager is set to true for this entity, so it wont be removed:", entity);
        return;
    }
    entities.splice(index, 1);
    entitiesMap.delete(entityId);
    console.log(KelvoLog.entities, "EntityManager: just removed entity with id", entityId, "and type", entity.entityType, "from active entities");
    if (entityManager.poolingEnabled && entity.poolingEnabled) {
        entity.entityDestroyed();
        entity.visible = false;
        entity.movedToPool();
        entity.__pooled = true;
        if (!pooledEntities.has(entity.entityType))
            pooledEntities.set(entity.entityType, []);
        pooledEntities.get(entity.entityType).push(entity);
        console.log(KelvoLog.entities, "EntityManager: successfully pooled entity with id", entityId, "at position", entity.x, entity.y, "visible:", entity.visible);
    } else {
        entity.destroy();
        console.log(KelvoLog.entities, "EntityManager: successfully removed entity with id", entityId);
    }
}

function removeEntities(entityIds) {
    for (var i = 0; i < entityIds.length; ++i) {
        if (entityIds[i] !== undefined)
            removeEntityById(entityIds[i]);
    }
}

function removeLastAddedEntity() {
    if (!entities.length)
        return;
    var entityId = entities[entities.length - 1].entityId;
    console.log(KelvoLog.entities, "EntityManager: remove last entity with id", entityId);
    removeEntityById(entityId);
    console.log(KelvoLog.entities, "EntityManager: new number of entities after removal of", entityId, "entities :", entities.length);
}

function removeEntitiesByFilter(toRemoveEntityTypes) {
    if (!toRemoveEntityTypes)
        return;
    removeEntities(entities.filter(function(entity) { return isOfAnyType(entity, toRemoveEntityTypes); })
                   .map(function(entity) { return entity.entityId; }));
}

function removeAllEntities() {
    console.log(KelvoLog.entities, "EntityManager: removeAllEntities()");
    removeEntities(entities.map(function(entity) { return entity.entityId; }));
}

function removeAllPooledEntities() {
    console.log(KelvoLog.entities, "EntityManager: removeAllPooledEntities()");
    var pools = pooledEntities;
    pooledEntities = new Map();
    pools.forEach(function(pool) {
        for (var i = 0; i < pool.length; ++i)
            pool[i].destroy();
    });
}

// --- serialisation ---

// Without a list of types (or with an empty one) every entity is stored.
function storeEntitiesAsJsonWithProperties(toStoreEntityTypes, toStorePropertiesForAllEntities) {
    var filtered = toStoreEntityTypes && toStoreEntityTypes.length
            ? entities.filter(function(entity) { return isOfAnyType(entity, toStoreEntityTypes); })
            : entities.slice();
    var toStore = filtered.filter(function(entity) {
        return entity.visible && !entity.preventFromRemovalFromEntityManager;
    });
    console.log(KelvoLog.entities, "EntityManager: found", toStore.length, "entities to store");
    var result = {};
    for (var i = 0; i < toStore.length; ++i) {
        var entity = toStore[i];
        console.log(KelvoLog.entities, "EntityManager: storeEntitesAsJson: storing entity", entity.entityId, "of type", entity.entityType);
        setEntry(result, entity.entityId, entityRecord(entity, toStorePropertiesForAllEntities));
    }
    return result;
}

// Falsy values (0, false, "") are values like any other; only a property the entity lacks stays out.
function entityRecord(entity, toStorePropertiesForAllEntities) {
    var record = {
        entityId: entity.entityId,
        entityType: entity.entityType,
        variationType: entity.variationType,
        x: entity.x,
        y: entity.y,
        rotation: entity.rotation
    };
    var names = entity.toStoreProperties || [];
    for (var i = 0; i < names.length; ++i) {
        if (entity[names[i]] === undefined)
            console.warn("WARNING: EntityManager: the entity does not have the property defined in toStoreProperties:", names[i]);
        else
            record[names[i]] = entity[names[i]];
    }
    var forAll = toStorePropertiesForAllEntities || [];
    for (var j = 0; j < forAll.length; ++j) {
        if (entity[forAll[j]] !== undefined)
            record[forAll[j]] = entity[forAll[j]];
    }
    return record;
}
