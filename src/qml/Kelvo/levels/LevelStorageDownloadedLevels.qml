import QtQuick 2.15
import Kelvo 1.0
import "LevelStorageLogic.js" as Logic

// Community levels downloaded to the device, kept in step with the player's other devices through the game
// network service. "levelsMap" marks every downloaded levelId.
WebStorage {
    id: downloadedStorage

    property string storageLocation: "downloaded"
    property var allLevels: []
    property var currentActiveLevel
    // Unset until the levels were first loaded, so that nothing is written before the web storage is ready.
    property var downloadedLevelsMap
    readonly property string __keyForAllLevels: Logic.keyForAllLevels
    readonly property string __keyForLevelsMap: "levelsMap"

    databaseName: storageLocation

    function saveLevel(levelData) {
        var record = Logic.normalisedRecord(levelData)
        var metaData = record.levelMetaData
        metaData.lastDownloadedTime = Logic.utcTimeText()
        metaData.storageLocation = storageLocation
        // Which document runs a downloaded level is the game's choice, never the level's.
        delete metaData.levelBaseUrl
        if (!Logic.hasValue(metaData.levelId)) {
            console.warn("ERROR: LevelStorage: a downloaded level needs its levelId, the level is not stored")
            return undefined
        }
        var levels = getValue(__keyForAllLevels)
        if (levels !== undefined && !Array.isArray(levels))
            console.warn("ERROR: LevelStorage: allLevels are not an array - error at storing them?")
        if (!Array.isArray(levels))
            levels = []
        var index = Logic.indexOfLevel(levels, metaData.levelId)
        if (index !== -1)
            levels[index] = metaData
        else
            levels.push(metaData)
        setValue(__keyForAllLevels, levels)
        allLevels = levels
        setValue(metaData.levelId, record)
        currentActiveLevel = record
        return record
    }

    function getLevel(levelId) {
        currentActiveLevel = getValue(levelId)
        return currentActiveLevel
    }

    function removeLevel(levelId) {
        var levels = getValue(__keyForAllLevels)
        if (!Array.isArray(levels))
            levels = []
        var index = Logic.indexOfLevel(levels, levelId)
        if (index !== -1)
            levels.splice(index, 1)
        else
            console.debug("LevelStorage: no level with id found to remove for id:", levelId)
        setValue(__keyForAllLevels, levels)
        clearValue(levelId)
        allLevels = levels
        if (currentActiveLevel && currentActiveLevel.levelMetaData
                && currentActiveLevel.levelMetaData.levelId === levelId)
            currentActiveLevel = undefined
    }

    function loadAllLevels() {
        var levels = getValue(__keyForAllLevels)
        allLevels = Array.isArray(levels) ? levels : []
    }

    function clearAllLevels() {
        clearAll()
        allLevels = []
        currentActiveLevel = undefined
    }

    function isLevelDownloaded(levelId) {
        console.debug("re-evaluating isLevelDownloaded for levelId", levelId)
        return downloadedLevelsMap !== undefined && downloadedLevelsMap !== null && downloadedLevelsMap[levelId] === true
    }

    function rebuildDownloadedLevelsMap() {
        var levels = getValue(__keyForAllLevels)
        var map = {}
        if (Array.isArray(levels)) {
            levels.forEach(function(metaData) {
                if (metaData && Logic.hasValue(metaData.levelId))
                    map[metaData.levelId] = true
            })
        }
        downloadedLevelsMap = map
        setValue(__keyForLevelsMap, map)
    }

    onAllLevelsChanged: rebuildDownloadedLevelsMap()
    onInitiallyInServerSyncOrErrorChanged: loadAllLevels()
}
