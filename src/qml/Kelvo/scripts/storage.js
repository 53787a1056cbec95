// Key-value logic of one Storage instance. Every Storage imports its own copy of this script, so the state
// below belongs to that instance; the cache belongs to the database and is shared.
.import QtQuick.LocalStorage 2.15 as Sql
.import "StorageCaches.js" as StorageCaches

var owner = null;
var writer = null;
var initialised = false;
var databaseId = "";
var database = null;

// Every entry point is given the Storage item (its properties, its storageError signal and its __writer), so that
// it can be used before the item has completed.
function use(storageItem) {
    owner = storageItem;
    writer = storageItem.__writer;
}

function log() {
    if (owner.logOutputStorageEnabled)
        console.log(owner.__logCategory, Array.prototype.join.call(arguments, " "));
}

function copyOf(value) {
    return JSON.parse(JSON.stringify(value));
}

function identifier() {
    var value = system.getConfigValue("identifier");
    return value === undefined || value === null ? "" : String(value);
}

// Key text -> the value as last written or read, for every instance on this database.
var cachedDatabaseId = null;
var sharedCache = null;

function cache() {
    var id = identifier() + "-" + owner.databaseName;
    if (id !== cachedDatabaseId) {
        releaseCache();
        sharedCache = StorageCaches.acquire(id);
        cachedDatabaseId = id;
    }
    return sharedCache;
}

function releaseCache() {
    if (cachedDatabaseId !== null)
        StorageCaches.release(cachedDatabaseId);
    cachedDatabaseId = null;
    sharedCache = null;
}

// Opens the database once per instance and keeps it open, so that writes still work while the item is being
// destroyed; makes sure the table exists.
function initialise() {
    if (initialised)
        return true;
    try {
        if (!database) {
            databaseId = identifier() + "-" + owner.databaseName;
            database = Sql.LocalStorage.openDatabaseSync(databaseId, "1.0", "StorageDatabase", 100000);
            writer.databaseName = databaseId;
        }
        database.transaction(function(tx) {
            tx.executeSql("CREATE TABLE IF NOT EXISTS settings(setting TEXT UNIQUE, value TEXT)");
        });
        initialised = true;
    } catch (error) {
        console.warn("ERROR: Storage: cannot open the database", databaseId + ":", error.message);
    }
    return initialised;
}

function readFromDatabase(key) {
    // A write or delete still in the queue must not be overtaken by this read.
    writer.waitForPendingWrites();
    if (!initialise())
        return undefined;
    var value;
    try {
        database.readTransaction(function(tx) {
            // LocalStorage binds the empty string as NULL.
            var result = tx.executeSql("SELECT value FROM settings WHERE setting = coalesce(?, '')", [key]);
            if (result.rows.length > 0 && result.rows.item(0).value)
                value = JSON.parse(result.rows.item(0).value);
        });
    } catch (error) {
        console.warn("ERROR: Storage: reading the value for key", key, "failed:", error.message);
        value = undefined;
    }
    return value;
}

function getValue(storageItem, key, callback) {
    use(storageItem);
    var text = String(key);
    var value;
    if (owner.cacheEnabled && cache().has(text)) {
        log("Storage: getData found a cached value for key", text);
        value = copyOf(cache().get(text));
    } else {
        log("Storage: getData reads the database for key", text);
        value = readFromDatabase(text);
        if (value !== undefined && owner.cacheEnabled) {
            cache().set(text, value);
            value = copyOf(value);
        }
    }
    if (value === undefined)
        owner.storageError({ code: 10, message: "getValue for key '" + text + "' failed", requestType: "getValue" });
    if (callback) {
        callback(value);
        return undefined;
    }
    return value;
}

function setValue(storageItem, key, value) {
    use(storageItem);
    var text = String(key);
    var json = JSON.stringify(value);
    if (json === undefined) {
        console.warn("ERROR: Storage: a value that has no JSON form cannot be stored for key", text);
        reportWriteFailure("setValue", text);
        return undefined;
    }
    if (owner.cacheEnabled && cache().has(text) && JSON.stringify(cache().get(text)) === json) {
        log("Storage: setValue found the same value in the cache for key", text);
        return 1;
    }
    if (!initialise()) {
        forgetFailedWrite("setValue", text);
        return undefined;
    }
    if (owner.cacheEnabled) {
        cache().set(text, JSON.parse(json));
        log("Storage: setValue queued the write for key", text);
        writer.setValue(text, json);
        return 1;
    }
    log("Storage: setValue writes and waits for key", text);
    cache().delete(text);
    if (!writer.setValueAndWait(text, json)) {
        forgetFailedWrite("setValue", text);
        return undefined;
    }
    return 1;
}

function clearValue(storageItem, key) {
    use(storageItem);
    var text = String(key);
    cache().delete(text);
    if (!initialise()) {
        forgetFailedWrite("clearValue", text);
        return;
    }
    log("Storage: clearValue for key", text);
    writer.clearValue(text);
}

function clearAll(storageItem) {
    use(storageItem);
    cache().clear();
    if (!initialise()) {
        forgetFailedWrite("clearAll", "");
        return;
    }
    log("Storage: clearAll");
    writer.clearAll();
}

// The cache only answers for what this instance wrote or read with the cache on.
function forgetCache(storageItem) {
    use(storageItem);
    cache().clear();
}

// A write that did not reach the database: the cache no longer claims the value, so reads ask the database.
function writeFailed(storageItem, requestType, key) {
    use(storageItem);
    forgetFailedWrite(requestType, key);
}

function forgetFailedWrite(requestType, key) {
    if (requestType === "setValue")
        console.warn("ERROR: Storage: call of Storage.setData() was not successful for key", key);
    if (requestType === "clearAll")
        cache().clear();
    else
        cache().delete(key);
    reportWriteFailure(requestType, key);
}

// The message names the key only: values may be secrets.
function reportWriteFailure(requestType, key) {
    var subject = requestType === "clearAll" ? "clearAll" : requestType + " for key '" + key + "'";
    owner.storageError({ code: 11, message: subject + " failed", requestType: requestType });
}
