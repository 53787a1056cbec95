// The logic of one WebStorage: values kept locally at once and synchronised with the game network service,
// one request at a time through its own persistent queue. Shares the scope of WebStorage.qml (webStorage,
// localStore).
.import "DeepMerge.js" as DeepMerge

var deletedMarker = "_deleted_";
var sendRequestQueue = [];
var currentlySendingRequest = undefined;
var initialized = false;
var userAlreadyAuthenticated = false;
// Writes the service refused or never answered: sent again at the next synchronisation.
var deferredWrites = [];

function copyOf(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

function network() {
    if (webStorage.gameNetworkItem)
        return webStorage.gameNetworkItem;
    return typeof gameNetwork !== "undefined" ? gameNetwork : undefined;
}

// ---- keys ----
// Locally a key is stored as databaseName + "_" + key, always prefixed. On the service, where the keys of all
// databases of a player meet, underscores of the database name are doubled, so that database "a" with key "b_c"
// and database "a_b" with key "c" stay apart; names without underscores keep their old keys.

function prefix() {
    return webStorage.databaseName + "_";
}

function localKey(key) {
    return prefix() + String(key);
}

function unprefixed(local) {
    return local.indexOf(prefix()) === 0 ? local.substring(prefix().length) : local;
}

function wirePrefix() {
    return webStorage.databaseName.replace(/_/g, "__") + "_";
}

function toWire(local) {
    return wirePrefix() + unprefixed(local);
}

function fromWire(wire) {
    return wire.indexOf(wirePrefix()) === 0 ? prefix() + wire.substring(wirePrefix().length) : wire;
}

function allKeysIdentifier() {
    return prefix() + "___allKeys";
}

// ---- values on the wire: texts as themselves, others as JSON; a real text that reads like the deleted marker
// is sent as JSON, so only a cleared key ever shows the bare marker ----

function toWireValue(value, deleted) {
    if (deleted)
        return deletedMarker;
    if (typeof value === "string" && value !== deletedMarker)
        return value;
    return JSON.stringify(value);
}

function fromWireValue(text) {
    if (text === deletedMarker)
        return undefined;
    try {
        return JSON.parse(text);
    } catch (e) {
        return text;
    }
}

function isDeletedOnWire(text) {
    return text === deletedMarker;
}

// ---- local entries ----

function entry(local) {
    var stored = localStore.getValue(local);
    return stored === undefined || stored === null ? undefined : stored;
}

function localValue(local) {
    var stored = entry(local);
    if (!stored || !stored.metaData || stored.metaData.deletedLocally === true)
        return undefined;
    return stored.data;
}

function storeEntry(local, stored) {
    localStore.setValue(local, stored);
}

function removeLocally(local) {
    localStore.clearValue(local);
    var index = entry(allKeysIdentifier());
    if (index && index.data && index.data[local] !== undefined) {
        delete index.data[local];
        storeEntry(allKeysIdentifier(), index);
    }
}

// ---- the interface ----

function getValue(key) {
    return localValue(localKey(key));
}

function setValue(key, value, callback) {
    return setLocalKey(localKey(key), value, callback, false);
}

function clearValue(key, callback) {
    return setLocalKey(localKey(key), undefined, callback, true);
}

function setLocalKey(local, value, callback, deleted) {
    if (!webStorage.perUserStore && typeof system !== "undefined" && system && system.publishBuild === true) {
        console.warn("ERROR: WebStorage: the per-game store", webStorage.databaseName, "is read-only in publish builds; not written:", unprefixed(local));
        return false;
    }
    var stored = entry(local);
    if (!stored) {
        stored = { "data": value, "metaData": { "inServerSync": false } };
    } else {
        var same = JSON.stringify(stored.data) === JSON.stringify(value) && (stored.metaData || {}).deletedLocally === (deleted === true);
        if (webStorage.initiallyInServerSync && stored.metaData && stored.metaData.inServerSync && same) {
            console.log("WebStorage: the value for setValue() is the same as already in sync - so no save request is sent for key:", unprefixed(local), JSON.stringify(value));
            return true;
        }
        stored.data = value;
        stored.metaData = stored.metaData || {};
        stored.metaData.inServerSync = false;
    }
    stored.metaData.deletedLocally = deleted === true;
    storeEntry(local, stored);
    var ignored = webStorage.ignoredKeysForServerSyncMap;
    if (ignored && ignored[unprefixed(local)] === true)
        return true;
    sendRequest({ "action": "set_data", "key": local, "deleted": deleted === true, "userCallback": callback });
    return true;
}

function clearAll() {
    var index = getAllKeysLocal();
    for (var local in index)
        setLocalKey(local, undefined, undefined, true);
    clearAllKeys();
}

function clearAllLocally() {
    sendRequestQueue = [];
    currentlySendingRequest = undefined;
    deferredWrites = [];
    localStore.clearAll();
    persistQueue();
}

function getMetaValue(key) {
    var stored = entry(localKey(key));
    return stored ? stored.metaData : undefined;
}

function setMetaValue(key, metaData) {
    var local = localKey(key);
    var stored = entry(local);
    if (!stored) {
        console.warn("ERROR: WebStorage: wanted to call setMetaValue for key", key, "and value", JSON.stringify(metaData), "but there is no entry");
        return;
    }
    stored.metaData = metaData;
    storeEntry(local, stored);
}

function getAllKeysLocal() {
    var index = entry(allKeysIdentifier());
    return index && index.data ? index.data : {};
}

function addToAllKeys(local, updatedAt) {
    if (local === allKeysIdentifier())
        return;
    var index = copyOf(getAllKeysLocal());
    if (index[local] !== undefined && index[local].updatedAt === updatedAt)
        return;
    index[local] = { "updatedAt": updatedAt };
    setLocalKey(allKeysIdentifier(), index, undefined, false);
}

function removeFromAllKeys(local) {
    var index = copyOf(getAllKeysLocal());
    if (index[local] === undefined)
        return;
    delete index[local];
    setLocalKey(allKeysIdentifier(), index, undefined, false);
}

function clearAllKeys() {
    setLocalKey(allKeysIdentifier(), {}, undefined, false);
}

function synchWithServer() {
    getServerValue([allKeysIdentifier()], undefined, true);
}

// Keys are given unprefixed (one key or a list), or prefixed when the storage asks for itself.
function getServerValue(keys, callback, alreadyPrefixed) {
    var list = Array.isArray(keys) ? keys : [keys];
    var locals = list.map(function(key) { return alreadyPrefixed === true ? String(key) : localKey(key); });
    sendRequest({ "action": "get_data", "keys": locals, "userCallback": callback });
}

// ---- the queue ----

function start() {
    if (webStorage.clearAllLocallyAtStartup)
        clearAllLocally();
    initialized = true;
    readStoredQueue();
    var gn = network();
    if (gn && gn.authenticated)
        userAlreadyAuthenticated = true;
    if (userAlreadyAuthenticated)
        authenticationStep();
    if (webStorage.clearAllAtStartup)
        clearAll();
}

function readStoredQueue() {
    var stored = localStore.getValue("_requestQueue");
    if (!Array.isArray(stored)) {
        sendRequestQueue = [];
        localStore.setValue("_requestQueue", []);
    } else {
        sendRequestQueue = stored;
    }
    var deferred = localStore.getValue("_deferredRequests");
    deferredWrites = Array.isArray(deferred) ? deferred : [];
}

function persistable(request) {
    var copy = {};
    for (var name in request) {
        if (name !== "callback" && name !== "userCallback")
            copy[name] = request[name];
    }
    return copyOf(copy);
}

function persistQueue() {
    var writes = [];
    var all = (currentlySendingRequest !== undefined ? [currentlySendingRequest] : []).concat(sendRequestQueue);
    for (var i = 0; i < all.length; ++i) {
        if (all[i].action === "set_data")
            writes.push(persistable(all[i]));
    }
    localStore.setValue("_requestQueue", writes);
    localStore.setValue("_deferredRequests", deferredWrites.map(persistable));
}

function sendRequest(request) {
    if (!initialized) {
        console.warn("ERROR: WebStorage: sendRequest() called before initialized is true - reading it now");
        readStoredQueue();
        initialized = true;
    }
    webStorage.inServerSync = false;
    if (currentlySendingRequest !== undefined) {
        sendRequestQueue.push(request);
    } else {
        currentlySendingRequest = request;
        send(request);
    }
    persistQueue();
}

// The wire form is made at sending, so queued writes of one key carry the time of the answer before them.
function send(request) {
    var gn = network();
    if (!gn) {
        console.warn("ERROR: WebStorage: no gameNetworkItem, nothing is synchronised for", webStorage.databaseName);
        return;
    }
    var wire = { "ignoreToken": !webStorage.perUserStore,
                 "callback": function(sent, response) { handleAnswer(request, response); } };
    if (request.action === "set_data") {
        var stored = entry(request.key);
        var deleted = !stored || (stored.metaData && stored.metaData.deletedLocally === true);
        wire.action = "set_data";
        wire.key = toWire(request.key);
        wire.value = toWireValue(stored ? stored.data : undefined, deleted);
        if (stored && stored.metaData && stored.metaData.updatedAt !== undefined)
            wire.client_updated_at = stored.metaData.updatedAt;
        gn.api.setValue(wire);
    } else {
        wire.action = "get_data";
        wire.keys = request.keys.map(toWire);
        gn.api.getValue(wire);
    }
}

function sendNext() {
    currentlySendingRequest = undefined;
    if (sendRequestQueue.length > 0) {
        currentlySendingRequest = sendRequestQueue.shift();
        send(currentlySendingRequest);
    } else {
        webStorage.inServerSync = true;
        webStorage.initiallyInServerSync = true;
    }
    persistQueue();
}

// A write that got an error or no answer at all is kept for the next synchronisation; the queue moves on.
function deferWrite(request) {
    if (request.action !== "set_data")
        return;
    for (var i = 0; i < deferredWrites.length; ++i) {
        if (deferredWrites[i].key === request.key)
            return;
    }
    deferredWrites.push(persistable(request));
}

function authenticationStep() {
    userAlreadyAuthenticated = true;
    if (!initialized)
        return;
    var deferred = deferredWrites;
    deferredWrites = [];
    for (var i = 0; i < deferred.length; ++i)
        sendRequestQueue.push(deferred[i]);
    if (currentlySendingRequest !== undefined)
        send(currentlySendingRequest);
    else if (sendRequestQueue.length > 0)
        sendNext();
    persistQueue();
    synchWithServer();
}

function handleAnswer(request, response) {
    if (request !== currentlySendingRequest)
        return;
    if (response === undefined) {
        console.warn("ERROR: WebStorage: no answer for", request.action, "- the write is sent again at the next synchronisation");
        deferWrite(request);
        errorBeforeFirstSync();
        sendNext();
        return;
    }
    if (response.status === "success") {
        if (request.action === "set_data")
            writeAnswer(request, response.data);
        else
            readAnswer(response.data);
    } else if (response.status === "error") {
        console.warn("ERROR: WebStorage: Response status was error", JSON.stringify(response.data));
        deferWrite(request);
        errorBeforeFirstSync();
    } else {
        console.warn("ERROR: WebStorage: unknown response status!");
    }
    sendNext();
    if (typeof request.userCallback === "function")
        request.userCallback(response.data);
    else if (request.userCallbackWasSet === true)
        console.warn("WARNING: the userCallback was stored, but the call was then stored because of app shutdown and now the callback cannot be called again - use the signal onReadValueChanged of WebStorage to receive the signal also when offline");
}

function errorBeforeFirstSync() {
    if (!webStorage.initiallyInServerSync) {
        webStorage.initiallyInServerSyncOrError = true;
        webStorage.errorAndNotInitiallySynced();
    }
}

function strategyMerge(strategy, clientValue, serverValue) {
    switch (strategy) {
    case "serverDataMergesClientData": return DeepMerge.serverMergesClient(clientValue, serverValue);
    case "clientDataMergesServerData": return DeepMerge.clientMergesServer(clientValue, serverValue);
    case "serverDataOverwritesClientData": return copyOf(serverValue);
    case "clientDataOverwritesServerData": return copyOf(clientValue);
    case "userResolve": return copyOf(clientValue);
    }
    console.warn("ERROR: WebStorage: unknown dataConflictStrategy value:", strategy);
    return copyOf(clientValue);
}

function writeAnswer(request, data) {
    var local = request.key;
    var serverDeleted = isDeletedOnWire(data.value);
    var serverValue = fromWireValue(data.value);
    var current = localValue(local);
    var stored = entry(local);
    var locallyDeleted = !stored || (stored.metaData && stored.metaData.deletedLocally === true);
    var inSync = serverDeleted ? locallyDeleted : (!locallyDeleted && JSON.stringify(current) === JSON.stringify(serverValue));
    if (!serverDeleted)
        addToAllKeys(local, data.updated_at);
    if (!inSync)
        console.warn("WARNING: WebStorage conflict: server value not equal to local client one; server value:", data.value, "client value:", JSON.stringify(current), "key:", unprefixed(local));
    if (!inSync && data.conflict === true) {
        resolveWriteConflict(local, data, serverDeleted, serverValue, current);
        return;
    }
    if (serverDeleted) {
        if (!locallyDeleted) {
            setMeta(local, inSync, data.updated_at);
            return;
        }
        removeLocally(local);
        webStorage.clearValueFinished(data);
        return;
    }
    setMeta(local, inSync, data.updated_at);
    webStorage.writeValueFinished({ "key": unprefixed(local), "value": current });
}

function setMeta(local, inSync, updatedAt) {
    var stored = entry(local);
    if (!stored)
        return;
    stored.metaData = { "inServerSync": inSync, "updatedAt": updatedAt, "deletedLocally": stored.metaData ? stored.metaData.deletedLocally === true : false };
    storeEntry(local, stored);
}

function resolveWriteConflict(local, data, serverDeleted, serverValue, current) {
    // Whatever is decided builds on the service's time from now on.
    var stored = entry(local);
    if (stored) {
        stored.metaData.updatedAt = data.updated_at;
        storeEntry(local, stored);
    }
    var merged;
    var strategy = webStorage.dataConflictStrategy;
    if (local === allKeysIdentifier()) {
        merged = mergeIndexes(current || {}, serverValue || {});
        setLocalKey(local, merged, undefined, false);
    } else if (serverDeleted) {
        if (current !== undefined)
            setLocalKey(local, current, undefined, false);
        merged = current;
    } else if (strategy === "serverDataOverwritesClientData") {
        merged = copyOf(serverValue);
        storeEntry(local, { "data": merged, "metaData": { "inServerSync": true, "updatedAt": data.updated_at, "deletedLocally": false } });
    } else if (strategy === "serverDataMergesClientData") {
        merged = strategyMerge(strategy, current, serverValue);
        if (JSON.stringify(merged) === JSON.stringify(serverValue))
            storeEntry(local, { "data": merged, "metaData": { "inServerSync": true, "updatedAt": data.updated_at, "deletedLocally": false } });
        else
            setLocalKey(local, merged, undefined, false);
    } else if (strategy === "userResolve") {
        merged = undefined;
    } else {
        merged = strategyMerge(strategy, current, serverValue);
        setLocalKey(local, merged, undefined, false);
    }
    data.mergedData = merged;
    webStorage.writeConflict({ "key": unprefixed(local), "value": merged, "clientValue": current,
                               "serverValue": serverValue, "usedDataConflictStrategy": strategy });
}

function isoTime(text) {
    var time = Date.parse(text);
    if (isNaN(time)) {
        // "+hhmm" offsets and a missing seconds field are ISO 8601 too.
        var normalised = String(text).replace(/([+-]\d\d)(\d\d)$/, "$1:$2");
        time = Date.parse(normalised);
    }
    return time;
}

function mergeIndexes(clientIndex, serverIndex) {
    var merged = copyOf(serverIndex);
    var fetch = [];
    for (var key in clientIndex) {
        var client = clientIndex[key];
        var server = serverIndex[key];
        if (server === undefined) {
            merged[key] = client;
        } else if (client.updatedAt !== undefined && client.updatedAt !== server.updatedAt) {
            if (isoTime(client.updatedAt) > isoTime(server.updatedAt))
                merged[key] = client;
            else
                fetch.push(key);
        }
    }
    if (fetch.length > 0)
        getServerValue(fetch, undefined, true);
    return merged;
}

function readAnswer(data) {
    var index = allKeysIdentifier();
    for (var wireKey in data) {
        var local = fromWire(wireKey);
        if (local === index)
            readIndexAnswer(data[wireKey]);
        else
            readValueAnswer(local, data[wireKey]);
    }
}

function readIndexAnswer(record) {
    var serverIndex = fromWireValue(record.value) || {};
    var stored = entry(allKeysIdentifier());
    var localIndex = stored && stored.data ? copyOf(stored.data) : {};
    if (!stored || !stored.metaData || stored.metaData.updatedAt !== record.updated_at)
        storeEntry(allKeysIdentifier(), { "data": serverIndex, "metaData": { "inServerSync": true, "updatedAt": record.updated_at, "deletedLocally": false } });
    var toFetch = [];
    for (var key in serverIndex) {
        if (localIndex[key] === undefined || localIndex[key].updatedAt !== serverIndex[key].updatedAt)
            toFetch.push(key);
    }
    for (var localKeyName in localIndex) {
        if (serverIndex[localKeyName] !== undefined)
            continue;
        var localEntry = entry(localKeyName);
        if (localEntry && localEntry.metaData) {
            if (localEntry.metaData.deletedLocally === true)
                removeLocally(localKeyName);
            else if (localEntry.metaData.inServerSync === true)
                removeLocally(localKeyName);
            else if (webStorage.syncLocalValueToServerIfExistsLocallyButNotOnServer)
                sendRequest({ "action": "set_data", "key": localKeyName });
            else
                removeLocally(localKeyName);
        } else {
            console.warn("ERROR: WebStorage: localValue or localMetaValue was undefined - this should never happen!? if it is in the localKeys map, they also should be valid here!");
        }
    }
    if (toFetch.length > 0)
        getServerValue(toFetch, undefined, true);
}

function readValueAnswer(local, record) {
    var stored = entry(local);
    var meta = stored && stored.metaData ? stored.metaData : { "inServerSync": true, "updatedAt": "dummy" };
    if (isDeletedOnWire(record.value)) {
        console.warn("ERROR: WebStorage: the received value from the server was _deleted_ - this means a wrong entry existed in the allKeys");
        if (meta.inServerSync)
            setLocalKey(local, undefined, undefined, true);
        return;
    }
    var serverValue = fromWireValue(record.value);
    var current = localValue(local);
    var newData = current;
    var changed = false;
    var strategy = webStorage.dataConflictStrategy;
    if (JSON.stringify(current === undefined ? "dummy" : current) !== JSON.stringify(serverValue)) {
        if (meta.inServerSync) {
            newData = current === undefined ? copyOf(serverValue) : strategyMerge(strategy, current, serverValue);
            changed = true;
        } else {
            console.warn("WARNING: WebStorage: the server value would have been different than the client value, but the clientValue is currently not in sync!, serverValue:", record.value, "clientValue:", JSON.stringify(current));
        }
    }
    if (meta.updatedAt !== record.updated_at) {
        addToAllKeys(local, record.updated_at);
        if (meta.inServerSync) {
            meta = { "inServerSync": true, "updatedAt": record.updated_at, "deletedLocally": false };
            changed = true;
        }
    }
    if (changed) {
        var sameAsServer = JSON.stringify(newData) === JSON.stringify(serverValue);
        if (strategy === "serverDataOverwritesClientData" || sameAsServer || current === undefined)
            storeEntry(local, { "data": newData, "metaData": { "inServerSync": meta.inServerSync, "updatedAt": record.updated_at, "deletedLocally": false } });
        else
            setLocalKey(local, newData, undefined, false);
    }
    webStorage.readValueFinished({ "key": local, "value": newData });
}
