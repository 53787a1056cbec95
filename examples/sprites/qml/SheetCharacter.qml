import QtQuick 2.15
import Kelvo 1.0

// A character whose walk cycle comes from a JSON sprite sheet: the engine reads the sheet, finds its
// picture and plays the named frames.
SpriteImageItem {
    id: character
    property url sheet
    property alias frameNames: walk.frameNames
    property alias frameDuration: walk.frameDuration

    property url spriteSheetSource
    property url spriteSheetSourceForJsonFile
    property url modifiedSpriteSheetFilename: sheet
    property url filename: sheet
    property Item currentAnimation: walk
    signal animationChanged(string name)
    // Once the engine side knows the sheet's picture, the sprite gets its sheet.
    onSpriteSheetSourceForJsonFileChanged: walk.spriteSheetFilename = modifiedSpriteSheetFilename

    SpriteItem {
        id: walk
        property url source
        property url spriteSheetFilename
        signal spriteSheetFilenameHasChanged(url u)
        onSpriteSheetFilenameChanged: spriteSheetFilenameHasChanged(spriteSheetFilename)
        property var frameNames: []
        property int frameCount
        property int frameX
        property int frameY
        property int frameWidth
        property int frameHeight
        property int frameDuration: 150
        property bool loop: true
        property int repeatCount: 1
        property bool restoreOriginalFrame
        property bool mirrorX
        property bool mirrorY
        property bool running: true
        property bool qmlAnimationTimerEnabled: true
    }
}
