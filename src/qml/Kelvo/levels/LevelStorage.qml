import QtQuick 2.15
import Kelvo 1.0
import "LevelStorageLogic.js" as Logic

// The levels of one location on the device: "levels" lists the metadata of all, each level's record is stored
// under its levelId.
Storage {
    id: levelStorage

    property string storageLocation
    property var allLevels: []
    property var currentActiveLevel
    readonly property string __keyForAllLevels: Logic.keyForAllLevels

    databaseName: storageLocation

    function saveLevel(levelData) {
        var record = Logic.normalisedRecord(levelData)
        var metaData = record.levelMetaData
        metaData.lastModificationTime = Logic.utcTimeText()
        metaData.storageLocation = storageLocation
        var levels = getValue(__keyForAllLevels)
        if (!Array.isArray(levels))
            levels = []
        var index = Logic.indexOfLevel(levels, metaData.levelId)
        if (index !== -1) {
            console.debug("LevelStorage: overwrite existing level with id", metaData.levelId, "and name", metaData.levelName)
            if (levels[index].creationTime !== undefined)
                metaData.creationTime = levels[index].creationTime
            levels[index] = metaData
        } else {
            if (Logic.hasValue(metaData.levelId)) {
                console.debug("LevelStorage: a levelId was set in the levelMetaData, but no level with this id existed before, thus create a new one in the local storage with this id now:", metaData.levelId)
            } else {
                metaData.levelId = Logic.newLevelId(levels)
                console.debug("LevelStorage: save new level with name", metaData.levelName, ", created id for it:", metaData.levelId)
            }
            metaData.creationTime = metaData.lastModificationTime
            levels.push(metaData)
        }
        setValue(metaData.levelId, record)
        setValue(__keyForAllLevels, levels)
        allLevels = levels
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
        if (index !== -1) {
            levels.splice(index, 1)
            console.debug("LevelStorage: removed level with id", levelId)
        } else {
            console.debug("LevelStorage: no level with id found to remove for id:", levelId)
        }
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

    onStorageError: function(errorData) {
        if (allLevels && allLevels.length > 0)
            console.warn("ERROR: LevelStorage: onStorageError for storageLocation", storageLocation, ": ", JSON.stringify(errorData))
    }
}
