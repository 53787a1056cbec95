import QtQuick 2.15
import "LevelStorageLogic.js" as Logic

// The community levels of the last server request, held in memory in the same shape as a local storage.
Item {
    id: container

    property string storageLocation: "userGenerated"
    property var allLevels: []
    property var currentActiveLevel
    property var __allLevelsModifiedForLocalUsage: []
    // The editor that sends the server requests; the one with the id "levelEditor" when not set.
    // qmllint disable unqualified
    property var levelEditorItem: typeof levelEditor !== "undefined" ? levelEditor : undefined
    // qmllint enable unqualified

    function saveLevel(levelData) {
    }

    function getLevel(levelId) {
        var index = Logic.indexOfLevel(allLevels, levelId)
        currentActiveLevel = index === -1 ? undefined : Logic.copyOf(__allLevelsModifiedForLocalUsage[index])
        return currentActiveLevel
    }

    // Removing a community level deletes it on the server; the editor checks that it is the player's own, so the
    // whole metadata (with its "user") goes along. False when nothing was asked to be deleted.
    function removeLevel(levelId) {
        var index = Logic.indexOfLevel(allLevels, levelId)
        if (index === -1) {
            console.warn("ERROR: LevelStorage: removeLevel of a community level needs the id of a listed level, got", levelId)
            return false
        }
        return levelEditorItem ? levelEditorItem.unpublishLevel(Logic.copyOf(allLevels[index])) === true : false
    }

    function loadAllLevels() {
        if (levelEditorItem)
            levelEditorItem.loadLastCommunityLevelRequest()
    }

    function clearAllLevels() {
    }

    function parseLevels(serverLevels) {
        var records = []
        var metaDataArray = []
        if (Array.isArray(serverLevels)) {
            serverLevels.forEach(function(serverLevel) {
                if (!Logic.isMap(serverLevel))
                    return
                var record = getLocalLevelDataFromServerData(serverLevel)
                records.push(record)
                metaDataArray.push(record.levelMetaData)
            })
        }
        __allLevelsModifiedForLocalUsage = records
        allLevels = metaDataArray
    }

    function getLocalLevelDataFromServerData(serverLevelData) {
        return Logic.localLevelFromServerData(serverLevelData, storageLocation)
    }

    function getServerDataFromLocalLevelData(localLevelData) {
        return Logic.serverDataFromLocalLevel(localLevelData, storageLocation)
    }
}
