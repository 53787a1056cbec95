import QtQuick 2.15
import Kelvo 1.0

// One animation of a SpriteSequence: frames side by side in a strip picture, or named frames of a JSON sheet.
// With the engine the sprite manager draws and animates it in game time; without it, a timer steps the
// frames and the item clips the strip to one frame.
SpriteItem {
    id: sprite

    clip: true

    // Set by the sequence.
    property bool running: false
    // False once the engine drives the animation.
    property bool qmlAnimationTimerEnabled: true
    property alias source: image.source
    property real frameRate: 0
    property alias frameDuration: frameTimer.interval
    property int duration: 0
    property bool loop: to === ""
    property bool reverse: false
    property int frameCount: 1
    property string name
    property var frameNames
    property url spriteSheetFilename
    property alias frameWidth: sprite.width
    property alias frameHeight: sprite.height
    property int frameX: 0
    property int frameY: 0
    // 1-based column and row of the first frame in the strip; 0 leaves frameX and frameY as they are.
    property int startFrameColumn: 0
    property int startFrameRow: 0
    property string to
    property int repeatCount: 1
    property bool restoreOriginalFrame: true
    property bool mirrorX: false
    property bool mirrorY: false
    property int __frame: 0
    property int __repeatedCounter: 0
    property bool __completed: false
    property bool __updatingTiming: false

    signal animationFinished()
    signal spriteSheetFilenameHasChanged(url u)
    signal frameNumberChanged()
    // Starts the animation again from its first frame, also where a looping one was running.
    signal animationRestarted()

    function __frames() {
        return Math.max(1, frameCount)
    }

    // A frame rate or duration of 0 leaves the other values alone: no zero interval, no division by 0.
    function __timingFromFrameRate() {
        if (!(frameRate > 0))
            return
        frameDuration = Math.floor(1000 / frameRate)
        duration = frameDuration * __frames()
    }

    function __timingFromDuration() {
        if (!(duration > 0))
            return
        frameDuration = Math.floor(duration / __frames())
        if (frameDuration > 0)
            frameRate = 1000 / frameDuration
    }

    function __withTiming(update) {
        if (__updatingTiming)
            return
        __updatingTiming = true
        update()
        __updatingTiming = false
    }

    function setFrameNumber(frameNumber) {
        __frame = frameNumber
        frameNumberChanged()
    }

    function nextFrame() {
        __frame += 1
        if (__frame < frameCount)
            return
        if (loop) {
            __frame = 0
            return
        }
        __repeatedCounter += 1
        if (__repeatedCounter >= repeatCount) {
            running = false
            __repeatedCounter = 0
            __frame = restoreOriginalFrame ? 0 : Math.max(0, frameCount - 1)
            animationFinished()
        } else {
            __frame = 0
        }
    }

    function animationFinishedFromEngine() {
        animationFinished()
    }

    function updateFrameStartPosition() {
        if (!(frameWidth > 0 && frameHeight > 0))
            return
        if (startFrameColumn !== 0)
            frameX = (startFrameColumn - 1) * frameWidth
        if (startFrameRow !== 0)
            frameY = (startFrameRow - 1) * frameHeight
    }

    onRunningChanged: {
        if (running)
            __frame = 0
    }
    onFrameRateChanged: if (__completed) __withTiming(__timingFromFrameRate)
    onDurationChanged: if (__completed) __withTiming(__timingFromDuration)
    onStartFrameColumnChanged: if (startFrameColumn !== 0) frameX = (startFrameColumn - 1) * frameWidth
    onStartFrameRowChanged: if (startFrameRow !== 0) frameY = (startFrameRow - 1) * frameHeight
    onFrameWidthChanged: updateFrameStartPosition()
    onFrameHeightChanged: updateFrameStartPosition()
    onSpriteSheetFilenameChanged: spriteSheetFilenameHasChanged(spriteSheetFilename)

    Component.onCompleted: {
        __withTiming(function() {
            if (frameRate > 0) {
                __timingFromFrameRate()
            } else if (frameDuration > 0 && frameDuration !== frameTimer.__defaultInterval) {
                frameRate = 1000 / frameDuration
                duration = frameDuration * __frames()
            } else if (duration > 0) {
                frameDuration = Math.floor(duration / __frames())
            }
        })
        updateFrameStartPosition()
        __completed = true
    }

    Timer {
        id: frameTimer
        readonly property int __defaultInterval: 1000
        repeat: true
        running: sprite.qmlAnimationTimerEnabled && sprite.running && interval > 0 && sprite.frameCount > 0
        onTriggered: sprite.nextFrame()
    }

    Image {
        id: image
        readonly property bool __mirroredByTransform: typeof engineWrapper === "undefined"
        x: -sprite.frameX - sprite.frameWidth * sprite.__frame
        y: -sprite.frameY
        transform: [
            Rotation {
                origin.x: sprite.frameX + sprite.frameWidth * (sprite.__frame + 0.5)
                origin.y: sprite.frameY + sprite.frameHeight / 2
                axis { x: 0; y: 1; z: 0 }
                angle: sprite.mirrorX && image.__mirroredByTransform ? 180 : 0
            },
            Rotation {
                origin.x: sprite.frameX + sprite.frameWidth * (sprite.__frame + 0.5)
                origin.y: sprite.frameY + sprite.frameHeight / 2
                axis { x: 1; y: 0; z: 0 }
                angle: sprite.mirrorY && image.__mirroredByTransform ? 180 : 0
            }
        ]
    }
}
