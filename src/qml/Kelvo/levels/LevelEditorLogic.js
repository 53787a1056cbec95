// The operations of one LevelEditor. Shares the scope of LevelEditor.qml: the ids levelEditor, levelObject and the
// storages are in reach.
.import "LevelStorageLogic.js" as Records

var recordKeys = ["entityData", "editableComponentData", "customData", "levelMetaData"];

function emptyPageRecord() {
    return { page: -1, perPage: -1, totalCount: -1, pageCount: -1 };
}

function hasEntries(map) {
    return Records.isMap(map) && Object.keys(map).length > 0;
}

function ownValue(map, key) {
    return Records.isMap(map) && Object.prototype.hasOwnProperty.call(map, key) ? map[key] : undefined;
}

// --- locations ---

function isApplicationLocation(storageLocation) {
    return storageLocation === levelEditor.applicationJSONLevelsLocation
            || storageLocation === levelEditor.applicationQMLLevelsLocation;
}

// Levels that come from a server: their records decide nothing about which document runs nor what an entity gets
// beyond its stored keys.
function isServerLocation(storageLocation) {
    return storageLocation === levelEditor.downloadedLevelsLocation
            || storageLocation === levelEditor.userGeneratedLevelsLocation;
}

// Records written by another device or person: files shipped in a folder the game may fill from a download, and
// server levels.
function isOutsideLocation(storageLocation) {
    return storageLocation === levelEditor.applicationJSONLevelsLocation || isServerLocation(storageLocation);
}

function locationOf(levelMetaData) {
    var location = Records.isMap(levelMetaData) ? levelMetaData.storageLocation : undefined;
    return typeof location === "string" && location !== "" ? location : levelEditor.authorGeneratedLevelsLocation;
}

function getStore(storageLocation) {
    switch (storageLocation) {
    case levelEditor.applicationQMLLevelsLocation: return applicationQMLStorage;
    case levelEditor.applicationJSONLevelsLocation: return applicationJSONStorage;
    case levelEditor.authorGeneratedLevelsLocation: return authorStorage;
    case levelEditor.userGeneratedLevelsLocation: return communityContainer;
    case levelEditor.downloadedLevelsLocation: return downloadedStorage;
    }
    console.warn("ERROR: LevelEditorLogic: unsupported storageLocation in getStore:", storageLocation);
    return null;
}

// --- start ---

function start() {
    if (!levelEditor.entityManagerItem)
        console.warn("ERROR: LevelEditor: the entityManager property is invalid - put an EntityManager to your main.qml file with the id entityManager to solve this error");
    applicationQMLStorage.clearAllLevels();
    var qmlLevels = levelEditor.qmlLevelList;
    if (qmlLevels && qmlLevels.length) {
        for (var i = 0; i < qmlLevels.length; ++i)
            applicationQMLStorage.saveLevel(qmlLevels[i]);
    }
    applicationJSONStorage.clearAllLevels();
    loadApplicationJSONLevels();
}

function loadApplicationJSONLevels() {
    var directory = String(levelEditor.applicationJSONLevelsDirectory);
    if (directory === "")
        return;
    if (typeof fileUtils === "undefined" || !fileUtils) {
        console.warn("ERROR: LevelEditor: no fileUtils, the level files in", directory, "are not read");
        return;
    }
    var files = fileUtils.listFiles(directory, ["*.json"]);
    files.sort();
    for (var i = 0; i < files.length; ++i) {
        var record = parsedLevelFile(directory + files[i]);
        if (record)
            applicationJSONStorage.saveLevel(record);
    }
}

function parsedLevelFile(path) {
    var text = fileUtils.readFile(path);
    var parsed;
    try {
        parsed = JSON.parse(text);
    } catch (error) {
        console.warn("ERROR: LevelEditor: the level file", path, "is no JSON text, it is skipped");
        return undefined;
    }
    if (!Records.isMap(parsed)) {
        console.warn("ERROR: LevelEditor: the level file", path, "holds no level record, it is skipped");
        return undefined;
    }
    return parsed;
}

// --- level documents ---

function collapsedPath(path) {
    var parts = [];
    path.split("/").forEach(function(part, index) {
        if (part === "..") {
            if (parts.length > 1)
                parts.pop();
            else
                parts.push(part);
        } else if (part !== "." && (part !== "" || index === 0)) {
            parts.push(part);
        }
    });
    return parts.join("/");
}

// The game's own folders: the main document's and the level loader's.
function gameDirectories() {
    var directories = [];
    var owners = [levelEditor.levelLoaderItem, typeof rootGameWindow !== "undefined" ? rootGameWindow : null];
    owners.forEach(function(owner) {
        var base = owner ? String(fileUtils.getBasePath(owner)) : "";
        if (base.indexOf("file:") === 0)
            directories.push(collapsedPath(base.replace(/^file:(\/\/)?/, "")) + "/");
    });
    return directories;
}

// A document of the game itself: a resource, a relative name that stays inside the game's folders, or a file
// inside them. Anything else (a web address, a file elsewhere on the device) is code the game did not ship.
function isApplicationDocumentUrl(urlText) {
    if (/^(qrc:|:\/)/.test(urlText))
        return !/(^|\/)\.\.(\/|$)/.test(urlText);
    var hasScheme = /^[A-Za-z][A-Za-z0-9+.-]*:/.test(urlText);
    if (hasScheme && urlText.indexOf("file:") !== 0)
        return false;
    var path = urlText.replace(/^file:(\/\/)?/, "");
    if (!hasScheme && path.charAt(0) !== "/")
        return !/(^|\/)\.\.(\/|$)/.test(path);
    var cleaned = collapsedPath(path);
    return gameDirectories().some(function(directory) { return cleaned.indexOf(directory) === 0; });
}

function levelDocumentUrl(levelMetaData, storageLocation) {
    var baseUrl = levelMetaData.levelBaseUrl;
    if (Records.hasValue(baseUrl) && String(baseUrl) !== "") {
        var urlText = String(baseUrl);
        if (isServerLocation(storageLocation))
            console.warn("LevelEditor: ignored the levelBaseUrl of a level from the server:", urlText);
        else if (!isApplicationDocumentUrl(urlText))
            console.warn("ERROR: LevelEditor: the levelBaseUrl", urlText, "is no document of this game, it is not loaded");
        else
            return urlText;
    }
    var baseName = levelMetaData.levelBaseName;
    if (typeof baseName !== "string" || baseName === "")
        return undefined;
    var entry = ownValue(levelEditor.levelBaseNameToUrlMap, baseName);
    if (!entry || !Records.hasValue(entry.url)) {
        console.warn("ERROR: LevelEditor: this levelBaseName was not found in the levelBaseNameToUrlMap: ", baseName);
        return undefined;
    }
    return String(entry.url);
}

function removeLevelEntities() {
    var manager = levelEditor.entityManagerItem;
    if (!manager)
        return;
    if (levelEditor.toRemoveEntityTypes)
        manager.removeEntitiesByFilter(levelEditor.toRemoveEntityTypes);
    else
        manager.removeAllEntities();
}

// Every metadata key with a value counts as a change: the level object's own keys are only the four maps.
function differsFromLevelObject(levelMetaData) {
    for (var key in levelMetaData) {
        if (levelMetaData[key] !== undefined && levelMetaData[key] !== levelObject[key])
            return true;
    }
    return false;
}

function loadLevelDocument(levelMetaData, storageLocation) {
    var url = levelDocumentUrl(levelMetaData, storageLocation);
    var changed = differsFromLevelObject(levelMetaData);
    if (url === undefined) {
        console.log("LevelEditor: no levelBaseName or levelBaseUrl set, no loading from LevelLoader is done");
        if (changed)
            removeLevelEntities();
        return;
    }
    var loader = levelEditor.levelLoaderItem;
    if (!loader) {
        console.warn("ERROR: LevelEditor: a levelUrl would be set, but no levelLoaderItem is defined! toLoadLevelUrl:", url);
        return;
    }
    var resolved = fileUtils.getPathUrl(url, loader);
    if (String(resolved) !== String(loader.levelSource) || changed) {
        console.log("LevelEditor: removeAllEntities() is called now before the new level is loaded, because either the LevelLoader url will change, or a new dynamic level is loaded");
        removeLevelEntities();
    }
    loader.levelSource = resolved;
}

// The loaded level document, if it derives from LevelBase.
function loadedLevelBase() {
    var loader = levelEditor.levelLoaderItem;
    var level = loader ? loader.loadedLevel : null;
    return level && level.levelData !== undefined ? level : null;
}

function logNoLevelBase() {
    console.log("LevelEditorLogic: no LevelBase loaded in saveCurrentLevel() - either no LevelLoader defined or the loaded level was not derived from LevelBase as it has no levelData property. This is valid if you do not use level loading of qml files with the LevelLoader component.");
}

// --- the current level ---

function resetRecord() {
    return { levelMetaData: { levelId: undefined, levelName: undefined }, entityData: {}, editableComponentData: {},
             customData: {} };
}

function currentRecord() {
    var record = {};
    recordKeys.forEach(function(key) {
        record[key] = Records.isMap(levelObject[key]) ? Records.copyOf(levelObject[key]) : {};
    });
    return record;
}

function updateCurrentLevel(levelData) {
    var record = levelData ? Records.normalisedRecord(levelData) : resetRecord();
    var metaData = record.levelMetaData;
    levelEditor.currentLevelData = record;
    levelEditor.currentLevelId = metaData.levelId;
    levelEditor.currentLevelName = metaData.levelName;
    levelEditor.currentLevelStorageLocation = levelData && typeof metaData.storageLocation === "string"
            ? metaData.storageLocation : "";
    recordKeys.forEach(function(key) { levelObject[key] = Records.copyOf(record[key]); });
    var levelBase = loadedLevelBase();
    if (!levelBase) {
        logNoLevelBase();
        return;
    }
    recordKeys.forEach(function(key) { levelBase.levelData[key] = Records.copyOf(record[key]); });
    levelBase.levelLoaded();
}

// --- create, save, duplicate, remove ---

function createNewLevel(newLevelProperties) {
    var properties = Records.isMap(newLevelProperties) ? newLevelProperties : {};
    var metaData = Records.isMap(properties.levelMetaData) ? Records.copyOf(properties.levelMetaData) : {};
    metaData.levelId = undefined;
    metaData.storageLocation = levelEditor.authorGeneratedLevelsLocation;
    var customData = Records.isMap(properties.customData) ? Records.copyOf(properties.customData) : {};
    loadLevelDocument(metaData, metaData.storageLocation);
    updateCurrentLevel({ levelMetaData: metaData, customData: customData, entityData: {}, editableComponentData: {} });
    levelEditor.newLevelFinished(true);
}

function duplicateCurrentLevel(newLevelProperties) {
    var properties = Records.isMap(newLevelProperties) ? newLevelProperties : {};
    var metaData = Records.isMap(properties.levelMetaData) ? Records.copyOf(properties.levelMetaData) : {};
    metaData.levelId = undefined;
    saveLevelRecord({ levelMetaData: metaData, customData: properties.customData }, true);
    levelEditor.newLevelFinished(false);
}

function saveCurrentLevel(saveProperties) {
    saveLevelRecord(saveProperties, false);
}

// Values the level document gathered for saving go in where the caller did not set them.
function takeLevelBaseValues(saveProperties) {
    var levelBase = loadedLevelBase();
    if (!levelBase) {
        logNoLevelBase();
        return;
    }
    levelBase.levelAboutToBeSaved();
    var data = levelBase.levelData;
    copyMissingKeys(data.customData, saveProperties.customData, [], "within customData:");
    copyMissingKeys(data.levelMetaData, saveProperties.levelMetaData, ["levelId"], "within levelMetaData:");
}

function copyMissingKeys(source, target, skippedKeys, place) {
    if (!Records.isMap(source))
        return;
    for (var key in source) {
        if (skippedKeys.indexOf(key) !== -1)
            continue;
        if (target[key]) {
            console.warn("WARNING: LevelEditorLogic: found a property that was already set in saveProperties to overwrite with saveCurrentLevel()", place, key);
            continue;
        }
        target[key] = Records.copyOf(source[key]);
    }
}

function saveLevelRecord(saveProperties, isDuplicate) {
    var manager = levelEditor.entityManagerItem;
    if (!manager) {
        console.warn("ERROR: LevelEditor: no entityManager, the level is not saved");
        return;
    }
    var properties = {
        levelMetaData: saveProperties && Records.isMap(saveProperties.levelMetaData) ? Records.copyOf(saveProperties.levelMetaData) : {},
        customData: saveProperties && Records.isMap(saveProperties.customData) ? Records.copyOf(saveProperties.customData) : {}
    };
    takeLevelBaseValues(properties);

    var itemEditor = levelEditor.itemEditorItem;
    var record = {
        entityData: manager.storeEntitiesAsJson(levelEditor.toStoreEntityTypes),
        editableComponentData: itemEditor ? Records.copyOf(itemEditor.saveAllComponentsToJSON()) || {} : {},
        levelMetaData: savedMetaData(properties.levelMetaData, isDuplicate),
        // Re-saving keeps the values the level had; the given ones go on top.
        customData: Records.isMap(levelObject.customData) ? Records.copyOf(levelObject.customData) : {}
    };
    for (var key in properties.customData)
        record.customData[key] = properties.customData[key];
    if (!Records.hasValue(record.levelMetaData.levelName)) {
        console.log("LevelEditor: there was no levelName set when saving the level - thus the levelName was set to 'DefaultLevelName'");
        record.levelMetaData.levelName = "DefaultLevelName";
    }
    var saved = authorStorage.saveLevel(record);
    updateCurrentLevel(saved);
    levelEditor.saveLevelFinished();
}

// The current metadata with the given keys written over it. A level from elsewhere (the application, a download,
// the community) and a duplicate become a new author level: their ids belong to another storage, and an author
// level with the same id is an unrelated level. Nor is the copy published.
function savedMetaData(givenMetaData, isDuplicate) {
    var metaData = Records.isMap(levelObject.levelMetaData) ? Records.copyOf(levelObject.levelMetaData) : {};
    var location = levelEditor.currentLevelStorageLocation;
    if (isDuplicate || (location !== "" && location !== levelEditor.authorGeneratedLevelsLocation)) {
        delete metaData.levelId;
        delete metaData.publishedLevelId;
    }
    for (var key in givenMetaData) {
        if (givenMetaData[key] === metaData[key])
            continue;
        console.log("LevelEditor: overwriting levelMetaData property", key, "with value", givenMetaData[key], "from before", metaData[key]);
        metaData[key] = givenMetaData[key];
    }
    return metaData;
}

function levelErrorRecord(code, requestType, message) {
    return { code: code, requestType: requestType, message: message, requestParameters: "" };
}

function removeCurrentLevel() {
    var levelId = levelEditor.currentLevelId;
    if (!Records.hasValue(levelId)) {
        levelEditor.levelError(levelErrorRecord(3, "removeCurrentLevel", "RemoveCurrentLevel failed, because there is none active currently"));
        return;
    }
    var location = locationOf(levelObject.levelMetaData);
    if (isApplicationLocation(location)) {
        levelEditor.levelError(levelErrorRecord(4, "removeCurrentLevel", "RemoveCurrentLevel failed, because the level is an application level and not a user-generated one"));
        return;
    }
    var store = getStore(location);
    if (!store)
        return;
    var removedName = levelEditor.currentLevelNameString;
    // A community level is removed by deleting it on the server, which is refused for a level of someone else.
    if (store.removeLevel(levelId) === false) {
        levelEditor.levelError(levelErrorRecord(5, "removeCurrentLevel", "RemoveCurrentLevel failed, because the level is a community level of another player"));
        return;
    }
    updateCurrentLevel(undefined);
    levelEditor.removeLevelFinished(removedName);
}

function clearAllLevels() {
    authorStorage.clearAllLevels();
    updateCurrentLevel(undefined);
}

// --- loading ---

function loadSingleLevel(levelMetaData) {
    var metaData = Records.isMap(levelMetaData) ? levelMetaData : {};
    var location = locationOf(metaData);
    console.log("LevelEditor: loadSingleLevel for levelObject:", JSON.stringify(metaData));
    loadLevelDocument(metaData, location);
    var store = getStore(location);
    var record = store ? store.getLevel(metaData.levelId) : undefined;
    if (!Records.isMap(record)) {
        console.warn("ERROR: LevelEditor: levelData was undefined, so a problem occured at loading the level for levelObject:", JSON.stringify(metaData));
        return;
    }
    record = Records.normalisedRecord(record);
    if (location !== levelEditor.applicationQMLLevelsLocation) {
        createLevelEntities(record.entityData, isOutsideLocation(location));
        loadEditableComponentData(record.editableComponentData, isServerLocation(location));
    }
    updateCurrentLevel(record);
    levelEditor.loadLevelFinished();
}

// Entities of outside records get only what storeEntitiesAsJson() writes for their type: identity, pose and the
// type's stored properties. An entity that cannot be created is skipped; the rest of the level still loads.
function createLevelEntities(entityData, fromOutside) {
    var manager = levelEditor.entityManagerItem;
    if (!manager) {
        console.warn("ERROR: LevelEditor: no entityManager, the entities of the level are not created");
        return;
    }
    for (var entityId in entityData) {
        var entity = entityData[entityId];
        if (!Records.isMap(entity)) {
            console.warn("ERROR: LevelEditor: the entity record", entityId, "is no map, it is skipped");
            continue;
        }
        var created = fromOutside ? manager.createEntityFromEntityData(Records.copyOf(entity))
                                  : manager.createEntityFromEntityTypeAndVariationType(Records.copyOf(entity));
        if (created === undefined)
            console.warn("ERROR: LevelEditor: loading the entity of type " + entity.entityType + "failed - did you add it to EntityManager.dynamicCreationEntityList?");
    }
}

// Values from a server reach only the properties the item editor edits: the groups and names it saves itself.
function editableValuesKnownToTheEditor(editableComponentData, itemEditor) {
    var known = itemEditor.saveAllComponentsToJSON();
    var filtered = {};
    for (var group in editableComponentData) {
        var knownGroup = ownValue(known, group);
        var values = editableComponentData[group];
        if (!Records.isMap(knownGroup) || !Records.isMap(values)) {
            console.warn("WARNING: LevelEditor: ignored the editable values of the unknown group", group);
            continue;
        }
        filtered[group] = {};
        for (var name in values) {
            if (Object.prototype.hasOwnProperty.call(knownGroup, name))
                filtered[group][name] = values[name];
            else
                console.warn("WARNING: LevelEditor: ignored the editable value", name, "of the group", group);
        }
    }
    return filtered;
}

function loadEditableComponentData(editableComponentData, fromServer) {
    if (!hasEntries(editableComponentData))
        return;
    var itemEditor = levelEditor.itemEditorItem;
    if (!itemEditor) {
        console.warn("ERROR: LevelEditor: read editableComponentData, but no itemEditor exists! programmer error - set the itemEditor property");
        return;
    }
    var data = fromServer ? editableValuesKnownToTheEditor(editableComponentData, itemEditor)
                          : Records.copyOf(editableComponentData);
    itemEditor.loadAllComponentsFromJSON(data);
}

function loadAllLevelsFromStorageLocation(storageLocation) {
    var store = getStore(storageLocation);
    if (!store)
        return;
    store.loadAllLevels();
    levelEditor.loadAllLevelsFromStorageLocationFinished(storageLocation, store.allLevels);
}

// --- export ---

function exportLevelAsFile(filename) {
    var requested = Records.hasValue(filename) && String(filename) !== "" ? filename : levelEditor.currentLevelNameString;
    var name = Records.safeFileName(requested);
    if (name !== String(requested))
        console.warn("LevelEditor: the level file name", JSON.stringify(String(requested)), "was reduced to", name);
    var written = typeof fileUtils !== "undefined" && fileUtils
            && fileUtils.writeFile(name + ".json", JSON.stringify(currentRecord()));
    if (!written) {
        levelEditor.levelError(levelErrorRecord(2, "exportLevelAsFile", "Error at saving level as file with filename" + name));
        return false;
    }
    levelEditor.exportLevelAsFileFinished();
    return true;
}

// --- the game network ---

function withNetwork(functionName, action) {
    var network = levelEditor.gameNetworkItem;
    if (!network) {
        console.warn("ERROR: LevelEditor:", functionName, "needs a KelvoGameNetwork with the id gameNetwork or set as gameNetworkItem");
        return;
    }
    action(network);
}

function loadCommunityLevels(params) {
    var parameters = Records.isMap(params) ? params : {};
    levelEditor.communityLevelFilters = parameters;
    levelEditor.__lastCommunityLevelRequest = { type: "community", params: parameters };
    withNetwork("loadCommunityLevels", function(network) { network.getLevels(parameters); });
}

function loadUserOrFriendsLevels(params) {
    var parameters = Records.isMap(params) ? params : {};
    levelEditor.userOrFriendLevelsFilters = parameters;
    levelEditor.__lastCommunityLevelRequest = { type: "userOrFriends", params: parameters };
    withNetwork("loadUserOrFriendsLevels", function(network) { network.getUserLevels(parameters); });
}

function loadLastCommunityLevelRequest() {
    var last = levelEditor.__lastCommunityLevelRequest || {};
    if (last.type === "userOrFriends")
        loadUserOrFriendsLevels(last.params);
    else
        loadCommunityLevels(last.params);
}

function loadBestLevelStats(params) {
    withNetwork("loadBestLevelStats", function(network) { network.getUserBestLevels(params); });
}

function pagingRecord(serverLevels) {
    if (!Records.isMap(serverLevels) || !Records.hasValue(serverLevels.page))
        return emptyPageRecord();
    var perPage = Number(serverLevels.per_page);
    var totalCount = Number(serverLevels.total_count);
    return { page: serverLevels.page, perPage: perPage, totalCount: totalCount,
             pageCount: perPage > 0 ? Math.ceil(totalCount / perPage) : 0 };
}

function updateUserGeneratedLevelsPageMetaData(serverLevels) {
    levelEditor.userGeneratedLevelsPageMetaData = pagingRecord(serverLevels);
    return levelEditor.userGeneratedLevelsPageMetaData;
}

function parsedServerList(serverLevels) {
    communityContainer.parseLevels(Records.isMap(serverLevels) ? serverLevels.levels : undefined);
    return updateUserGeneratedLevelsPageMetaData(serverLevels);
}

function communityLevelsLoaded() {
    levelEditor.communityLevelsPageMetaData = parsedServerList(levelEditor.gameNetworkItem.allLevels);
    levelEditor.communityLevels = communityContainer.allLevels;
}

function userLevelsLoaded() {
    levelEditor.userOrFriendsLevelsPageMetaData = parsedServerList(levelEditor.gameNetworkItem.userLevels);
    levelEditor.userOrFriendsLevels = communityContainer.allLevels;
}

function downloadLevel(levelMetaData) {
    var levelId = Records.isMap(levelMetaData) ? levelMetaData.levelId : undefined;
    var record = communityContainer.getLevel(levelId);
    if (!record) {
        console.warn("ERROR: downloadLevel: the levelId is not known in the userGeneratedLevelStorage - when does this happen?");
        downloadLevelFromId(levelId);
        return;
    }
    if (!downloadedStorage.saveLevel(record))
        return;
    withNetwork("downloadLevel", function(network) { network.downloadLevel(levelId); });
    levelEditor.levelDownloadedSuccessfully(levelMetaData);
}

function downloadLevelFromId(levelId) {
    if (!levelId) {
        console.warn("ERROR: LevelEditor: downloadLevelFromId needs a level id");
        return;
    }
    withNetwork("downloadLevelFromId", function(network) {
        levelEditor.__pendingDownloads = levelEditor.__pendingDownloads.concat([levelId]);
        network.getLevel(levelId);
        network.downloadLevel(levelId);
    });
}

function takePending(propertyName, matches) {
    var pending = levelEditor[propertyName];
    for (var i = 0; i < pending.length; ++i) {
        if (matches(pending[i])) {
            var found = pending[i];
            levelEditor[propertyName] = pending.slice(0, i).concat(pending.slice(i + 1));
            return found;
        }
    }
    return undefined;
}

// The level asked for by downloadLevelFromId(): the network's record, in the server's form, is converted like a
// community level and stored as downloaded.
function networkLevelLoaded(levelId) {
    if (takePending("__pendingDownloads", function(id) { return id == levelId; }) === undefined)
        return;
    var serverRecord = levelEditor.gameNetworkItem.currentLevelDataVerbose;
    if (!Records.isMap(serverRecord) || serverRecord.id != levelId) {
        levelEditor.levelDownloadedError({ levelId: levelId }, { message: "the service sent no level record" });
        return;
    }
    var saved = downloadedStorage.saveLevel(communityContainer.getLocalLevelDataFromServerData(serverRecord));
    if (saved)
        levelEditor.levelDownloadedSuccessfully(saved.levelMetaData);
}

// The network answers these codes by logging in again and repeating the request once.
var repeatedErrorCodes = [100, 12, 14, 15];

// A refused request (an unknown level id) reaches the network's error signal only when the connection failed; the
// request layer reports every answer, so a download that cannot succeed is reported from there.
function networkResponse(request, response) {
    if (!Records.isMap(request) || request.action !== "get_level" || !Records.isMap(response) || response.status === "success")
        return;
    var code = Records.isMap(response.data) ? response.data.code : undefined;
    if (response.untrusted !== true && request.__forcedLoginDone !== true && repeatedErrorCodes.indexOf(code) !== -1)
        return;
    var levelId = takePending("__pendingDownloads", function(id) { return id == request.level_id; });
    if (levelId !== undefined)
        levelEditor.levelDownloadedError({ levelId: levelId }, { code: 2, message: Records.isMap(response.data) ? response.data.message : "",
                                                                 serverResponse: response });
}

function networkError(errorData) {
    var request = Records.isMap(errorData) ? errorData.serverRequest : undefined;
    if (!Records.isMap(request) || request.action !== "get_level")
        return;
    var levelId = takePending("__pendingDownloads", function(id) { return id == request.level_id; });
    if (levelId !== undefined)
        levelEditor.levelDownloadedError({ levelId: levelId }, errorData);
}

// The answer to a publish is recognised by what the service sends back as it was sent (the data text and the
// name) and, for an update, by the server id: a publish the service refused (or that waits for the connection)
// never takes the answer of a later one.
function publishLevel() {
    var record = currentRecord();
    var metaData = record.levelMetaData;
    var parameters = communityContainer.getServerDataFromLocalLevelData(record);
    withNetwork("publishLevel", function(network) {
        levelEditor.__pendingPublishes = levelEditor.__pendingPublishes.concat([
            { storageLocation: locationOf(metaData), levelId: metaData.levelId, data: parameters.data,
              name: parameters.name, serverLevelId: parameters.levelId }]);
        network.saveLevel(parameters);
    });
}

function answersPublish(answer, pending) {
    return pending.data === answer.data && (pending.name === undefined || pending.name === answer.name)
            && (pending.serverLevelId === undefined || pending.serverLevelId == answer.id);
}

// An author level remembers the server id of its published copy, so that the next publish updates that copy.
function networkLevelSaved(levelId) {
    var answer = levelEditor.gameNetworkItem.currentLevelDataVerbose;
    if (!Records.isMap(answer))
        return;
    var published = takePending("__pendingPublishes", function(pending) { return answersPublish(answer, pending); });
    if (published === undefined)
        return;
    var publishedLevelId = levelEditor.gameNetworkItem.currentLevelId;
    if (!publishedLevelId) {
        console.warn("ERROR: LevelEditor: no valid publishedLevelId");
        return;
    }
    if (published.storageLocation === levelEditor.authorGeneratedLevelsLocation)
        setPublishedLevelId(published.levelId, publishedLevelId);
    levelEditor.levelPublished(publishedLevelId);
}

// Writes (or, with undefined, removes) the published id of a stored author level.
function setPublishedLevelId(levelId, publishedLevelId) {
    var stored = Records.hasValue(levelId) ? authorStorage.getValue(levelId) : undefined;
    if (!Records.isMap(stored))
        return;
    var record = Records.normalisedRecord(stored);
    if (publishedLevelId === undefined)
        delete record.levelMetaData.publishedLevelId;
    else
        record.levelMetaData.publishedLevelId = publishedLevelId;
    console.log("new level to save:", JSON.stringify(record.levelMetaData));
    var saved = authorStorage.saveLevel(record);
    if (levelEditor.currentLevelStorageLocation === levelEditor.authorGeneratedLevelsLocation
            && levelEditor.currentLevelId === levelId)
        updateCurrentLevel(saved);
}

function playerId() {
    var network = levelEditor.gameNetworkItem;
    return network && network.user ? network.user.userId : undefined;
}

// The server id to delete for a level, or undefined: the published copy of an author level, or a server level of
// this player. A level of someone else is never asked to be deleted.
function serverIdToUnpublish(levelMetaData) {
    var owner = Records.isMap(levelMetaData.user) ? levelMetaData.user.id : undefined;
    if (Records.hasValue(owner) && owner != playerId()) {
        console.warn("WARNING: LevelEditor: unpublishLevel() of a level of another player is refused, levelId:", levelMetaData.levelId);
        return undefined;
    }
    if (levelMetaData.publishedLevelId)
        return levelMetaData.publishedLevelId;
    if (isServerLocation(levelMetaData.storageLocation) && Records.hasValue(owner) && levelMetaData.levelId)
        return levelMetaData.levelId;
    return undefined;
}

function unpublishLevel(levelMetaData) {
    var metaData = Records.isMap(levelMetaData) ? levelMetaData : Records.copyOf(levelObject.levelMetaData) || {};
    console.log("LevelEditor: unpublishLevel() for", JSON.stringify(metaData));
    var serverId = serverIdToUnpublish(metaData);
    if (!serverId) {
        console.warn("WARNING: LevelEditor: no published level id in the levelMetaData of unpublishLevel(), nothing is sent");
        return false;
    }
    if (!levelEditor.gameNetworkItem) {
        withNetwork("unpublishLevel", function() {});
        return false;
    }
    levelEditor.gameNetworkItem.deleteLevel(serverId);
    if (locationOf(metaData) !== levelEditor.authorGeneratedLevelsLocation || !Records.hasValue(metaData.levelId))
        return true;
    var stored = authorStorage.getValue(metaData.levelId);
    // Only the author level that this copy belongs to forgets it.
    if (Records.isMap(stored) && Records.isMap(stored.levelMetaData) && stored.levelMetaData.publishedLevelId == serverId)
        setPublishedLevelId(metaData.levelId, undefined);
    return true;
}

function networkLevelDeleted(levelId) {
    console.log("LevelEditor: level unpublished from the communityLevels with levelId", levelId);
    levelEditor.levelUnpublished(levelId);
}
