import QtQuick 2.15
import Kelvo 1.0
import "WebStorageLogic.js" as Logic

// A key-value store like Storage whose values are also kept on the game network service and synchronised across
// the player's devices (or, with perUserStore false, across all players). Reads are local and immediate; writes
// are sent in the background and survive restarts.
Item {
    id: webStorage

    property string databaseName: "defaultDBName"
    property bool perUserStore: true
    property bool inServerSync: false
    property bool initiallyInServerSync: false
    property bool initiallyInServerSyncOrError: false
    property bool syncLocalValueToServerIfExistsLocallyButNotOnServer: true
    property var ignoredKeysForServerSyncMap
    property string dataConflictStrategy: "serverDataMergesClientData"
    // The network object whose requests carry the writes; the one with the id "gameNetwork" when not set.
    property var gameNetworkItem
    property bool clearAllLocallyAtStartup: false
    property bool clearAllAtStartup: false
    property alias logOutputStorageEnabled: localStore.logOutputStorageEnabled
    property alias webStorageInternal: localStore
    readonly property string allKeysIdentifier: Logic.allKeysIdentifier()

    signal writeConflict(var data)
    signal readValueFinished(var data)
    signal writeValueFinished(var data)
    signal clearValueFinished(var data)
    signal errorAndNotInitiallySynced()

    onInitiallyInServerSyncChanged: if (initiallyInServerSync) initiallyInServerSyncOrError = true

    function getValue(key, callback) { return Logic.getValue(key) }
    function setValue(key, value, callback) { return Logic.setValue(key, value, callback) }
    function clearValue(key, callback) { return Logic.clearValue(key, callback) }
    function clearAll() { Logic.clearAll() }
    function clearAllLocally() { Logic.clearAllLocally() }
    function synchWithServer() { Logic.synchWithServer() }
    function getMetaValue(key) { return Logic.getMetaValue(key) }
    function setMetaValue(key, metaData) { Logic.setMetaValue(key, metaData) }
    function getAllKeysLocal() { return Logic.getAllKeysLocal() }
    function getServerValue(keys, callback) { Logic.getServerValue(keys, callback) }
    function addToAllKeys(key, updatedAt) { Logic.addToAllKeys(Logic.localKey(key), updatedAt) }
    function removeFromAllKeys(key) { Logic.removeFromAllKeys(Logic.localKey(key)) }
    function clearAllKeys() { Logic.clearAllKeys() }
    // The requests waiting, for inspection: the one in flight first.
    function pendingRequests() {
        return (Logic.currentlySendingRequest !== undefined ? [Logic.currentlySendingRequest] : []).concat(Logic.sendRequestQueue)
    }

    Storage {
        id: localStore
        databaseName: webStorage.perUserStore ? webStorage.databaseName : "_applicationStore" + webStorage.databaseName
    }

    Connections {
        target: Logic.network() !== undefined ? Logic.network() : null
        ignoreUnknownSignals: true
        function onSynchAllStorages() { Logic.authenticationStep() }
        function onClearAllStorages() { Logic.clearAll() }
        function onClearAllStoragesLocally() { Logic.clearAllLocally() }
        function onUserIdChangedOrAboutToChange() {
            webStorage.inServerSync = false
            webStorage.initiallyInServerSync = false
        }
        function onError(errorData) {
            if (!webStorage.initiallyInServerSync) {
                webStorage.initiallyInServerSyncOrError = true
                webStorage.errorAndNotInitiallySynced()
            }
        }
    }

    Component.onCompleted: {
        if (!gameNetworkItem)
            gameNetworkItem = Logic.network()
        Logic.start()
    }
}
