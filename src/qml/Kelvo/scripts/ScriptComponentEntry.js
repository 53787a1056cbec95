// The behaviour script of one ScriptComponent. Every ScriptComponent imports its own copy of this script, and the
// behaviour file is included into it: its functions and variables live here, one set per component.

var completed = false;
var hasUpdateFunction = false;

// Only scripts that ship with the game run: resources and files on this machine. Code from anywhere else (a
// server, a network share) is refused.
function isLocalScriptUrl(url) {
    var match = /^([A-Za-z][A-Za-z0-9+.-]*):(\/\/([^\/]*))?/.exec(url);
    if (!match)
        return false;
    var scheme = match[1].toLowerCase();
    var host = match[3] === undefined ? "" : match[3].toLowerCase();
    if (scheme === "qrc")
        return true;
    return scheme === "file" && (host === "" || host === "localhost");
}

function include(url) {
    if (!isLocalScriptUrl(url)) {
        console.warn("ERROR: ScriptComponent: only qrc: and local file: scripts are included, not '" + url + "'");
        return false;
    }
    console.log(KelvoLog.scripts, "including source file '" + url + "' from ScriptComponent");
    var result = Qt.include(url);
    if (result.status !== result.OK) {
        console.warn("ERROR AT READING SOURCE FILE, NOT FOUND!");
        return false;
    }
    return true;
}

// url: the absolute script URL, or "" when none is set.
function initialize(url, ownerName) {
    completed = true;
    console.log(KelvoLog.scripts, "ScriptComponentEntry.initialize()");
    if (url !== "")
        include(url);
    else
        console.warn("ASSERT! no file name specified for ScriptComponent " + ownerName);
    console.log(KelvoLog.scripts, "typeof(onInitialize)", typeof onInitialize);
    if (typeof onInitialize === "function") {
        console.log(KelvoLog.scripts, "onInitialize function found!");
        onInitialize();
    }
    if (typeof onUpdate === "function")
        hasUpdateFunction = true;
}

function update() {
    if (hasUpdateFunction)
        onUpdate();
}
