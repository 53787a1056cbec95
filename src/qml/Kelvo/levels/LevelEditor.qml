import QtQuick 2.15
import Kelvo 1.0
import "LevelEditorLogic.js" as Logic

// Creates, saves, loads, duplicates, removes, exports, publishes and downloads levels. A level is the set of entities
// of the entity manager, the values of the item editor's editable components, the game's own data and the metadata,
// optionally with a level document shown by the game's LevelLoader. Every operation is routed by the location named
// in the level's metadata to one of the five storages below.
Item {
    id: levelEditor

    property var toStoreEntityTypes
    property var toRemoveEntityTypes

    property var currentLevelData: ({})
    property var currentLevelName
    property var currentLevelId
    readonly property string currentLevelNameString: currentLevelName !== undefined && currentLevelName !== null
                                                     ? String(currentLevelName) : "UndefinedLevel"
    property string currentLevelStorageLocation

    property alias applicationQMLLevels: applicationQMLStorage.allLevels
    property alias applicationJSONLevels: applicationJSONStorage.allLevels
    property alias authorGeneratedLevels: authorStorage.allLevels
    property alias userGeneratedLevels: communityContainer.allLevels
    property alias downloadedLevels: downloadedStorage.allLevels

    property string applicationJSONLevelsLocation: "applicationJSON"
    property string applicationQMLLevelsLocation: "applicationQML"
    property string authorGeneratedLevelsLocation: "authorGenerated"
    property string userGeneratedLevelsLocation: "userGenerated"
    property string downloadedLevelsLocation: "downloaded"

    // Directory of the level files shipped with the game; must end with a slash.
    property url applicationJSONLevelsDirectory
    // Level records whose entities live in level documents (levelBaseUrl or levelBaseName in their metadata).
    property var qmlLevelList
    // levelBaseName -> {url}: the documents a level may name without giving a URL.
    property var levelBaseNameToUrlMap

    // The collaborators, found by their ids in the scope of the game's document unless set.
    // qmllint disable unqualified
    property var levelLoaderItem: typeof levelLoader !== "undefined" ? levelLoader : null
    property var itemEditorItem: typeof itemEditor !== "undefined" ? itemEditor : null
    property var entityManagerItem: typeof entityManager !== "undefined" ? entityManager : null
    property var gameNetworkItem: typeof gameNetwork !== "undefined" ? gameNetwork : null
    // qmllint enable unqualified

    property var communityLevels
    property var userOrFriendsLevels
    property var communityLevelsPageMetaData: Logic.emptyPageRecord()
    property var userOrFriendsLevelsPageMetaData: Logic.emptyPageRecord()
    property var userGeneratedLevelsPageMetaData: Logic.emptyPageRecord()
    property var communityLevelFilters: ({})
    property var userOrFriendLevelsFilters: ({})
    property var userBestLevelStats: ({})
    property var __lastCommunityLevelRequest: ({ type: "community", params: {} })

    // Requests sent by this editor and not answered yet, so that answers to other requests of the same kind
    // (sent by the game itself) are left alone.
    property var __pendingPublishes: []
    property var __pendingDownloads: []

    property alias __levelObject: levelObject
    property alias __authorStorage: authorStorage
    property alias __applicationQMLStorage: applicationQMLStorage
    property alias __applicationJSONStorage: applicationJSONStorage
    property alias __communityContainer: communityContainer
    property alias __downloadedStorage: downloadedStorage

    signal levelError(var errorData)
    signal saveLevelFinished()
    signal loadLevelFinished()
    signal newLevelFinished(bool createEmptyLevel)
    signal loadAllLevelsFromStorageLocationFinished(string storageLocation, var allLevelsData)
    signal exportLevelAsFileFinished()
    signal removeLevelFinished(string removedLevelName)
    signal levelDownloadedSuccessfully(var levelData)
    signal levelDownloadedError(var levelData, var errorData)
    signal levelPublished(int levelId)
    signal levelUnpublished(int levelId)
    signal levelPlayed(int levelId)
    signal levelRated(int levelId)

    function isCurrentLevelOfLocation(storageLocation) {
        return currentLevelStorageLocation === storageLocation
    }

    function createNewLevel(newLevelProperties) { Logic.createNewLevel(newLevelProperties) }
    function duplicateCurrentLevel(newLevelProperties) { Logic.duplicateCurrentLevel(newLevelProperties) }
    function saveCurrentLevel(saveProperties) { Logic.saveCurrentLevel(saveProperties) }
    function removeCurrentLevel() { Logic.removeCurrentLevel() }
    function loadSingleLevel(levelMetaData) { Logic.loadSingleLevel(levelMetaData) }
    function loadAllLevelsFromStorageLocation(storageLocation) { Logic.loadAllLevelsFromStorageLocation(storageLocation) }
    // Writes the current level as "<name>.json" into the documents location; the name is reduced to one safe file
    // name. Returns whether the file was written.
    function exportLevelAsFile(filename) { return Logic.exportLevelAsFile(filename) }
    function clearAllLevels() { Logic.clearAllLevels() }

    function isLevelDownloaded(levelId) { return downloadedStorage.isLevelDownloaded(levelId) }
    function downloadLevel(levelMetaData) { Logic.downloadLevel(levelMetaData) }
    function downloadLevelFromId(levelId) { Logic.downloadLevelFromId(levelId) }
    function clearAllDownloadedLevels() { downloadedStorage.clearAllLevels() }

    function publishLevel() { Logic.publishLevel() }
    // Deletes the server copy of a level of this player; returns whether the request was sent.
    function unpublishLevel(levelMetaData) { return Logic.unpublishLevel(levelMetaData) }
    function loadCommunityLevels(params) { Logic.loadCommunityLevels(params) }
    function loadUserOrFriendsLevels(params) { Logic.loadUserOrFriendsLevels(params) }
    function loadLastCommunityLevelRequest() { Logic.loadLastCommunityLevelRequest() }
    function loadBestLevelStats(params) { Logic.loadBestLevelStats(params) }
    function playLevel(levelId) { Logic.withNetwork("playLevel", function(network) { network.playLevel(levelId) }) }
    function rateLevel(params) { Logic.withNetwork("rateLevel", function(network) { network.rateLevel(params) }) }
    function updateUserGeneratedLevelsPageMetaData(serverLevels) {
        return Logic.updateUserGeneratedLevelsPageMetaData(serverLevels)
    }

    onLevelError: function(errorData) {
        console.warn("ERROR: LevelEditor: onLevelError occured with the following errorData:", JSON.stringify(errorData))
    }

    LevelData {
        id: levelObject
    }

    LevelStorage {
        id: applicationQMLStorage
        storageLocation: levelEditor.applicationQMLLevelsLocation
    }

    LevelStorage {
        id: applicationJSONStorage
        storageLocation: levelEditor.applicationJSONLevelsLocation
    }

    LevelStorage {
        id: authorStorage
        storageLocation: levelEditor.authorGeneratedLevelsLocation
    }

    LevelStorageWebContainer {
        id: communityContainer
        storageLocation: levelEditor.userGeneratedLevelsLocation
        levelEditorItem: levelEditor
    }

    LevelStorageDownloadedLevels {
        id: downloadedStorage
        storageLocation: levelEditor.downloadedLevelsLocation
        gameNetworkItem: levelEditor.gameNetworkItem
    }

    Connections {
        target: levelEditor.gameNetworkItem
        ignoreUnknownSignals: true
        function onLevelsLoaded() { Logic.communityLevelsLoaded() }
        function onUserLevelsLoaded() { Logic.userLevelsLoaded() }
        function onUserBestLevelsLoaded() { levelEditor.userBestLevelStats = levelEditor.gameNetworkItem.userBestLevels }
        function onLevelSaved(levelId) { Logic.networkLevelSaved(levelId) }
        function onLevelLoaded(levelId) { Logic.networkLevelLoaded(levelId) }
        function onLevelDeleted(levelId) { Logic.networkLevelDeleted(levelId) }
        function onLevelRated(levelId) { levelEditor.levelRated(levelId) }
        function onLevelPlayed(levelId) { levelEditor.levelPlayed(levelId) }
        function onError(errorData) { Logic.networkError(errorData) }
    }

    Connections {
        target: levelEditor.gameNetworkItem ? levelEditor.gameNetworkItem.api : null
        ignoreUnknownSignals: true
        function onResponseFinished(request, response) { Logic.networkResponse(request, response) }
    }

    Component.onCompleted: Logic.start()
}
