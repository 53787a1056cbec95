import QtQuick 2.15
import Kelvo 1.0

// One still frame of a JSON sprite sheet, named by `source` (a frame name such as "tree.png", not a file).
SpriteSequenceFromFile {
    id: spriteImage

    property string source
    property alias singleSprite: sprite
    property alias mirrorX: sprite.mirrorX
    property alias mirrorY: sprite.mirrorY

    Sprite {
        id: sprite
        name: "singleSprite"
        frameNames: [spriteImage.source]
    }
}
