import QtQuick 2.15
import Kelvo 1.0

// Picks the file of a picture or sheet for the content scale: the name with the best usable suffix of the
// game window ("-sd", "-hd", "-hd2"), chosen once the scale factor is valid, and never switched afterwards.
ContentScaleFactorObject {
    id: chooser

    property var scaleImageSuffixList: __gameWindow ? __gameWindow.__scaleImageSuffixList : undefined
    property real internalScaleFactorForMultiResImages: 1
    property url filename
    property string modifiedFilename: ""

    readonly property var __gameWindow: typeof rootGameWindow !== "undefined" ? rootGameWindow : null
    readonly property var __suffixRules: __gameWindow ? __gameWindow.contentScalingFileSuffixes : undefined

    function __scaleFactorValid() {
        return typeof contentScaleFactorValid !== "undefined" && contentScaleFactorValid
    }

    // The suffix keys in the order the game wrote them.
    function __suffixKeys() {
        var keys = []
        if (__suffixRules)
            for (var key in __suffixRules)
                keys.push(key)
        return keys
    }

    function modifyFilenameBasedOnSceneScale(name) {
        if (modifiedFilename !== "")
            return
        if (!__scaleFactorValid())
            return
        if (!scaleImageSuffixList || scaleImageSuffixList.length === 0)
            return
        var text = name ? String(name) : ""
        if (text === "") {
            console.log("ContentScaleFileChooser: filename is undefined")
            return
        }
        var dot = text.lastIndexOf(".")
        var base = dot >= 0 ? text.substring(0, dot) : text
        var ending = dot >= 0 ? text.substring(dot) : ""
        var keys = __suffixKeys()
        for (var i = 0; i < keys.length; ++i) {
            var at = base.lastIndexOf(keys[i])
            if (at >= 0) {
                base = base.substring(0, at)
                break
            }
        }
        var suffix = scaleImageSuffixList[0]
        var rule = __suffixRules ? __suffixRules[suffix] : undefined
        var factor = rule && rule.internalContentScaleFactor > 0 ? rule.internalContentScaleFactor : 1
        internalScaleFactorForMultiResImages = 1 / factor
        modifiedFilename = base + suffix + ending
    }

    onFilenameChanged: modifyFilenameBasedOnSceneScale(filename)
    // A chooser that has no file yet waits for one quietly.
    onContentScaleFactorBecameValid: {
        if (String(filename) !== "")
            modifyFilenameBasedOnSceneScale(filename)
    }
    onScaleImageSuffixListChanged: {
        if (String(filename) !== "" && __scaleFactorValid())
            modifyFilenameBasedOnSceneScale(filename)
    }
    Component.onCompleted: {
        if (String(filename) !== "")
            modifyFilenameBasedOnSceneScale(filename)
    }
}
