import QtQuick 2.15
import Kelvo 1.0
import "UrlResolution.js" as UrlResolution

// An endless background: two pictures (or one, mirrored) side by side scroll at `movementVelocity` pixels per
// second of game time, at `ratio` of that speed, and each picture that has scrolled past jumps to the far end.
Item {
    id: background
    objectName: "parallaxScrollingBackgroundItem"

    property url sourceImage: ""
    property url sourceImage2: ""
    property alias image: image1
    property bool mirrorSecondImage: String(sourceImage2) === ""
    property var movementVelocity: Qt.point(0, 0)
    property var ratio: Qt.point(1, 1)
    property bool running: true

    readonly property real __inverseRatioX: ratio.x !== 0 ? 1 / ratio.x : 1
    readonly property real __inverseRatioY: ratio.y !== 0 ? 1 / ratio.y : 1
    readonly property real __w1: image1.width
    readonly property real __h1: image1.height
    readonly property real __w2: image2.width
    readonly property real __h2: image2.height
    readonly property int __totalWidth: (__w1 + __w2) * 2 * __inverseRatioX
    readonly property int __totalHeight: (__h1 + __h2) * 2 * __inverseRatioY
    readonly property real __signX: movementVelocity.x > 0 ? -1 : (movementVelocity.x < 0 ? 1 : 0)
    readonly property real __signY: movementVelocity.y > 0 ? -1 : (movementVelocity.y < 0 ? 1 : 0)
    readonly property url __firstSource: UrlResolution.resolvedAgainst(sourceImage, background)
    readonly property url __secondSource: String(sourceImage2) !== ""
                                          ? UrlResolution.resolvedAgainst(sourceImage2, background) : __firstSource
    readonly property var __layers: [parallaxItem, parallaxItem2, parallaxItem3, parallaxItem4]

    function resetBackgrounds() {
    }

    function __placeLayers() {
        var ix = __inverseRatioX, iy = __inverseRatioY
        var w1 = __w1, w2 = __w2, h1 = __h1, h2 = __h2
        parallaxItem.x = 0
        parallaxItem.limiterX = w1 * 1.5 * ix
        parallaxItem2.x = __signX * w1 * ix
        parallaxItem2.limiterX = (w1 + w2 * 1.5) * ix
        parallaxItem3.x = __signX * (w1 + w2) * ix
        parallaxItem3.limiterX = (w1 * 2.5 + w2) * ix
        parallaxItem4.x = __signX * (w1 * 2 + w2) * ix
        parallaxItem4.limiterX = (w1 * 2 + w2 * 2.5) * ix
        parallaxItem.y = 0
        parallaxItem.limiterY = h1 * 1.5 * iy
        parallaxItem2.y = __signY * h1 * iy
        parallaxItem2.limiterY = (h1 + h2 * 1.5) * iy
        parallaxItem3.y = __signY * (h1 + h2) * iy
        parallaxItem3.limiterY = (h1 * 2.5 + h2) * iy
        parallaxItem4.y = __signY * (h1 * 2 + h2) * iy
        parallaxItem4.limiterY = (h1 * 2 + h2 * 2.5) * iy
    }

    function __wrapX() {
        for (var k = 0; k < __layers.length; ++k) {
            var layer = __layers[k]
            if (movementVelocity.x > 0 && mover.x > layer.limiterX) {
                layer.x -= __totalWidth
                layer.limiterX += __totalWidth
            } else if (!(movementVelocity.x > 0) && mover.x < -layer.limiterX) {
                layer.x += __totalWidth
                layer.limiterX += __totalWidth
            }
        }
    }

    function __wrapY() {
        for (var k = 0; k < __layers.length; ++k) {
            var layer = __layers[k]
            if (movementVelocity.y > 0 && mover.y > layer.limiterY) {
                layer.y -= __totalHeight
                layer.limiterY += __totalHeight
            } else if (!(movementVelocity.y > 0) && mover.y < -layer.limiterY) {
                layer.y += __totalHeight
                layer.limiterY += __totalHeight
            }
        }
    }

    // Game time in seconds: the animation runs on the engine's frame clock.
    property real __clock
    property real __lastClock: 0
    NumberAnimation on __clock {
        from: 0
        to: 3600
        duration: 3600000
        loops: Animation.Infinite
        paused: !background.running
    }
    on__ClockChanged: {
        var dt = __clock - __lastClock
        if (dt < 0)
            dt += 3600
        __lastClock = __clock
        if (movementVelocity.x !== 0)
            mover.x += movementVelocity.x * dt
        if (movementVelocity.y !== 0)
            mover.y += movementVelocity.y * dt
    }

    Item {
        id: mover
        objectName: "mover"
        onXChanged: background.__wrapX()
        onYChanged: background.__wrapY()

        ParallaxItem {
            id: parallaxItem
            objectName: "parallaxItem"
            property real limiterX: 0
            property real limiterY: 0
            ratio: background.ratio
            MultiResolutionImage { id: image1; objectName: "image1"; source: background.__firstSource }
        }
        ParallaxItem {
            id: parallaxItem2
            objectName: "parallaxItem2"
            property real limiterX: 0
            property real limiterY: 0
            ratio: background.ratio
            MultiResolutionImage {
                id: image2
                objectName: "image2"
                source: background.__secondSource
                mirrorX: background.mirrorSecondImage && background.movementVelocity.x !== 0
                mirrorY: background.mirrorSecondImage && background.movementVelocity.y !== 0
            }
        }
        ParallaxItem {
            id: parallaxItem3
            objectName: "parallaxItem3"
            property real limiterX: 0
            property real limiterY: 0
            ratio: background.ratio
            MultiResolutionImage { id: image3; objectName: "image3"; source: background.__firstSource }
        }
        ParallaxItem {
            id: parallaxItem4
            objectName: "parallaxItem4"
            property real limiterX: 0
            property real limiterY: 0
            ratio: background.ratio
            MultiResolutionImage {
                id: image4
                objectName: "image4"
                source: background.__secondSource
                mirrorX: background.mirrorSecondImage && background.movementVelocity.x !== 0
                mirrorY: background.mirrorSecondImage && background.movementVelocity.y !== 0
            }
        }
    }

    on__W1Changed: __placeLayers()
    on__W2Changed: __placeLayers()
    on__H1Changed: __placeLayers()
    on__H2Changed: __placeLayers()
    onMovementVelocityChanged: __placeLayers()
    Component.onCompleted: __placeLayers()
}
