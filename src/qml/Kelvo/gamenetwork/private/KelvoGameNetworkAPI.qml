import QtQuick 2.15
import Kelvo 1.0
import "../GameNetworkApi.js" as Api

// The request layer of KelvoGameNetwork: builds each request, encrypts it and sends one at a time.
QtObject {
    id: api

    property int gameId
    property string password
    property string hostingUrl: "http://127.0.0.1:8080/api/"
    property string url: hostingUrl + gameId
    property bool authenticated: false
    property string __authenticationToken
    property int timestamp: 1
    // The last exchange as JSON text, token redacted; kept in debug builds only.
    property string lastRequest
    property string lastResponse
    readonly property bool keepsDebugTexts: typeof system !== "undefined" && system !== null && system.debugBuild === true
    property string defaultLeaderboardName: "defaultLeaderboard"
    property bool connectionError: false
    property bool simulateConnectionError: false
    property bool pauseRequests: false
    property bool waitingForResponse: true
    property var currentlySendingRequest
    property var firstRequestForConnectionError
    property int requestCounter: 0
    // Set by the network object when its start-up is done; requests sent before wait in the queue.
    property bool initialized: false

    // The network object's offline queue: takeStoredRequests() empties it and returns what it held.
    property var takeStoredRequests: function() { return []; }
    property var storedRequestCount: function() { return 0; }

    signal error(var errorData)
    signal responseFinished(var request, var response)
    // A request failed again on a connection already known to be down (no report, but a write must be kept).
    signal connectionErrorRepeated(var request)

    property GameNetworkCipher __cipher: GameNetworkCipher {}

    onPauseRequestsChanged: if (!pauseRequests) Api.sendFirstRequestFromQueue()
    onInitializedChanged: if (initialized) Api.sendFirstRequestFromQueue()

    function encrypt(text) { return __cipher.encrypt(text, password) }
    function decrypt(text) { return __cipher.decrypt(text, password) }

    function withoutUndefined(request) {
        var clean = {};
        for (var name in request) {
            if (request[name] !== undefined)
                clean[name] = request[name];
        }
        return clean;
    }

    function send(request) { sendRequest(withoutUndefined(request)) }

    // ---- plumbing ----
    function sendRequest(request) { Api.sendRequest(request) }
    function serverResultCallback(response, request) { Api.serverResultCallback(response, request) }
    function sendFirstRequestFromQueue() { Api.sendFirstRequestFromQueue() }
    function forwardConnectionError(request, errorObject) { Api.forwardConnectionError(request, errorObject) }
    function getSendRequestQueue() { return Api.getSendRequestQueue() }
    function setSendRequestQueue(queue) { Api.setSendRequestQueue(queue) }
    function addToSendRequestQueue(request) { Api.addToSendRequestQueue(request) }
    function isRequestWithActionInQueue(action, leaderboardKey) { return Api.isRequestWithActionInQueue(action, leaderboardKey) }
    function isWriteRequest(request) { return Api.isWriteRequest(request) }
    function storableCopy(request) { return Api.storableCopy(request) }
    function getEncryptedRequest(request) { return encrypt(JSON.stringify(request)) }
    function getUrlForPackageKey(key) { return Api.getUrlForPackageKey(key) }
    // Sends one request to see whether a lost connection is back.
    function retryConnection() { Api.sendWhileDisconnected(undefined) }

    // ---- players ----
    function authenticateLocalPlayer(user) {
        timestamp = 1;
        __authenticationToken = "";
        authenticated = false;
        send({ "action": "login", "device_id": user.deviceId, "platform": user.platform,
               "facebook_id": user.facebookId !== "" ? user.facebookId : undefined,
               "oauth_token": user.facebookToken !== "" ? user.facebookToken : undefined });
    }
    function disconnectDevice(user) { send({ "action": "disconnect_device", "device_id": user.deviceId }) }
    function deleteUserFacebookData(user) { send({ "action": "delete_user_facebook_data" }) }
    function updateUser(user) { send({ "action": "update_user", "screen_name": user.name, "picture_id": user.profileImageId }) }
    function getFriendCount() { send({ "action": "get_friend_count" }) }
    function getFriends(page, perPage) { send({ "action": "get_friends", "page": page, "per_page": perPage }) }

    // ---- achievements ----
    function incrementAchievement(identifier, amount) {
        send({ "action": "add_achievement_progress", "key": identifier, "amount": amount === undefined ? 1 : amount });
    }
    function getAllAchievements() { send({ "action": "get_achievements" }) }
    function getAchievementProgress() { send({ "action": "get_achievement_progress" }) }
    function saveAchievement(achievement) {
        var request = { "action": "save_achievement" };
        var fields = ["key", "target", "points", "name", "description", "icon", "data", "registered_on_facebook"];
        for (var i = 0; i < fields.length; ++i)
            request[fields[i]] = achievement[fields[i]];
        send(request);
    }

    // ---- scores ----
    function reportScore(score, leaderboard, challengeIdArray, sortOrder, data, useForFacebook) {
        send({ "action": "submit_score", "key": leaderboard === undefined ? defaultLeaderboardName : leaderboard,
               "value": score, "sort_order": sortOrder, "data": data, "challenge_ids": challengeIdArray,
               "use_for_facebook": useForFacebook });
    }
    function reportRelativeScore(score, leaderboard, challengeIdArray, data) {
        send({ "action": "add_score", "key": leaderboard === undefined ? defaultLeaderboardName : leaderboard,
               "value": score, "data": data, "challenge_ids": challengeIdArray });
    }
    function getUserScore(leaderboardArray, showFriendsOnly, timeLimit) {
        send({ "action": "get_user_scores", "keys": leaderboardArray, "friends_only": showFriendsOnly, "time_limit": timeLimit });
    }
    function getLeaderboardScores(leaderboard, showFriendsOnly, timeLimit, page, perPage, sortOrder) {
        send({ "action": "get_scores", "key": leaderboard === undefined ? defaultLeaderboardName : leaderboard,
               "friends_only": showFriendsOnly, "time_limit": timeLimit, "page": page, "per_page": perPage,
               "sort_order": sortOrder });
    }
    function getScoreHistory(leaderboard, page, perPage) {
        send({ "action": "get_score_history", "key": leaderboard === undefined ? defaultLeaderboardName : leaderboard,
               "page": page, "per_page": perPage });
    }

    // ---- key-value data: per player with the token, per game without ----
    function getValue(request) {
        var wire = withoutUndefined(request);
        wire.action = request.ignoreToken === true ? "get_data" : "get_user_data";
        sendRequest(wire);
    }
    function setValue(request) {
        var wire = withoutUndefined(request);
        wire.action = request.ignoreToken === true ? "set_data" : "set_user_data";
        if (typeof wire.value !== "string")
            wire.value = JSON.stringify(wire.value);
        sendRequest(wire);
    }

    // ---- challenges ----
    function createChallenge(challengedId) { send({ "action": "create_challenge", "challenged_id": challengedId }) }
    function acceptChallenge(challengeId) { send({ "action": "accept_challenge", "challenge_id": challengeId }) }
    function getChallenges(state, excludeChallengerId, page, perPage) {
        send({ "action": "get_challenges", "exclude_challenger_id": excludeChallengerId, "state": state, "page": page, "per_page": perPage });
    }
    function getUserChallenges(filter, state, page, perPage) {
        send({ "action": "get_user_challenges", "filter": filter, "state": state, "page": page, "per_page": perPage });
    }

    // ---- levels ----
    function saveLevel(params) {
        var request = {};
        for (var name in params) {
            if (name !== "levelId" && name !== "pictureId")
                request[name] = params[name];
        }
        request.action = "save_level";
        request.level_id = params.levelId;
        request.picture_id = params.pictureId;
        send(request);
    }
    function levelQuery(action, params) {
        params = params || {};
        var request = { "action": action, "page": params.page, "per_page": params.perPage, "order": params.order,
                        "fields": params.fields, "time_limit": params.timeLimit };
        if (action === "get_user_levels")
            request.filters = params.filters;
        return request;
    }
    function getLevels(params) { send(levelQuery("get_levels", params)) }
    function getUserLevels(params) { send(levelQuery("get_user_levels", params)) }
    function getUserBestLevels(params) { send({ "action": "get_user_best_levels", "time_limit": (params || {}).timeLimit }) }
    function getLevel(levelId) { send({ "action": "get_level", "level_id": levelId }) }
    function playLevel(levelId) { send({ "action": "play_level", "level_id": levelId }) }
    function downloadLevel(levelId) { send({ "action": "download_level", "level_id": levelId }) }
    function rateLevel(params) {
        send({ "action": "rate_level", "level_id": params.levelId, "quality": params.quality,
               "difficulty": params.difficulty, "favored": params.favored });
    }
    function deleteLevel(levelId) { send({ "action": "delete_level", "level_id": levelId }) }
}
