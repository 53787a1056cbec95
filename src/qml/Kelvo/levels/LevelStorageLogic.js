.pragma library

// Level records are maps coming from storage, files and the server: every function here copies what it keeps,
// so that editing a result never changes a record held elsewhere.

var keyForAllLevels = "levels";

// Keys a level's storage owns: nothing read from a server or a file may set them. publishedLevelId names the
// player's own copy on the server, which a level of someone else must never claim.
var reservedMetaDataKeys = ["levelId", "levelName", "storageLocation", "publishedLevelId"];

// Keys kept out of customLevelMetaData when a level goes to the server.
var serverOwnedMetaDataKeys = ["levelName", "levelId", "description", "storageLocation", "publishedLevelId", "fields"];

var dayNames = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
var monthNames = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

function twoDigits(value) {
    return (value < 10 ? "0" : "") + value;
}

// "Sun, 06 May 2012 11:10:59 GMT"; the engine's own toUTCString() writes another form.
function utcTimeText(date) {
    var when = date === undefined ? new Date() : date;
    return dayNames[when.getUTCDay()] + ", " + twoDigits(when.getUTCDate()) + " " + monthNames[when.getUTCMonth()]
            + " " + when.getUTCFullYear() + " " + twoDigits(when.getUTCHours()) + ":"
            + twoDigits(when.getUTCMinutes()) + ":" + twoDigits(when.getUTCSeconds()) + " GMT";
}

function copyOf(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

function isMap(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

function hasValue(value) {
    return value !== undefined && value !== null;
}

// Index of the metadata entry with this id in a levels array, or -1.
function indexOfLevel(levels, levelId) {
    if (!Array.isArray(levels) || !hasValue(levelId))
        return -1;
    for (var i = 0; i < levels.length; ++i) {
        if (levels[i] && hasValue(levels[i].levelId) && levels[i].levelId === levelId)
            return i;
    }
    return -1;
}

function newLevelId(levels, random) {
    var draw = random === undefined ? Math.random : random;
    var id;
    do {
        id = Math.round(draw() * 10000) + 1;
    } while (indexOfLevel(levels, id) !== -1);
    return id;
}

// A level record with its four maps present and copied.
function normalisedRecord(levelData) {
    var source = isMap(levelData) ? levelData : {};
    var record = {};
    ["entityData", "editableComponentData", "customData", "levelMetaData"].forEach(function(key) {
        record[key] = isMap(source[key]) ? copyOf(source[key]) : {};
    });
    return record;
}

// One file name without folders, for writing a level into the documents location: path separators, "..",
// control and reserved characters are replaced, and an empty result falls back to the default.
function safeFileName(name, fallback) {
    var text = hasValue(name) ? String(name) : "";
    text = text.replace(/[\/\\:*?"<>|\x00-\x1f\x7f]/g, "_").replace(/\.\.+/g, "_").replace(/^[.\s]+|[.\s]+$/g, "");
    if (text.length > 100)
        text = text.substring(0, 100);
    return text.length > 0 ? text : (fallback || "DefaultLevelName");
}

// The local record of a server level. The server's text decides the entities and values, never the storage keys
// nor the document that runs: levelBaseUrl is dropped, only levelBaseName chooses a document through the game's map.
function localLevelFromServerData(serverLevelData, storageLocation) {
    var levelMetaData = copyOf(serverLevelData) || {};
    var parsed = {};
    if (hasValue(serverLevelData.data) && serverLevelData.data !== "") {
        try {
            parsed = JSON.parse(serverLevelData.data);
        } catch (error) {
            console.warn("ERROR: LevelStorage: level data from the server is no JSON text, level id", serverLevelData.id);
        }
        if (!isMap(parsed))
            parsed = {};
    }
    var custom = isMap(parsed.customLevelMetaData) ? parsed.customLevelMetaData : {};
    for (var key in custom) {
        if (reservedMetaDataKeys.indexOf(key) !== -1) {
            console.warn("ERROR: LevelStorage: ignored the reserved key", key, "in customLevelMetaData of level", serverLevelData.id);
            continue;
        }
        if (levelMetaData[key])
            console.warn("ERROR: LevelEditor: overwriting property key of customLevelMetaData - this must never happen", key);
        levelMetaData[key] = copyOf(custom[key]);
    }
    levelMetaData.levelId = serverLevelData.id;
    levelMetaData.levelName = serverLevelData.name;
    levelMetaData.storageLocation = storageLocation;
    levelMetaData.data = null;
    if (levelMetaData.levelBaseUrl !== undefined) {
        console.warn("LevelStorage: ignored levelBaseUrl of a community level, level id", serverLevelData.id);
        delete levelMetaData.levelBaseUrl;
    }
    var record = { levelMetaData: levelMetaData };
    ["entityData", "editableComponentData", "customData"].forEach(function(key) {
        if (isMap(parsed[key]))
            record[key] = copyOf(parsed[key]);
    });
    return record;
}

// The parameters of the network's save-level request for a local record.
function serverDataFromLocalLevel(localLevelData, containerLocation) {
    var metaData = isMap(localLevelData.levelMetaData) ? localLevelData.levelMetaData : {};
    var parameters = {};
    if (metaData.storageLocation === containerLocation && hasValue(metaData.levelId))
        parameters.levelId = metaData.levelId;
    else if (metaData.storageLocation === "authorGenerated" && hasValue(metaData.publishedLevelId))
        parameters.levelId = metaData.publishedLevelId;
    if (hasValue(metaData.levelName))
        parameters.name = metaData.levelName;
    if (hasValue(metaData.description))
        parameters.description = metaData.description;
    if (hasValue(localLevelData.fields))
        parameters.fields = copyOf(localLevelData.fields);
    var customLevelMetaData = {};
    for (var key in metaData) {
        if (serverOwnedMetaDataKeys.indexOf(key) === -1)
            customLevelMetaData[key] = copyOf(metaData[key]);
    }
    var data = { customLevelMetaData: customLevelMetaData };
    ["entityData", "editableComponentData", "customData"].forEach(function(key) {
        if (hasValue(localLevelData[key]))
            data[key] = copyOf(localLevelData[key]);
    });
    parameters.data = JSON.stringify(data);
    return parameters;
}
