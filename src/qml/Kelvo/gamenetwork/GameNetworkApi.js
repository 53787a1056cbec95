// The request layer of the game network: one request in flight, the rest queued; connection errors detected and
// probed; every request encrypted with the game's secret. Imported by the request-layer component, whose
// properties (api.*) hold the state the network object reads.

var sendRequestQueue = [];

var writeActions = ["login", "submit_score", "add_score", "add_achievement_progress", "create_challenge",
                    "accept_challenge", "update_user", "disconnect_device", "delete_user_facebook_data",
                    "save_level", "play_level", "download_level", "rate_level", "delete_level"];

function isWriteRequest(request) {
    return request !== undefined && request !== null && writeActions.indexOf(request.action) >= 0;
}

function copyOf(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

// The request as it is kept in queues and on disk: no callback, no token.
function storableCopy(request) {
    var callback = request.callback;
    delete request.callback;
    var copy = copyOf(request);
    if (callback !== undefined)
        request.callback = callback;
    delete copy.token;
    return copy;
}

function sameRequest(a, b) {
    if (a === undefined || b === undefined)
        return false;
    return JSON.stringify(storableCopy(a)) === JSON.stringify(storableCopy(b));
}

// Secrets must not travel in the clear: only loopback addresses (development, tests) may use plain http.
function isAllowedUrl(url) {
    var match = /^(https?):\/\/(\[[^\]]+\]|[^\/:?#]+)/i.exec(String(url));
    if (!match)
        return false;
    if (match[1].toLowerCase() === "https")
        return true;
    var host = match[2].toLowerCase();
    return host === "localhost" || host === "[::1]" || /^127\.\d+\.\d+\.\d+$/.test(host);
}

function updateWaiting() {
    api.waitingForResponse = api.currentlySendingRequest !== undefined || sendRequestQueue.length > 0
            || api.pauseRequests || !api.initialized;
}

function getSendRequestQueue() {
    return sendRequestQueue;
}

function setSendRequestQueue(queue) {
    sendRequestQueue = queue || [];
    updateWaiting();
}

function addToSendRequestQueue(request) {
    sendRequestQueue.push(request);
    updateWaiting();
}

function isRequestWithActionInQueue(action, leaderboardKey) {
    for (var i = 0; i < sendRequestQueue.length; ++i) {
        var queued = sendRequestQueue[i];
        if (queued.action === action && (leaderboardKey === undefined || queued.key === leaderboardKey))
            return true;
    }
    return false;
}

function sendRequest(request) {
    if (!api.initialized || api.pauseRequests || api.currentlySendingRequest !== undefined) {
        addToSendRequestQueue(request);
        return;
    }
    if (api.connectionError) {
        sendWhileDisconnected(request);
        return;
    }
    if (api.simulateConnectionError) {
        forwardConnectionError(request, connectionErrorObject());
        return;
    }
    post(request);
}

// After a connection error only one request goes out to find out whether the connection is back. A read that
// failed first is simply tried again. A write that failed first waits in the offline queue by now, so the probe is
// the oldest stored write, taken out of that queue (sent once, and stored again if it fails); with nothing stored,
// a read probes by itself.
function sendWhileDisconnected(request) {
    var first = api.firstRequestForConnectionError;
    if (first !== undefined && !isWriteRequest(first)) {
        if (!sameRequest(request, first))
            forwardConnectionError(request, connectionErrorObject());
        post(first);
        return;
    }
    if (!isWriteRequest(request) && api.storedRequestCount() === 0) {
        post(request);
        return;
    }
    forwardConnectionError(request, connectionErrorObject());
    var stored = api.takeStoredRequests();
    if (stored.length === 0) {
        updateWaiting();
        return;
    }
    var probe = stored.shift();
    for (var i = 0; i < stored.length; ++i)
        sendRequestQueue.push(stored[i]);
    post(probe);
}

function sendFirstRequestFromQueue() {
    if (api.pauseRequests || api.currentlySendingRequest !== undefined || sendRequestQueue.length === 0) {
        updateWaiting();
        return;
    }
    sendRequest(sendRequestQueue.shift());
    updateWaiting();
}

function connectionErrorObject() {
    return { "code": 1, "errorType": "connectionError", "message": "Could not establish internet connection" };
}

function wireRequest(request) {
    var wire = storableCopy(request);
    if (api.authenticated && api.__authenticationToken !== "" && wire.ignoreToken !== true)
        wire.token = api.__authenticationToken;
    if (wire.action !== "login") {
        wire.timestamp = api.timestamp;
        api.timestamp = api.timestamp + 1;
    }
    wire.requestTimeStamp = Date.now();
    return wire;
}

function redacted(wire) {
    var copy = copyOf(wire);
    if (copy.token !== undefined)
        copy.token = "<redacted>";
    return JSON.stringify(copy);
}

function post(request) {
    api.currentlySendingRequest = request;
    api.waitingForResponse = true;
    if (!isAllowedUrl(api.url)) {
        console.warn("ERROR: KelvoGN: the hostingUrl must use https (plain http only for loopback addresses); nothing is sent to", api.url);
        forwardConnectionError(request, connectionErrorObject());
        return;
    }
    var wire = wireRequest(request);
    if (api.keepsDebugTexts)
        api.lastRequest = redacted(wire);
    var body = "data=" + encodeURIComponent(api.encrypt(JSON.stringify(wire)));
    var xhr = new XMLHttpRequest();
    xhr.onreadystatechange = function() {
        if (xhr.readyState !== XMLHttpRequest.DONE)
            return;
        finishPost(request, xhr.status, xhr.responseText);
    };
    xhr.open("POST", api.url);
    xhr.setRequestHeader("Content-type", "application/x-www-form-urlencoded");
    xhr.send(body);
}

function finishPost(request, status, body) {
    if (status === 200 && body !== "") {
        serverResultCallback(body, request);
        api.connectionError = false;
    } else if (status === 0) {
        forwardConnectionError(request, connectionErrorObject());
    } else if (status >= 400 && status <= 499) {
        handleBadRequest(request, body);
    } else {
        serverResultCallback(undefined, request);
    }
}

// A bad-request body is plain JSON that anybody on the way could have written: it is logged and finishes the
// request as an error, marked so that no destructive reaction runs on it.
function handleBadRequest(request, body) {
    var parsed;
    try {
        parsed = JSON.parse(body);
    } catch (e) {
        parsed = undefined;
    }
    var data = parsed && parsed.data ? parsed.data : { "code": 0, "message": String(body) };
    console.warn("ERROR: KelvoGN: The Server responded with bad request: <" + data.code + ">", data.message);
    console.warn("HINT: KelvoGN: Please check your gameId and secret properties in KelvoGameNetwork item!");
    api.connectionError = false;
    finishRequest(request, { "status": "error", "data": data, "untrusted": true });
}

function serverResultCallback(answer, request) {
    var response;
    if (answer !== undefined) {
        var plain = api.decrypt(answer);
        if (plain !== undefined) {
            if (api.keepsDebugTexts)
                api.lastResponse = plain.replace(/"token"\s*:\s*"[^"]*"/g, "\"token\":\"<redacted>\"");
            try {
                response = JSON.parse(plain);
            } catch (e) {
                response = undefined;
            }
            // Every answer of the service is an object; "null", a number or a list is no answer at all.
            if (response === null || typeof response !== "object" || Array.isArray(response))
                response = undefined;
        }
        if (response === undefined)
            console.warn("ERROR: KelvoGN: the answer to", request.action, "could not be decrypted or parsed");
    }
    finishRequest(request, response);
}

function finishRequest(request, response) {
    api.requestCounter = api.requestCounter + 1;
    if (response !== undefined) {
        var loggedIn = request.action === "login" && response.status === "success" && response.data
                && typeof response.data.token === "string";
        if (loggedIn)
            api.__authenticationToken = response.data.token;
        api.responseFinished(request, response);
        if (loggedIn)
            api.authenticated = true;
    }
    // Callers that keep their own queue (the web storage) learn about a request that got no answer, too.
    if (typeof request.callback === "function")
        request.callback(request, response);
    api.currentlySendingRequest = undefined;
    sendFirstRequestFromQueue();
    updateWaiting();
}

function forwardConnectionError(request, errorObject) {
    var report = true;
    if (!api.connectionError) {
        api.firstRequestForConnectionError = storableCopy(request);
        errorObject.firstTimeConnectionErrorOccured = true;
    } else {
        report = !sameRequest(request, api.firstRequestForConnectionError);
        errorObject.firstTimeConnectionErrorOccured = false;
    }
    api.connectionError = true;
    if (api.currentlySendingRequest === request)
        api.currentlySendingRequest = undefined;
    errorObject.serverRequest = request;
    if (report)
        api.error(errorObject);
    else
        api.connectionErrorRepeated(request);
    updateWaiting();
}

function getUrlForPackageKey(key) {
    var wire = wireRequest({ "action": "get_package", "key": key });
    return api.url + "?data=" + encodeURIComponent(api.encrypt(JSON.stringify(wire)));
}
