// Scores, leaderboards and achievements of the network object: local values first (kept in the local database),
// server answers last. Shares the scope of KelvoGameNetwork.qml.

function copyOf(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

function boardKey(leaderboard) {
    if (leaderboard === undefined || leaderboard === null)
        return network.currentActiveLeaderboard;
    return typeof leaderboard === "string" ? leaderboard : JSON.stringify(leaderboard);
}

function storeScores(scores) {
    localStorage.setValue("userScores", scores);
    network.userScores = scores;
}

function storeAchievements(list) {
    localStorage.setValue("userAchievements", list);
    network.userAchievements = list;
}

function isBetter(score, current, sortOrder) {
    if (sortOrder === undefined || sortOrder === "highest_is_best")
        return score > current;
    if (sortOrder === "lowest_is_best")
        return score < current;
    return false;
}

// A stored highscore never gets worse: 0 is a score like any other, and the sort order decides.
function reportScore(relative, score, leaderboard, challengeIdArray, sortOrder, data, useForFacebook) {
    var key = boardKey(leaderboard);
    var scores = copyOf(localStorage.getValue("userScores")) || {};
    var entry = scores[key];
    var hasCurrent = entry !== undefined && entry.value !== undefined && entry.value !== null && !isNaN(Number(entry.value));
    if (entry === undefined)
        entry = { "pos": -1, "value": -1 };
    var current = hasCurrent ? Number(entry.value) : undefined;
    var highscore;
    if (relative)
        highscore = (hasCurrent ? current : 0) + Number(score);
    else if ((sortOrder === undefined || sortOrder === "highest_is_best" || sortOrder === "lowest_is_best")
             && (!hasCurrent || isBetter(Number(score), current, sortOrder)))
        highscore = Number(score);
    if (highscore !== undefined) {
        entry.value = highscore;
        scores[key] = entry;
        storeScores(scores);
        network.newHighscore(key, highscore);
    }
    var apiLeaderboard = leaderboard === undefined || leaderboard === null ? network.currentActiveLeaderboard : key;
    if (relative) {
        api.reportRelativeScore(score, apiLeaderboard, challengeIdArray, data);
    } else {
        if (network.askForWritePermissionsAtScoreOrAchievementSubmit)
            Logic.showWritePermissionDialogIfNotGrantedYet();
        api.reportScore(score, apiLeaderboard, challengeIdArray, sortOrder, data, useForFacebook !== false);
        if (network.gameCenterItem && network.gameCenterItem.authenticated) {
            if (leaderboard === undefined)
                network.gameCenterItem.reportScore(score);
            else
                network.gameCenterItem.reportScore(score, key);
        }
    }
}

function recordFor(leaderboard) {
    var scores = network.userScores;
    if (!scores)
        return undefined;
    return scores[boardKey(leaderboard)];
}

function userHighscoreForLeaderboard(leaderboard, asInteger) {
    var record = recordFor(leaderboard);
    if (!record || record.value === undefined || record.value === null)
        return 0;
    var value = Number(record.value);
    return asInteger ? Math.round(value) : value;
}

function userPositionForLeaderboard(leaderboard) {
    var record = recordFor(leaderboard);
    if (!record || record.pos === undefined || record.pos === null || Number(record.pos) < 0)
        return -1;
    return Number(record.pos) + 1;
}

function userTotalPlayersForLeaderboard(leaderboard) {
    var record = recordFor(leaderboard);
    if (!record || !record.total_scores)
        return -1;
    return Number(record.total_scores);
}

function requestUserData() {
    api.getUserScore(undefined, undefined, undefined);
    api.getAchievementProgress();
}

// Whether a score write for the board still waits (queued, in flight or stored offline).
function scoreWritePending(key) {
    var pending = api.getSendRequestQueue().concat(Offline.offlineSendingQueue);
    if (api.currentlySendingRequest !== undefined)
        pending.push(api.currentlySendingRequest);
    for (var i = 0; i < pending.length; ++i) {
        var request = pending[i];
        if ((request.action === "submit_score" || request.action === "add_score") && request.key === key)
            return true;
    }
    return false;
}

function checkUserInitiallyInSync() {
    if (!network.userInitiallyInSync && !api.waitingForResponse && network.userScoresInitiallySynced
            && network.userAchievementsInitiallySynced)
        network.userInitiallyInSync = true;
}

function clearUserScoresAndAchievements() {
    network.userScores = undefined;
    network.userAchievements = undefined;
    network.pageForRequestMetaData = undefined;
    localStorage.clearValue("userScores");
    localStorage.clearValue("userAchievements");
    if (network.leaderboardView && network.leaderboardView.clearAllLeaderboards)
        network.leaderboardView.clearAllLeaderboards();
}

// True when the action is one of scores or achievements.
function handleServerResponse(request, data) {
    switch (request.action) {
    case "submit_score": case "add_score":
        scoreAnswer(request, data || {});
        return true;
    case "get_user_scores":
        userScoresAnswer(data || {});
        return true;
    case "get_scores":
        leaderboardAnswer(request, data || {});
        return true;
    case "get_score_history":
        network.lastScoreHistory = data;
        return true;
    case "add_achievement_progress":
        achievementProgressAnswer(data || {});
        return true;
    case "get_achievement_progress":
        allAchievementProgressAnswer(data || []);
        return true;
    case "get_achievements":
        network.serverAchievements = data;
        return true;
    case "save_achievement":
        api.getAchievementProgress();
        return true;
    }
    return false;
}

function scoreAnswer(request, data) {
    var key = request.key;
    var scores = copyOf(network.userScores) || {};
    var entry = scores[key];
    if (entry !== undefined && entry.value !== undefined) {
        var inSync = !api.isRequestWithActionInQueue(request.action, key);
        if (inSync && (entry.value != data.value || entry.pos != data.pos)) {
            entry.value = data.value;
            entry.pos = data.pos;
            if (data.total_scores !== undefined)
                entry.total_scores = data.total_scores;
            entry.updated_at = data.updated_at;
            storeScores(scores);
        }
        if (inSync)
            network.userScoreInSync(key, data.value);
    }
    if (request.challenge_ids !== undefined) {
        var challenges = data.challenges;
        if (!Array.isArray(challenges)) {
            console.warn("ERROR: KelvoGN: the score answer carries no challenges for the challenge ids", JSON.stringify(request.challenge_ids));
        } else {
            for (var i = 0; i < challenges.length; ++i) {
                var state = challenges[i].state;
                if (state === "completed")
                    network.challengeCompleted(challenges[i]);
                else if (state === "pending" || state === "public")
                    network.challengeWithScoreSubmitted(challenges[i]);
                else
                    console.warn("ERROR: KelvoGN: a challenge in state", state, "came with the score answer");
            }
        }
    }
    if (data.changed === true)
        network.newHighscoreAfterServerApproval(key, data.value, data.value_change, data.pos + 1, data.pos_change);
}

// The service's records replace the local ones, except for boards with a score not yet submitted: those keep
// the local result until their own answer arrives.
function userScoresAnswer(data) {
    var local = network.userScores || {};
    var merged = copyOf(data) || {};
    for (var key in local) {
        if (scoreWritePending(key))
            merged[key] = local[key];
    }
    storeScores(merged);
    network.userScoresInitiallySynced = true;
    checkUserInitiallyInSync();
}

// ---- leaderboard lists ----

function pagingRecord(action, leaderboard, friendsOnly, timeLimit) {
    var all = network.pageForRequestMetaData;
    var path = [action, leaderboard, String(friendsOnly === true), String(timeLimit || 0)];
    for (var i = 0; i < path.length; ++i) {
        if (!all)
            return undefined;
        all = all[path[i]];
    }
    return all;
}

function storePagingRecord(action, leaderboard, friendsOnly, timeLimit, record) {
    var all = copyOf(network.pageForRequestMetaData) || {};
    var path = [action, leaderboard, String(friendsOnly === true), String(timeLimit || 0)];
    var node = all;
    for (var i = 0; i < path.length - 1; ++i) {
        if (node[path[i]] === undefined)
            node[path[i]] = {};
        node = node[path[i]];
    }
    node[path[path.length - 1]] = record;
    network.pageForRequestMetaData = all;
}

function getLeaderboardScores(leaderboard, timeLimit, friendsOnly) {
    var key = boardKey(leaderboard);
    var record = pagingRecord("get_scores", key, friendsOnly, timeLimit);
    var page = record ? record.page : 1;
    var perPage = record ? record.perPage : network.defaultPerPageCount;
    api.getLeaderboardScores(key, friendsOnly === true, timeLimit || 0, page, perPage);
}

function loadMore(request) {
    var key = boardKey(request.leaderboard);
    var record = pagingRecord("get_scores", key, request.friendsOnly, request.timeLimit);
    var page = record ? record.page : 1;
    var perPage = (record ? record.perPage : 0) + network.defaultPerPageCount;
    api.getLeaderboardScores(key, request.friendsOnly === true, request.timeLimit || 0, page, perPage);
}

function leaderboardAnswer(request, data) {
    var record = {
        "page": data.page, "perPage": data.per_page, "totalCount": data.total_count,
        "showLoadMoreButton": data.total_count > data.per_page, "perSinglePage": network.defaultPerPageCount,
        "lastUpdated": String(Date.now()), "pos": data.pos === undefined || data.pos === null ? -1 : data.pos,
        "value": data.value
    };
    storePagingRecord("get_scores", request.key, request.friends_only, request.time_limit, record);
    if (network.leaderboardView && network.leaderboardView.updateLeaderboard)
        network.leaderboardView.updateLeaderboard(request, data, record);
}

function showLeaderboard(leaderboard, timeFrame, showImmediately) {
    if (leaderboard !== undefined)
        network.currentActiveLeaderboard = boardKey(leaderboard);
    var view = network.leaderboardView;
    if (view) {
        if (timeFrame !== undefined)
            view.timeFrame = timeFrame;
        if (showImmediately !== false)
            view.visible = true;
    }
    if (network.gameNetworkView)
        network.gameNetworkView.show("leaderboard");
}

// ---- achievements ----

function getAchievementFromKey(key) {
    for (var i = 0; i < network.achievements.length; ++i) {
        if (network.achievements[i].key === key)
            return network.achievements[i];
    }
    return undefined;
}

function toISODateString(date) {
    function two(n) { return n < 10 ? "0" + n : String(n); }
    return date.getUTCFullYear() + "-" + two(date.getUTCMonth() + 1) + "-" + two(date.getUTCDate()) + "T"
            + two(date.getUTCHours()) + ":" + two(date.getUTCMinutes()) + ":" + two(date.getUTCSeconds()) + "Z";
}

function incrementAchievement(key, amount, bannerVisible) {
    if (!amount)
        amount = 1;
    var declared = getAchievementFromKey(key);
    if (declared === undefined) {
        console.warn("ERROR: KelvoGN: reportAchievement: the achievement with key", key, "was not found in the achievements property!");
        return;
    }
    var list = copyOf(network.userAchievements) || [];
    var index = -1;
    for (var i = list.length - 1; i >= 0; --i) {
        if (list[i].achievement && list[i].achievement.key === key) {
            index = i;
            break;
        }
    }
    var record = index >= 0 ? list[index] : { "achievement": { "key": key } };
    if (record.awarded_at) {
        console.log("KelvoGN: incrementAchievement() was called for an already awarded achievement; thus the achievement is not updated on the server");
        return;
    }
    record.counter = !record.counter ? amount : record.counter + amount;
    if (record.counter > declared.target)
        record.counter = declared.target;
    var unlocked = record.counter >= declared.target;
    if (unlocked)
        record.awarded_at = toISODateString(new Date());
    if (index >= 0)
        list[index] = record;
    else
        list.push(record);
    storeAchievements(list);
    if (unlocked)
        network.achievementUnlocked(key);
    if (network.askForWritePermissionsAtScoreOrAchievementSubmit)
        Logic.showWritePermissionDialogIfNotGrantedYet();
    api.incrementAchievement(key, amount);
    if (network.gameCenterItem && network.gameCenterItem.authenticated)
        network.gameCenterItem.reportAchievement(key, declared.percent * 100, bannerVisible === true);
}

function unlockAchievement(key, bannerVisible) {
    var declared = getAchievementFromKey(key);
    if (declared === undefined) {
        console.warn("ERROR: KelvoGN: unlockAchievement was called for key", key, "which is not in the achievements");
        return;
    }
    incrementAchievement(key, declared.target, bannerVisible);
}

function showAchievements() {
    api.getAchievementProgress();
    if (network.achievementView)
        network.achievementView.visible = true;
    else
        console.warn("ERROR: KelvoGameNetwork: no achievementDelegate set, but showAchievements is called");
    if (network.gameNetworkView)
        network.gameNetworkView.show("achievement");
}

function achievementProgressAnswer(record) {
    var stored = localStorage.getValue("userAchievements");
    if (Array.isArray(stored) && record.achievement) {
        var answer = copyOf(record);
        delete answer.just_awarded;
        for (var i = 0; i < stored.length; ++i) {
            if (stored[i].achievement && stored[i].achievement.key === record.achievement.key)
                stored[i] = answer;
        }
        storeAchievements(stored);
    }
    if (record.just_awarded === true && record.achievement)
        network.achievementUnlockedAfterServerApproval(record.achievement.key);
}

function allAchievementProgressAnswer(list) {
    localStorage.setValue("userAchievements", list);
    if (network.achievementView && network.achievementView.registerAchievements)
        network.achievementView.registerAchievements(list);
    else
        console.log("ERROR: no achievementDelegate found in handleServerResponse");
    network.userAchievements = list;
    network.userAchievementsInitiallySynced = true;
    checkUserInitiallyInSync();
}
