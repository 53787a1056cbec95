// The offline queue of the network object: write requests that failed for want of a connection, kept in the local
// database so that they survive restarts, and sent again once the player is authenticated. Shares the scope of
// KelvoGameNetwork.qml.

var offlineSendingQueue = [];

function loadStoredQueue() {
    var stored = localStorage.getValue("offlineSendingQueue");
    if (stored === undefined || stored === null || !Array.isArray(stored)) {
        offlineSendingQueue = [];
        localStorage.setValue("offlineSendingQueue", []);
    } else {
        offlineSendingQueue = stored;
    }
}

function storeQueue() {
    localStorage.setValue("offlineSendingQueue", offlineSendingQueue);
}

function showDialog(title, text) {
    if (typeof nativeUtils !== "undefined" && nativeUtils)
        nativeUtils.displayMessageBox(title, text, 1);
    else
        console.log(title + ":", text);
}

function handleConnectionError(errorData, discard) {
    if (errorData.code === 2 && network.errorReportingLevel >= 1) {
        var response = errorData.serverResponse || {};
        var data = response.data || {};
        showDialog("GameNetwork Error", "An error occurred while connecting to the GameNetwork Server."
                   + "\n\nError Code: " + data.code + "\nError Message: " + data.message);
    } else if (errorData.code === 1 && network.errorReportingLevel >= 2 && errorData.firstTimeConnectionErrorOccured) {
        showDialog("Connection Error", "Could not connect to the internet. The services of Kelvo Game Network will be available again when you have internet access.");
    }
    if (discard === true)
        return;
    storeFailedRequest(errorData.serverRequest);
}

// The failed request and every write waiting behind it go to the stored queue in order; reads are dropped.
function storeFailedRequest(request) {
    if (api.isWriteRequest(request))
        offlineSendingQueue.push(api.storableCopy(request));
    var waiting = api.getSendRequestQueue();
    for (var i = 0; i < waiting.length; ++i) {
        if (api.isWriteRequest(waiting[i]))
            offlineSendingQueue.push(api.storableCopy(waiting[i]));
    }
    api.setSendRequestQueue([]);
    storeQueue();
}

function takeStoredRequests() {
    var taken = offlineSendingQueue;
    offlineSendingQueue = [];
    storeQueue();
    return taken;
}

// A stored login is stale once the player is authenticated: that login already happened.
function sendStoredRequests() {
    var taken = takeStoredRequests();
    for (var i = 0; i < taken.length; ++i) {
        if (!(taken[i].action === "login" && api.authenticated))
            api.sendRequest(taken[i]);
    }
}

// Writes still waiting in memory (behind a request in flight, a probe among them) must not be lost when the game
// quits. A write in flight is kept too (except a login: every start logs in):
// losing it is worse than the rare second copy of an answered one.
function storeAtExit() {
    var inFlight = api.currentlySendingRequest;
    var kept = [];
    if (api.isWriteRequest(inFlight) && inFlight.action !== "login")
        kept.push(api.storableCopy(inFlight));
    var waiting = api.getSendRequestQueue();
    for (var i = 0; i < waiting.length; ++i) {
        if (api.isWriteRequest(waiting[i]))
            kept.push(api.storableCopy(waiting[i]));
    }
    offlineSendingQueue = kept.concat(offlineSendingQueue);
    storeQueue();
}
