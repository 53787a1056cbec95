import QtQuick 2.15
import Kelvo 1.0

// The root of every game: it holds the scenes, turns the active scene's scale into the image-file suffixes and the
// engine's content scale factor, forwards pause and resume, and owns the game-wide settings and utilities.
GameWindowItem {
    id: gameWindow

    objectName: "gameWindow"
    width: 960
    height: 640

    // The default scale mode of every Scene in the window.
    property string scaleMode: "letterbox"
    // The scene that holds key focus.
    property var activeScene
    property bool resolutionChangingWithKeysEnabled: typeof system !== "undefined" && system.desktopPlatform
    property bool displayFpsEnabled: typeof system !== "undefined" && system.debugBuild
    property alias fpsTextItem: fpsTextItem
    // The engine's frame rate, written by the engine wrapper once per frame.
    property real framesPerSecond: 0

    // Suffix -> rule. A suffix is usable from its scaleThreshold on, if the device's texture size reaches its
    // requiredMaxTextureSize; its images are internalContentScaleFactor times the logical size.
    property var contentScalingFileSuffixes: ({
        "-sd": { scaleThreshold: 1, internalContentScaleFactor: 1, requiredMaxTextureSize: 1024 },
        "-hd": { scaleThreshold: 2, internalContentScaleFactor: 2, requiredMaxTextureSize: 2048 },
        "-hd2": { scaleThreshold: 2.5, internalContentScaleFactor: 4, requiredMaxTextureSize: 4096 }
    })
    // The usable suffixes, best first; written only by calculateScaleImageSuffixList().
    property var __scaleImageSuffixList
    // The horizontal scale of the scene that wrote last.
    property real xScaleForActiveScene: 0

    property alias settings: settings
    property alias utils: utils
    property alias globalProperties: globalProperties
    // The view the window is shown in, once it is.
    readonly property var __viewWindow: Window.window

    signal applicationPaused()
    signal applicationResumed()

    focus: resolutionChangingWithKeysEnabled

    function hasEngineWrapper() {
        return typeof engineWrapper !== "undefined" && engineWrapper !== null
    }

    // An item made at run time gets its engine nodes.
    function loadItemWithEngine(item) {
        if (!hasEngineWrapper())
            return
        console.log(KelvoLog.scenes, "GameWindow: creating engine item in engineWrapper triggered by JavaScript code explicitly:", item)
        engineWrapper.createEngineTreeFromQmlTree(item)
    }

    function sortSuffixesBasedOnScaleThreshold(a, b) {
        return b.scaleThreshold - a.scaleThreshold
    }

    function calculateScaleImageSuffixList() {
        var maxTextureSize = system.maxTextureSize
        var usable = []
        for (var suffix in contentScalingFileSuffixes) {
            var rule = contentScalingFileSuffixes[suffix]
            if (!(xScaleForActiveScene >= rule.scaleThreshold))
                continue
            if (rule.requiredMaxTextureSize !== undefined && rule.requiredMaxTextureSize > maxTextureSize) {
                console.warn("GameWindow: the textures for this scalingFactor are not supported, because maxTextureSize is too low! maxTextureSize of device:",
                            maxTextureSize, ", required texSize for the contenScalingSuffix", suffix, ":",
                            rule.requiredMaxTextureSize)
                continue
            }
            usable.push({ suffix: suffix, scaleThreshold: rule.scaleThreshold })
        }
        usable.sort(sortSuffixesBasedOnScaleThreshold)
        // Always a new array, so that the change is announced.
        __scaleImageSuffixList = usable.map(function(entry) { return entry.suffix })
    }

    // Keeps the orientation: a square window counts as portrait.
    function updateDeclarativeViewWindowSize(biggerSide, smallerSide) {
        if (width > height) {
            width = biggerSide
            height = smallerSide
        } else {
            height = biggerSide
            width = smallerSide
        }
        console.log(KelvoLog.scenes, "GameWindow: changing screen resolution to", width, "*", height)
        KelvoApplication.updateWindowSize(Qt.size(width, height))
        resizeDesktopWindow(width, height)
        notifyChildrenOfSizeChange()
    }

    function reshape(newWidth, newHeight) {
        var reshaped = KelvoApplication.reshape(Qt.size(newWidth, newHeight))
        notifyChildrenOfSizeChange()
        return reshaped
    }

    // The engine mirror re-reads an item's width and height on a width change; a loader does not pass size
    // changes on to its item by itself.
    function notifyChildrenOfSizeChange() {
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            child.widthChanged()
            var isLoader = "item" in child && "sourceComponent" in child && "source" in child
            if (isLoader && child.item)
                child.item.widthChanged()
        }
    }

    function calculateScreenOrientationTranslationY() {
        return 0
    }

    function focusActiveScene() {
        if (activeScene)
            activeScene.forceActiveFocus()
    }

    onDisplayFpsEnabledChanged: setDisplayFPS(displayFpsEnabled)

    onActiveSceneChanged: focusActiveScene()
    // A scene focused while the document was still being created was not in the view yet.
    on__ViewWindowChanged: focusActiveScene()
    // Focus given to the window (the start-up focuses the document's root) goes on to the active scene; the
    // window still sees every key the scene leaves unaccepted.
    onActiveFocusChanged: {
        if (activeFocus)
            focusActiveScene()
    }

    onXScaleForActiveSceneChanged: {
        calculateScaleImageSuffixList()
        if (hasEngineWrapper())
            engineWrapper.setKelvoContentScaleFactor(xScaleForActiveScene)
    }

    Keys.onPressed: function(event) {
        if (system.publishBuild || !resolutionChangingWithKeysEnabled)
            return
        // The desktop host hands Escape on as the back key; a scene that handles the back key accepts it first.
        var escape = event.key === Qt.Key_Escape || (event.key === Qt.Key_Back && system.desktopPlatform)
        if (escape) {
            console.log(KelvoLog.scenes, "GameWindow: Escape pressed, quit application")
            event.accepted = true
            system.pauseGameForObject(gameWindow)
            Qt.quit()
            return
        }
        if (event.modifiers !== Qt.ControlModifier)
            return
        var deviceSizes = {}
        deviceSizes[Qt.Key_1] = [960, 640]
        deviceSizes[Qt.Key_2] = [480, 320]
        deviceSizes[Qt.Key_3] = [1136, 640]
        deviceSizes[Qt.Key_4] = [640, 360]
        deviceSizes[Qt.Key_5] = [854, 480]
        deviceSizes[Qt.Key_6] = [800, 480]
        deviceSizes[Qt.Key_7] = [1024, 768]
        var sides = deviceSizes[event.key]
        if (sides) {
            updateDeclarativeViewWindowSize(sides[0], sides[1])
            event.accepted = true
        } else if (event.key === Qt.Key_F) {
            fullscreen = !fullscreen
            event.accepted = true
        }
    }

    Connections {
        target: gameWindow.hasEngineWrapper() ? engineWrapper : null
        function onApplicationPaused() {
            console.log(KelvoLog.scenes, "GameWindow: applicationPaused()")
            gameWindow.applicationPaused()
        }
        function onApplicationResumed() {
            console.log(KelvoLog.scenes, "GameWindow: applicationResumed()")
            gameWindow.applicationResumed()
        }
    }

    Component.onCompleted: {
        // Only one renderer's frame rate is shown: the engine draws its own.
        if (hasEngineWrapper())
            fpsTextItem.visible = false
    }

    Text {
        id: fpsTextItem
        objectName: "fpsTextItem"
        visible: gameWindow.displayFpsEnabled
        x: 20
        y: 20
        z: 100
        // Fixed, so the layout does not change with the number of digits.
        width: 100
        color: "blue"
        text: visible && typeof avgFps !== "undefined" ? "fps: " + avgFps : ""
    }

    // What every CachedXMLHttpRequest of the game shares.
    Item {
        id: globalProperties
        property var currentlyReadFiles: ({})
        property var cachedFileReadResults: ({})
    }

    Settings {
        id: settings
    }

    Utils {
        id: utils
    }
}
