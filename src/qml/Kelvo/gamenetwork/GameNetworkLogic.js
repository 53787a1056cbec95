// The network object's logic: start-up, authentication, answers and the player's data. Shares the scope of
// KelvoGameNetwork.qml (network, api, user, localStorage).

var swearWords = ["fuck", "shit", "cunt", "bitch", "asshole", "bastard", "whore", "nigger", "faggot", "wanker",
                  "pussy", "arschloch", "fotze", "wichser", "schlampe", "hure", "scheisse", "ficken", "hurensohn",
                  "missgeburt", "spast"];

function start() {
    if (network.clearAllUserDataAtStartup) {
        localStorage.clearAll();
        network.clearAllStoragesLocally();
    }
    if (network.clearOfflineSendingQueueAtStartup)
        localStorage.clearValue("offlineSendingQueue");
    network.userScores = localStorage.getValue("userScores");
    network.userAchievements = localStorage.getValue("userAchievements");
    user.setUserPropertiesFromMap(localStorage.getValue("userData"));
    Offline.loadStoredQueue();
    network.initialized = true;
    api.initialized = true;
    if (network.autoLogin) {
        if (user.facebookId !== "" && user.facebookToken !== "" && facebookUsable())
            network.facebookItem.openSession(false);
        authenticateLocalPlayer();
    }
}

function storeUserData() {
    localStorage.setValue("userData", user.getUserPropertyMap());
}

function authenticateLocalPlayer(forcedLogin) {
    if (forcedLogin === true) {
        user.authenticationToken = "";
        storeUserData();
    }
    if (user.authenticationToken !== "" && user.userId !== 0) {
        api.__authenticationToken = user.authenticationToken;
        api.timestamp = user.timestamp;
        if (!api.connectionError)
            api.authenticated = true;
        return;
    }
    api.authenticateLocalPlayer(user);
}

function sync() {
    if (api.authenticated)
        userGotAuthenticated();
    else
        authenticateLocalPlayer();
}

function userGotAuthenticated() {
    Scores.requestUserData();
    network.synchAllStorages();
    Offline.sendStoredRequests();
    network.userAuthenticated();
}

function connectionBack() {
    network.synchAllStorages();
    Offline.sendStoredRequests();
}

// A connection lost while authenticated is tried again when the game returns from the background.
function applicationResumed() {
    if (!network.initialized)
        return;
    if (!api.authenticated)
        authenticateLocalPlayer();
    else if (api.connectionError)
        api.retryConnection();
}

// The request layer keeps its token until the next login starts, so that a disconnect can still be sent.
function clearStoredToken() {
    user.authenticationToken = "";
    storeUserData();
}

// ---- answers ----

var actionsAnsweredWithAMap = ["login", "disconnect_device", "update_user", "get_friend_count", "get_friends",
                               "create_challenge", "accept_challenge", "get_challenges", "get_user_challenges"];

function isMap(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

function handleServerResponse(request, response) {
    if (response.status !== "success") {
        handleServerError(request, response);
        return;
    }
    var data = response.data;
    // These answers carry their data as an object: without one there is nothing to apply.
    if (actionsAnsweredWithAMap.indexOf(request.action) !== -1 && !isMap(data)) {
        console.warn("ERROR: KelvoGN: the answer to", request.action, "carries no data");
        return;
    }
    switch (request.action) {
    case "login":
        var record = data.user || {};
        if (data.oauth_token_valid !== undefined)
            record.oauth_token_valid = data.oauth_token_valid;
        if (data.oauth_token !== undefined)
            record.oauth_token = data.oauth_token;
        updateUserData(record, "login");
        break;
    case "disconnect_device":
        updateUserData(data, "disconnect");
        network.disconnectFacebookUserSuccessfullyFinished();
        break;
    case "delete_user_facebook_data":
        network.deleteFacebookDataSuccessfullyFinished();
        break;
    case "update_user":
        updateUserData(data, "update");
        break;
    case "get_friend_count":
        network.friendCount = data.friend_count !== undefined ? data.friend_count : data.count;
        break;
    case "get_friends":
        network.friends = data.friends;
        break;
    case "create_challenge":
        network.lastCreatedChallengeData = data;
        network.challengeCreated(data);
        break;
    case "accept_challenge":
        network.challengeAccepted(data);
        break;
    case "get_challenges":
        network.lastQueriedPublicChallengeList = data.challenges;
        break;
    case "get_user_challenges":
        storeUserChallenges(request, data);
        break;
    case "get_user_data": case "get_data": case "set_user_data": case "set_data":
        break;
    default:
        if (!Scores.handleServerResponse(request, data) && !Levels.handleServerResponse(request, data))
            console.warn("ERROR: KelvoGN: no handler for the answer to action", request.action);
    }
}

// Recovery from an error answer. An answer that came as a bad-request body is untrusted: it only finishes the
// request. A request causes at most one forced login, and a missing parameter drops it, so no answer can make the
// client log in for ever.
function handleServerError(request, response) {
    var code = isMap(response.data) ? response.data.code : undefined;
    var errorData = { "code": 2, "errorType": "serverResponseErrorStatus", "serverRequest": request,
                      "serverResponse": response, "message": "Server response has an error." };
    if (response.untrusted === true) {
        Offline.handleConnectionError(errorData, true);
        return;
    }
    if (code === 111 || code === 112) {
        Offline.handleConnectionError(errorData, true);
        clearStoredToken();
        disconnectFacebookUser();
        return;
    }
    var recoverable = code === 100 || code === 12 || code === 14 || code === 15;
    if (!recoverable || request.action === "login" || request.__forcedLoginDone === true) {
        Offline.handleConnectionError(errorData, true);
        return;
    }
    var kept = api.storableCopy(request);
    kept.__forcedLoginDone = true;
    errorData.serverRequest = kept;
    Offline.handleConnectionError(errorData, false);
    clearStoredToken();
    authenticateLocalPlayer(true);
}

function storeUserChallenges(request, data) {
    var challenges = Array.isArray(data.challenges) ? data.challenges : [];
    network.lastQueriedUserChallengeList = challenges;
    var withScores = challenges.filter(function(challenge) {
        return isMap(challenge) && challenge.challenger_score !== undefined && challenge.challenger_score !== null;
    });
    if (request.state === "completed" && request.filter === undefined)
        network.challengeHistory = withScores;
    else if (request.filter === "as_challenged" && request.state === "pending")
        network.openChallenges = withScores;
    else if (request.filter === "as_challenger" && request.state === "pending")
        network.pendingChallengesOfFriends = withScores;
}

function updateUserData(record, source) {
    var storedUser = localStorage.getValue("userData");
    var newUserId = record.id !== undefined && record.id !== null ? Number(record.id) : 0;
    user.userId = newUserId;
    user.name = record.name || "";
    user.firstName = record.first_name || "";
    user.lastName = record.last_name || "";
    user.profileImageUrl = record.profile_picture || "";
    user.profileImageId = record.picture_id || 0;
    user.facebookId = source === "disconnect" ? "" : (record.facebook_id || "");
    user.facebookToken = record.oauth_token || "";
    if (record.oauth_token_valid !== undefined) {
        user.facebookTokenValid = record.oauth_token_valid === true;
        if (!user.facebookTokenValid && user.facebookId !== "" && facebookUsable()) {
            if (network.facebookItem.sessionState !== "opened") {
                user.facebookId = "";
                user.facebookToken = "";
            } else if (!(user.facebookToken !== "" && !network.grantedFacebookWritePermissions)) {
                showWritePermissionDialogIfNotGrantedYet();
            }
        }
    }
    user.authenticationToken = api.__authenticationToken;
    if (storedUser && storedUser.userId !== undefined && storedUser.userId !== newUserId) {
        clearUserData();
        if (source === "disconnect")
            authenticateLocalPlayer(true);
        network.userIdChangedOrAboutToChange();
    }
    storeUserData();
    if (network.facebookIdGotChanged) {
        // The link exists only when the login's answer carries the Facebook id: a service may keep no id it
        // cannot check.
        if (source === "login" && user.facebookId !== "")
            network.facebookSuccessfullyConnected();
        else if (source === "disconnect")
            network.facebookSuccessfullyDisconnected();
        network.facebookIdGotChanged = false;
    }
}

function clearUserData() {
    network.challengeHistory = undefined;
    network.openChallenges = undefined;
    network.pendingChallengesOfFriends = undefined;
    network.lastQueriedUserChallengeList = undefined;
    network.friends = undefined;
    Scores.clearUserScoresAndAchievements();
    network.userInitiallyInSync = false;
}

// ---- friends and challenges ----

function showFriendList() {
    api.getFriends(1, network.defaultPerPageCount);
    showChallengeView("friendList");
}

function showChallenges(filter, state) {
    api.getUserChallenges(filter, state);
    showChallengeView();
}

function showChallengeView() {
    if (network.gameNetworkView)
        network.gameNetworkView.show("challenge");
    else if (network.challengeView)
        network.challengeView.visible = true;
}

// ---- user names ----

function isUserNameSet(name) {
    if (name === undefined || name === null)
        return false;
    var text = String(name);
    return text.length > 0 && !(text.charAt(0) >= "0" && text.charAt(0) <= "9");
}

function isValidUserInput(text) {
    if (text === undefined || text === null || String(text).length === 0)
        return false;
    var value = String(text);
    if (!/^[ !-~]+$/.test(value))
        return false;
    var lower = value.toLowerCase();
    for (var i = 0; i < swearWords.length; ++i) {
        if (lower.indexOf(swearWords[i]) >= 0)
            return false;
    }
    return true;
}

function updateUserName(newUserName) {
    if (newUserName === undefined || newUserName === null || String(newUserName) === "")
        return false;
    var lower = String(newUserName).toLowerCase();
    if (!isUserNameSet(lower) || lower.indexOf("me (") >= 0 || lower.indexOf("player") >= 0 || !isValidUserInput(lower))
        return false;
    user.name = String(newUserName);
    storeUserData();
    api.updateUser(user);
    return true;
}

function getDisplayNameFromUserName(name, userObject) {
    var text = name === undefined || name === null ? "" : String(name);
    if (text.length > 0 && text.charAt(0) >= "0" && text.charAt(0) <= "9")
        text = qsTr("Player ") + text;
    if (userObject && userObject.id !== undefined && user.userId !== 0 && Number(userObject.id) === user.userId)
        text = qsTr("Me") + " (" + text + ")";
    return text;
}

// ---- Facebook, through the "facebook" plug-in object (never on desktop platforms) ----

function facebookUsable() {
    if (network.facebookItem === undefined || network.facebookItem === null)
        return false;
    return !(typeof system !== "undefined" && system && system.desktopPlatform === true);
}

function connectFacebookUser() {
    if (!facebookUsable())
        return;
    var item = network.facebookItem;
    if (item.sessionState === "opened") {
        item.getGraphRequest("me");
        return;
    }
    if (item.sessionState === "failed")
        item.closeSession();
    item.openSession(true);
}

function copyPermissions() {
    var permissions = network.facebookItem.permissions || [];
    network.grantedFacebookPermissions = permissions;
    network.grantedFacebookReadPermissions = permissions.indexOf("email") >= 0 && permissions.indexOf("read_friendlists") >= 0;
    network.grantedFacebookWritePermissions = permissions.indexOf("publish_actions") >= 0;
}

function facebookSessionStateChanged(sessionState) {
    if (!facebookUsable())
        return;
    copyPermissions();
    var item = network.facebookItem;
    if (sessionState === "opened") {
        if (!item.accessToken) {
            network.facebookConnectionError({ "errorId": "noAccessTokenAfterOpenSession" });
            return;
        }
        if (user.facebookId !== "") {
            var dialogShown = network.askForWritePermissionsAtFacebookConnect && showWritePermissionDialogIfNotGrantedYet();
            if (!dialogShown)
                loginWithFacebookCredentials(user.facebookId, item.accessToken);
        } else {
            item.getGraphRequest("me");
        }
    } else if (sessionState === "failed") {
        network.facebookConnectionError({ "errorId": "sessionFailed" });
    } else if (sessionState === "error") {
        network.facebookConnectionError({ "errorId": "sessionError" });
    }
}

function facebookGraphAnswer(graphPath, resultState, result) {
    if (graphPath !== "me")
        return;
    var answer = typeof result === "string" ? JSON.parse(result) : result;
    if (resultState === "success" && answer && answer.id) {
        var item = network.facebookItem;
        var hadId = user.facebookId !== "";
        if (String(answer.id) !== user.facebookId)
            network.facebookIdGotChanged = true;
        user.facebookId = String(answer.id);
        if (item.accessToken && network.autoLoginFacebook && !hadId
                && !(network.askForWritePermissionsAtFacebookConnect && showWritePermissionDialogIfNotGrantedYet()))
            loginWithFacebookCredentials(user.facebookId, item.accessToken);
    } else if (user.facebookId === "") {
        network.facebookConnectionError({ "errorId": "facebookIdFetchFailed" });
    }
}

// Asks for publishing rights; true when a dialog was shown.
function showWritePermissionDialogIfNotGrantedYet() {
    if (user.facebookId === "" || !facebookUsable())
        return false;
    var item = network.facebookItem;
    if (item.sessionState !== "opened") {
        connectFacebookUser();
        return true;
    }
    if ((item.permissions || []).indexOf("publish_actions") >= 0)
        return false;
    item.postGraphRequest("", {});
    return true;
}

function facebookPostAnswer(graphPath, resultState, result) {
    var item = network.facebookItem;
    copyPermissions();
    if (!item.accessToken) {
        network.facebookConnectionError({ "errorId": "postGraphRequestFinishedButTokenNotSet" });
        return;
    }
    if (!network.grantedFacebookWritePermissions) {
        network.facebookConnectionError({ "errorId": "writePermissionsNotGranted" });
        loginWithFacebookCredentials(user.facebookId, item.accessToken);
    } else if (network.autoLoginFacebook) {
        loginWithFacebookCredentials(user.facebookId, item.accessToken);
    }
}

function loginWithFacebookCredentials(facebookId, facebookToken) {
    var changed = String(facebookId) !== user.facebookId || String(facebookToken) !== user.facebookToken;
    if (String(facebookId) !== user.facebookId)
        network.facebookIdGotChanged = true;
    user.facebookId = String(facebookId);
    user.facebookToken = String(facebookToken);
    storeUserData();
    authenticateLocalPlayer(changed);
}

function disconnectFacebookUser(clearLocalData, clearServerDataOfFacebookUser) {
    if (facebookUsable())
        network.facebookItem.closeSession();
    clearUserData();
    network.userIdChangedOrAboutToChange();
    if (clearServerDataOfFacebookUser === true)
        api.deleteUserFacebookData(user);
    if (clearLocalData !== false)
        network.clearAllStoragesLocally();
    api.disconnectDevice(user);
    if (user.facebookId !== "")
        network.facebookIdGotChanged = true;
    user.facebookId = "";
    user.facebookToken = "";
    storeUserData();
}
