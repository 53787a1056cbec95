import QtQuick 2.15
import Kelvo 1.0

// Reads a JSON file once per game and shares the parsed content with every other requester of the same file,
// through the game window's globalProperties. A read that fails (no such file, not JSON) is handed to every
// requester waiting for it as `error` ({code, message}); a later parseFile() of the file tries again.
Item {
    id: request

    // The parsed content once available.
    property var result
    // {code, message} when the shared read failed; code is the HTTP status (0 for a local file) or -1 for text
    // that is not JSON.
    property var error
    property string __filename

    // rootGameWindow is the game's GameWindow document; tools know it only as its native base.
    // qmllint disable type
    readonly property var __shared: typeof rootGameWindow !== "undefined" && rootGameWindow
                                    ? rootGameWindow.globalProperties : null
    // qmllint enable type

    // A relative name is taken relative to the document the requester is declared in.
    function parseFile(filename) {
        console.log(KelvoLog.files, "CachedXMLHttpRequest: parseFile() called for filename", filename)
        __filename = Qt.resolvedUrl(String(filename), request)
        result = undefined
        error = undefined
        if (!__shared) {
            console.warn("CachedXMLHttpRequest: ERROR: no rootGameWindow, the file cannot be read:", filename)
            return
        }
        if (__shared.currentlyReadFiles[__filename] !== undefined)
            return
        if (takeCachedEntry(false))
            return
        readFile(__filename)
    }

    // True once the file's entry is taken. A failure is handed only to the requesters that waited for that read.
    function takeCachedEntry(failureAccepted) {
        var entry = __shared.cachedFileReadResults[__filename]
        if (entry === undefined || (entry.error !== undefined && !failureAccepted))
            return false
        if (entry.error !== undefined)
            error = entry.error
        else
            result = entry.result
        return true
    }

    function readFile(file) {
        var cached = __shared.cachedFileReadResults
        if (cached[file] !== undefined) {
            // An earlier failure, tried again: nobody waiting for this read may take it.
            delete cached[file]
            __shared.cachedFileReadResults = cached
        }
        var reading = __shared.currentlyReadFiles
        reading[file] = true
        __shared.currentlyReadFiles = reading

        console.log(KelvoLog.files, "CachedXMLHttpRequest: send a request for parsing the json file", file)
        var xhr = new XMLHttpRequest()
        xhr.onreadystatechange = function() {
            if (xhr.readyState !== XMLHttpRequest.DONE)
                return
            var entry = { filename: file }
            try {
                if (xhr.responseText === "" && xhr.status !== 200)
                    entry.error = { code: xhr.status, message: "the file could not be read: " + file }
                else
                    entry.result = JSON.parse(xhr.responseText)
            } catch (parseError) {
                entry.error = { code: -1, message: "the file is not valid JSON: " + file + ": " + parseError.message }
            }
            storeEntry(file, entry)
        }
        xhr.open("GET", file)
        xhr.send()
    }

    function storeEntry(file, entry) {
        if (entry.error !== undefined)
            console.warn("CachedXMLHttpRequest: ERROR:", entry.error.message)
        else
            console.log(KelvoLog.files, "CachedXMLHttpRequest: store cached entry for filename", file)
        if (!__shared)
            return
        // The mark goes first: waiting requesters take a failure only once nobody reads the file any more.
        var reading = __shared.currentlyReadFiles
        delete reading[file]
        __shared.currentlyReadFiles = reading
        var cached = __shared.cachedFileReadResults
        cached[file] = entry
        __shared.cachedFileReadResults = cached
    }

    Connections {
        target: request.__shared
        function onCachedFileReadResultsChanged() {
            if (request.result === undefined && request.error === undefined && request.__filename !== "")
                request.takeCachedEntry(true)
        }
    }
}
