// Level requests and their answers. Shares the scope of KelvoGameNetwork.qml.

// An id of 0, undefined or null names no level: nothing is sent.
function withLevelId(functionName, levelId, send) {
    if (!levelId) {
        console.warn("ERROR: KelvoGN:", functionName, "needs a level id other than 0 or undefined, nothing is sent");
        return;
    }
    send(levelId);
}

function saveLevel(params) {
    var copy = {};
    for (var name in params)
        copy[name] = params[name];
    if (copy.data !== undefined && typeof copy.data !== "string")
        copy.data = JSON.stringify(copy.data);
    api.saveLevel(copy);
}

function rateLevel(params) {
    if (!params || !params.levelId) {
        console.warn("ERROR: KelvoGN: rateLevel needs a levelId other than 0 or undefined, nothing is sent");
        return;
    }
    api.rateLevel(params);
}

function setCurrentLevel(record) {
    network.currentLevelId = record.id || 0;
    var data = record.data;
    try {
        data = JSON.parse(record.data);
    } catch (e) {
        data = record.data;
    }
    network.currentLevelData = data;
    network.currentLevelName = record.name || "";
    network.currentLevelDataVerbose = record;
}

// True when the action is a level action.
function handleServerResponse(request, data) {
    var levelSignals = { "save_level": network.levelSaved, "get_level": network.levelLoaded,
                         "play_level": network.levelPlayed, "download_level": network.levelDownloaded,
                         "rate_level": network.levelRated };
    if (levelSignals[request.action] !== undefined) {
        setCurrentLevel(data || {});
        levelSignals[request.action](network.currentLevelId);
        return true;
    }
    switch (request.action) {
    case "get_levels":
        network.allLevels = withRequest(data, request);
        network.levelsLoaded();
        return true;
    case "get_user_levels":
        network.userLevels = withRequest(data, request);
        network.userLevelsLoaded();
        return true;
    case "get_user_best_levels":
        var best = data || {};
        best.time_limit = request.time_limit;
        network.userBestLevels = best;
        network.userBestLevelsLoaded();
        return true;
    case "delete_level":
        network.currentLevelId = 0;
        network.currentLevelData = {};
        network.currentLevelName = "";
        network.currentLevelDataVerbose = {};
        if (data !== true)
            console.warn("ERROR: KelvoGN: deleting the level", request.level_id, "was not confirmed");
        network.levelDeleted(request.level_id);
        return true;
    }
    return false;
}

function withRequest(data, request) {
    var result = data || {};
    result.request = request;
    return result;
}
