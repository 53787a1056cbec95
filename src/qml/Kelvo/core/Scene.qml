import QtQuick 2.15
import Kelvo 1.0

// One logical game view of a fixed size, the size the game is written in: it scales its children to the game
// window by its scale mode, sits in the window by its alignment and reports its horizontal scale to the window.
// Never bind width and height to the window's size.
Item {
    id: scene

    width: 480
    height: 320

    // Snapping raster for level editing; 1 disables snapping.
    property real gridSize: 16
    // "left", "center" or "right".
    property string sceneAlignmentX: "center"
    // "top", "center" or "bottom".
    property string sceneAlignmentY: "center"
    // Covers the whole game window, in scene coordinates.
    property alias gameWindowAnchorItem: gameWindowAnchorItem
    property real xScaleForScene: calculateXScaleForScene()
    property real yScaleForScene: calculateYScaleForScene()
    // Set it when the scene is not a direct child of the window it scales to.
    property var sceneGameWindow: typeof rootGameWindow !== "undefined" ? rootGameWindow : null
    // "letterbox", "zoomEven", "zoomStretch" or "none".
    property string scaleMode: sceneGameWindow ? sceneGameWindow.scaleMode : ""

    // The window's origin in scene coordinates, negated.
    property real __xOffsetForAbsoluteWindowCoordinates: x / xScaleForScene
    property real __yOffsetForAbsoluteWindowCoordinates: y / yScaleForScene

    // The offset is the item's own position, not part of the transform, so that the engine mirror gets it as an
    // ordinary position.
    x: calculateXForAlignment()
    y: calculateYForAlignment()
    visible: opacity > 0

    transform: Scale {
        xScale: scene.xScaleForScene
        yScale: scene.yScaleForScene
    }

    // Without a number (an unknown mode) the scales keep their values.
    function scalesForMode() {
        var scaleX = sceneGameWindow.width / width
        var scaleY = sceneGameWindow.height / height
        switch (scaleMode) {
        case "letterbox":
            return { x: Math.min(scaleX, scaleY), y: Math.min(scaleX, scaleY) }
        case "zoomEven":
            return { x: Math.max(scaleX, scaleY), y: Math.max(scaleX, scaleY) }
        case "zoomStretch":
            return { x: scaleX, y: scaleY }
        case "none":
            return { x: 1, y: 1 }
        }
        console.warn("ERROR: unknown scaleMode:", scaleMode)
        return { x: undefined, y: undefined }
    }

    function calculateXScaleForScene() {
        if (!sceneGameWindow) {
            console.log(KelvoLog.scenes, "Scene: returning 1 for the xScaleForScene, but sceneGameWindow was invalid! this is the scene:",
                        scene)
            return 1
        }
        return scalesForMode().x
    }

    function calculateYScaleForScene() {
        if (!sceneGameWindow)
            return 1
        return scalesForMode().y
    }

    function calculateXForAlignment() {
        if (!sceneGameWindow)
            return 0
        switch (sceneAlignmentX) {
        case "left":
            return 0
        case "center":
            return (sceneGameWindow.width - width * xScaleForScene) / 2
        case "right":
            return sceneGameWindow.width - width * xScaleForScene
        }
        console.warn("ASSERT: undefined sceneAlignmentX:", sceneAlignmentX)
        return undefined
    }

    function calculateYForAlignment() {
        if (!sceneGameWindow)
            return 0
        switch (sceneAlignmentY) {
        case "top":
            return 0
        case "center":
            return (sceneGameWindow.height - height * yScaleForScene) / 2
        case "bottom":
            return sceneGameWindow.height - height * yScaleForScene
        }
        console.warn("ASSERT: undefined sceneAlignmentY:", sceneAlignmentY)
        return undefined
    }

    function assignIfNumber(propertyName, value) {
        if (typeof value === "number" && !isNaN(value))
            scene[propertyName] = value
    }

    // The window learns the horizontal scale at once, whichever of the scene's bindings is updated first.
    function writeScaleToWindow(reporter) {
        var computedXScale = calculateXScaleForScene()
        if (typeof computedXScale !== "number" || sceneGameWindow.xScaleForActiveScene === computedXScale)
            return
        console.log(KelvoLog.scenes, "Scene: " + reporter + ": xScaleForScene(", computedXScale, ") is different than from GameWindow (",
                    sceneGameWindow.xScaleForActiveScene, ")")
        sceneGameWindow.xScaleForActiveScene = computedXScale
    }

    onSceneAlignmentXChanged: assignIfNumber("x", calculateXForAlignment())
    onSceneAlignmentYChanged: assignIfNumber("y", calculateYForAlignment())

    onXScaleForSceneChanged: {
        // The engine mirror reads the scale transform again on a width change.
        scene.widthChanged()
        if (!sceneGameWindow)
            return
        sceneGameWindow.xScaleForActiveScene = xScaleForScene
        sceneAlignmentXChanged()
    }
    onYScaleForSceneChanged: {
        scene.heightChanged()
        if (sceneGameWindow)
            sceneAlignmentYChanged()
    }

    onSceneGameWindowChanged: {
        console.log(KelvoLog.scenes, "Scene: onSceneGameWindowChanged changed to", sceneGameWindow)
        if (scaleMode === "" || !sceneGameWindow)
            return
        console.log(KelvoLog.scenes, "scaleMode is defined!")
        writeScaleToWindow("onSceneGameWindowChanged")
    }

    onScaleModeChanged: {
        if (sceneGameWindow)
            writeScaleToWindow("onScaleModeChanged")
    }

    // Keeps the mirror and the alignment current even when the scene sits inside a loader or deeper in the tree.
    Connections {
        target: scene.sceneGameWindow
        function onWidthChanged() {
            scene.widthChanged()
            scene.xScaleForSceneChanged()
        }
        function onHeightChanged() {
            scene.heightChanged()
            scene.yScaleForSceneChanged()
        }
    }

    Item {
        id: gameWindowAnchorItem
        x: -scene.__xOffsetForAbsoluteWindowCoordinates
        y: -scene.__yOffsetForAbsoluteWindowCoordinates
        width: scene.sceneGameWindow
               ? scene.width + (scene.sceneGameWindow.width - scene.width * scene.xScaleForScene) / scene.xScaleForScene
               : scene.width
        height: scene.sceneGameWindow
                ? scene.height + (scene.sceneGameWindow.height - scene.height * scene.yScaleForScene) / scene.yScaleForScene
                : scene.height
    }
}
