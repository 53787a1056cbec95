import QtQuick 2.15
import Kelvo 1.0

// A character animated from a horizontal strip of equal frames.
SpriteImageItem {
    id: character
    property url strip
    property alias frameCount: bounce.frameCount
    property alias frameWidth: bounce.frameWidth
    property alias frameHeight: bounce.frameHeight
    property alias frameDuration: bounce.frameDuration

    property url spriteSheetSource: strip
    property Item currentAnimation: bounce
    signal animationChanged(string name)

    SpriteItem {
        id: bounce
        property url source
        property url spriteSheetFilename
        property var frameNames: []
        property int frameCount: 1
        property int frameX
        property int frameY
        property int frameWidth
        property int frameHeight
        property int frameDuration: 120
        property bool loop: true
        property int repeatCount: 1
        property bool restoreOriginalFrame
        property bool mirrorX
        property bool mirrorY
        property bool running: true
        property bool qmlAnimationTimerEnabled: true
    }
}
