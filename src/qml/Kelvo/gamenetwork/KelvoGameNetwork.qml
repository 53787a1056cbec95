import QtQuick 2.15
import Kelvo 1.0
import "private"
import "GameNetworkLogic.js" as Logic
import "OfflineHandler.js" as Offline
import "LevelHandler.js" as Levels
import "ScoresLogic.js" as Scores

// The game's connection to the game network: the player's identity, automatic login, local copies of scores and
// achievements, an offline queue of failed writes that survives restarts, and the answers as properties and signals.
Item {
    id: network

    property alias gameId: api.gameId
    property alias secret: api.password
    property alias hostingUrl: api.hostingUrl
    property alias url: api.url
    property alias authenticated: api.authenticated
    property bool initialized: false
    property bool autoLogin: true
    property alias waitingForResponse: api.waitingForResponse
    property alias pauseRequests: api.pauseRequests
    property alias connectionError: api.connectionError
    property alias simulateConnectionError: api.simulateConnectionError
    property bool userInitiallyInSync: false
    property int errorReportingLevel: typeof system !== "undefined" && system && system.debugBuild ? 2 : 1
    property alias defaultLeaderboardName: api.defaultLeaderboardName
    property bool clearOfflineSendingQueueAtStartup: false
    property bool clearAllUserDataAtStartup: false
    property var gameNetworkView

    property alias user: user
    property alias userName: user.name
    property alias displayName: user.displayName
    property alias facebookId: user.facebookId
    property alias facebookToken: user.facebookToken
    property alias facebookTokenValid: user.facebookTokenValid
    property bool facebookIdGotChanged: false
    property bool facebookConnectionSuccessful: facebookId !== ""
    property bool facebookWritePermissionsAllowed: facebookTokenValid
    property var facebookItem: typeof facebook !== "undefined" ? facebook : undefined
    property bool autoLoginFacebook: true
    property bool askForWritePermissionsAtFacebookConnect: true
    property bool askForWritePermissionsAtScoreOrAchievementSubmit: true
    property var grantedFacebookPermissions: []
    property bool grantedFacebookReadPermissions: false
    property bool grantedFacebookWritePermissions: false
    property string facebookConnectionState: facebookId === "" ? "facebookNotConnected"
        : !grantedFacebookReadPermissions ? "facebookNoReadPermissions"
        : (!grantedFacebookWritePermissions || !facebookTokenValid) ? "facebookNoWritePermissions" : "facebookConnected"

    property var friends
    property int friendCount: 0
    property var challengeHistory
    property var openChallenges
    property var pendingChallengesOfFriends
    property var lastQueriedUserChallengeList
    property var lastQueriedPublicChallengeList
    property var lastCreatedChallengeData
    property var userLevels
    property var allLevels
    property var userBestLevels
    property int currentLevelId: 0
    property string currentLevelName
    property var currentLevelData
    property var currentLevelDataVerbose
    property int defaultPerPageCount: 30

    // Leaderboards and achievements.
    property string currentActiveLeaderboard: defaultLeaderboardName
    // Both read userScores and currentActiveLeaderboard, so they follow every change of either.
    property int userHighscoreForCurrentActiveLeaderboard: {
        userScores; currentActiveLeaderboard;
        return userHighscoreForLeaderboard(undefined, true);
    }
    property int userPositionForCurrentActiveLeaderboard: {
        userScores; currentActiveLeaderboard;
        return userPositionForLeaderboard();
    }
    property var userScores
    property bool userScoresInitiallySynced: false
    property list<QtObject> achievements
    property var userAchievements
    property bool userAchievementsInitiallySynced: false
    property var pageForRequestMetaData
    property var lastScoreHistory
    property var serverAchievements
    property var gameCenterItem
    property var leaderboardView: gameNetworkView && gameNetworkView.leaderboardView ? gameNetworkView.leaderboardView : undefined
    property var achievementView: gameNetworkView && gameNetworkView.achievementView ? gameNetworkView.achievementView : undefined
    property var challengeView: gameNetworkView && gameNetworkView.challengeView ? gameNetworkView.challengeView : undefined

    property alias api: api
    property alias localStorage: localStorage

    signal userAuthenticated()
    signal userIdChangedOrAboutToChange()
    signal clearAllStoragesLocally()
    signal clearAllStorages()
    signal synchAllStorages()
    signal error(var errorData)
    signal facebookSuccessfullyConnected()
    signal facebookSuccessfullyDisconnected()
    signal facebookConnectionError(var error)
    signal disconnectFacebookUserSuccessfullyFinished()
    signal deleteFacebookDataSuccessfullyFinished()
    signal challengeCreated(var challengeData)
    signal challengeWithScoreSubmitted(var challengeData)
    signal challengeAccepted(var challengeData)
    signal challengeCompleted(var challengeData)
    signal levelSaved(int levelId)
    signal levelLoaded(int levelId)
    signal levelsLoaded()
    signal userLevelsLoaded()
    signal userBestLevelsLoaded()
    signal levelDeleted(int levelId)
    signal levelPlayed(int levelId)
    signal levelDownloaded(int levelId)
    signal levelRated(int levelId)
    signal newHighscore(var leaderboard, var highscore)
    signal newHighscoreAfterServerApproval(var leaderboard, var highscore, var highscoreChange, var pos, var posChange)
    signal userScoreInSync(var leaderboard, var score)
    signal achievementUnlocked(string key)
    signal achievementUnlockedAfterServerApproval(string key)

    // ---- players ----
    function authenticateLocalPlayer(forcedLogin) { Logic.authenticateLocalPlayer(forcedLogin) }
    function sync() { Logic.sync() }
    function connectFacebookUser() { Logic.connectFacebookUser() }
    function loginWithFacebookCredentials(id, token) { Logic.loginWithFacebookCredentials(id, token) }
    function disconnectFacebookUser(clearLocalData, clearServerDataOfFacebookUser) {
        Logic.disconnectFacebookUser(clearLocalData, clearServerDataOfFacebookUser)
    }
    function deleteFacebookData() { api.deleteUserFacebookData(user) }
    function showWritePermissionDialogIfNotGrantedYet() { return Logic.showWritePermissionDialogIfNotGrantedYet() }
    function updateUserName(newUserName) { return Logic.updateUserName(newUserName) }
    function isValidUserInput(text) { return Logic.isValidUserInput(text) }
    function isUserNameSet(name) { return Logic.isUserNameSet(name) }
    function getDisplayNameFromUserName(name, userObject) { return Logic.getDisplayNameFromUserName(name, userObject) }
    function storeUserData() { Logic.storeUserData() }
    function userGotAuthenticated() { Logic.userGotAuthenticated() }
    function updateUserData(record, source) { Logic.updateUserData(record, source) }

    // ---- friends and challenges ----
    function showFriendList() { Logic.showFriendList() }
    function createChallenge(toChallengeFriendId) { api.createChallenge(toChallengeFriendId) }
    function acceptChallenge(challengeId) { api.acceptChallenge(challengeId) }
    function showOpenChallengesForLoggedInUser() { Logic.showChallenges("as_challenged", "pending") }
    function showPendingChallengesOfFriends() { Logic.showChallenges("as_challenger", "pending") }
    function showChallengeHistory() { Logic.showChallenges(undefined, "completed") }

    // ---- levels ----
    function saveLevel(params) { Levels.saveLevel(params) }
    function getLevels(params) { api.getLevels(params) }
    function getUserLevels(params) { api.getUserLevels(params) }
    function getUserBestLevels(params) { api.getUserBestLevels(params) }
    function getLevel(levelId) { Levels.withLevelId("getLevel", levelId, api.getLevel) }
    function playLevel(levelId) { Levels.withLevelId("playLevel", levelId, api.playLevel) }
    function downloadLevel(levelId) { Levels.withLevelId("downloadLevel", levelId, api.downloadLevel) }
    function deleteLevel(levelId) { Levels.withLevelId("deleteLevel", levelId, api.deleteLevel) }
    function rateLevel(params) { Levels.rateLevel(params) }
    function getUrlForPackageKey(key) { return api.getUrlForPackageKey(key) }

    // ---- scores and achievements ----
    function reportScore(score, leaderboard, challengeIdArray, sortOrder, data, useForFacebook) {
        Scores.reportScore(false, score, leaderboard, challengeIdArray, sortOrder, data, useForFacebook)
    }
    function reportRelativeScore(score, leaderboard, challengeIdArray, data) {
        Scores.reportScore(true, score, leaderboard, challengeIdArray, undefined, data, undefined)
    }
    function userHighscoreForLeaderboard(leaderboard, returnHighscoreAsInteger) {
        return Scores.userHighscoreForLeaderboard(leaderboard, returnHighscoreAsInteger)
    }
    function userPositionForLeaderboard(leaderboard) { return Scores.userPositionForLeaderboard(leaderboard) }
    function userTotalPlayersForLeaderboard(leaderboard) { return Scores.userTotalPlayersForLeaderboard(leaderboard) }
    function showLeaderboard(leaderboard, timeFrame, showImmediately) { Scores.showLeaderboard(leaderboard, timeFrame, showImmediately) }
    function getLeaderboardScores(leaderboard, timeLimit, friendsOnly) { Scores.getLeaderboardScores(leaderboard, timeLimit, friendsOnly) }
    function loadMore(request) { Scores.loadMore(request) }
    function getPagingRecord(leaderboard, friendsOnly, timeLimit) { return Scores.pagingRecord("get_scores", leaderboard, friendsOnly, timeLimit) }
    function showAchievements() { Scores.showAchievements() }
    function getAchievementFromKey(key) { return Scores.getAchievementFromKey(key) }
    function unlockAchievement(key, bannerVisible) { Scores.unlockAchievement(key, bannerVisible) }
    function incrementAchievement(key, amount, bannerVisible) { Scores.incrementAchievement(key, amount, bannerVisible) }
    function toISODateString(date) { return Scores.toISODateString(date) }

    // ---- offline queue ----
    function handleConnectionError(errorData, discard) { Offline.handleConnectionError(errorData, discard) }
    function sendStoredRequests() { Offline.sendStoredRequests() }
    function offlineSendingQueue() { return Offline.offlineSendingQueue }

    User {
        id: user
        network: network
        onTimestampChanged: Logic.storeUserData()
    }

    KelvoGameNetworkAPI {
        id: api
        takeStoredRequests: Offline.takeStoredRequests
        storedRequestCount: function() { return Offline.offlineSendingQueue.length }
        onTimestampChanged: user.timestamp = timestamp
        onAuthenticatedChanged: if (authenticated) Logic.userGotAuthenticated()
        onConnectionErrorChanged: if (!connectionError && authenticated && network.initialized) Logic.connectionBack()
        onError: function(errorData) {
            Offline.handleConnectionError(errorData, false)
            network.error(errorData)
        }
        onConnectionErrorRepeated: function(request) { Offline.storeFailedRequest(request) }
        onResponseFinished: function(request, response) { Logic.handleServerResponse(request, response) }
        onWaitingForResponseChanged: Scores.checkUserInitiallyInSync()
    }

    Storage {
        id: localStorage
        databaseName: "kelvogn"
    }

    Connections {
        target: typeof rootGameWindow !== "undefined" ? rootGameWindow : null
        ignoreUnknownSignals: true
        function onApplicationResumed() { Logic.applicationResumed() }
    }

    Connections {
        target: network.facebookItem !== undefined ? network.facebookItem : null
        ignoreUnknownSignals: true
        function onSessionStateChanged(sessionState) { Logic.facebookSessionStateChanged(sessionState) }
        function onGetGraphRequestFinished(graphPath, resultState, result) { Logic.facebookGraphAnswer(graphPath, resultState, result) }
        function onPostGraphRequestFinished(graphPath, resultState, result) { Logic.facebookPostAnswer(graphPath, resultState, result) }
    }

    Component.onCompleted: Logic.start()
    Component.onDestruction: Offline.storeAtExit()
}
