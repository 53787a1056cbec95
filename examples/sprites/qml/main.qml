import QtQuick 2.15
import Kelvo 1.0

// Sprites drawn by the engine: a hero walking from a JSON sheet (trimmed and turned frames), a slime
// bouncing from a strip, a crowd of heroes sharing one batch, and static images by fill mode.
Rectangle {
    id: root
    width: 480
    height: 320
    color: "#24324a"

    Text {
        x: 16; y: 10
        text: "Kelvo sprites"
        color: "white"
        font.pixelSize: 22
    }

    SheetCharacter {
        id: hero
        y: 120
        sheet: Qt.resolvedUrl("assets/hero.json")
        frameNames: ["hero_walk_0.png", "hero_walk_1.png", "hero_walk_2.png", "hero_walk_3.png"]
        NumberAnimation on x { from: 40; to: 400; duration: 6000; loops: Animation.Infinite }
    }

    StripCharacter {
        x: 220; y: 200
        strip: Qt.resolvedUrl("assets/slime.png")
        frameCount: 4; frameWidth: 32; frameHeight: 32
    }

    // A crowd from the same sheet: all of them are drawn through one batch.
    SheetCharacter { x: 40; y: 250; sheet: Qt.resolvedUrl("assets/hero.json"); frameDuration: 90
        frameNames: ["hero_walk_2.png", "hero_walk_3.png", "hero_walk_0.png", "hero_walk_1.png"] }
    SheetCharacter { x: 100; y: 250; sheet: Qt.resolvedUrl("assets/hero.json"); frameDuration: 120
        frameNames: ["hero_walk_1.png", "hero_walk_2.png", "hero_walk_3.png", "hero_walk_0.png"] }
    SheetCharacter { x: 160; y: 250; sheet: Qt.resolvedUrl("assets/hero.json"); frameDuration: 150
        frameNames: ["hero_walk_0.png", "hero_walk_1.png", "hero_walk_2.png", "hero_walk_3.png"] }

    // The same strip as a static picture: fitted and centred, and repeated.
    Rectangle { x: 300; y: 40; width: 160; height: 60; color: "#31405c" }
    Image {
        x: 300; y: 40; width: 160; height: 60
        fillMode: Image.PreserveAspectFit
        source: "assets/slime.png"
    }
    Image {
        x: 300; y: 110; width: 160; height: 32
        fillMode: Image.Tile
        source: "assets/slime.png"
    }
}
