import QtQuick 2.15
import Kelvo 1.0
import "../scripts/ScriptComponentEntry.js" as ScriptComponentEntry

// Loads an entity's behaviour from a script file: its onInitialize() runs when the component completes, its
// onUpdate() on every update(), and its other functions are reached through script().
ComponentBase {
    id: scriptComponent

    // Relative URLs are resolved against the document that sets them.
    property url javaScriptSourceUrl
    property var scriptFile: ScriptComponentEntry

    function update() {
        ScriptComponentEntry.update()
    }

    function script() {
        return ScriptComponentEntry
    }

    function __resolvedSourceUrl() {
        return String(javaScriptSourceUrl) === "" ? "" : String(Qt.resolvedUrl(javaScriptSourceUrl, scriptComponent))
    }

    onJavaScriptSourceUrlChanged: {
        if (ScriptComponentEntry.completed && String(javaScriptSourceUrl) !== "")
            ScriptComponentEntry.include(__resolvedSourceUrl())
    }

    Component.onCompleted: ScriptComponentEntry.initialize(__resolvedSourceUrl(), parent ? parent.objectName : "")
}
