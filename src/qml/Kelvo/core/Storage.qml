import QtQuick 2.15
import Kelvo 1.0
import "../scripts/storage.js" as StorageLogic

// A persistent key-value store for anything JSON can hold. Instances with the same databaseName share the data.
Item {
    id: storage

    property string databaseName
    property bool cacheEnabled: true
    property bool logOutputStorageEnabled: false
    property bool clearAllAtStartup: false

    // errorData: {code, message, requestType}; code 10: a read found nothing, code 11: a write failed.
    signal storageError(var errorData)

    property alias __writer: writer
    readonly property QtObject __logCategory: KelvoLog.storage

    // The stored value (a copy), or undefined; with a callback the value is passed to it instead.
    function getValue(key, callback) {
        return StorageLogic.getValue(storage, key, callback)
    }

    // 1 once the value is stored (or queued for storing), else undefined.
    function setValue(key, value) {
        return StorageLogic.setValue(storage, key, value)
    }

    function clearValue(key) {
        StorageLogic.clearValue(storage, key)
    }

    function clearAll() {
        StorageLogic.clearAll(storage)
    }

    onStorageError: function(errorData) {
        if (errorData)
            console.warn(errorData.message)
        else
            console.warn("ERROR: Storage.onStorageError called without errorData")
    }

    onCacheEnabledChanged: StorageLogic.forgetCache(storage)

    StorageWriter {
        id: writer
        onWriteFailed: function(requestType, key) {
            StorageLogic.writeFailed(storage, requestType, key)
        }
    }

    Component.onCompleted: {
        if (clearAllAtStartup)
            clearAll()
    }
    Component.onDestruction: StorageLogic.releaseCache()
}
