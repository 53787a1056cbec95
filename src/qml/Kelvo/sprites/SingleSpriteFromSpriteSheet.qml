import QtQuick 2.15
import Kelvo 1.0

// One still frame of a strip picture, given by its rectangle or by its column and row.
SpriteSequence {
    running: false

    property alias frameWidth: sprite.frameWidth
    property alias frameHeight: sprite.frameHeight
    property alias frameX: sprite.frameX
    property alias frameY: sprite.frameY
    property alias startFrameColumn: sprite.startFrameColumn
    property alias startFrameRow: sprite.startFrameRow
    property alias mirrorX: sprite.mirrorX
    property alias mirrorY: sprite.mirrorY
    property alias singleSprite: sprite

    Sprite {
        id: sprite
        name: "singleSprite"
        frameCount: 1
    }
}
