import QtQuick

// Qt Quick's SpriteSequence in game time: red and green last 100 ms each, so at 250 ms the first shows
// blue; the second goes from its start the shortest way to its goal. Blue and the goal last long, so the
// reference, put on them on the wall clock, still shows them when it is grabbed on a busy machine.
Rectangle {
    width: 320; height: 240; color: "#808080"
    SpriteSequence {
        objectName: "cycle"; x: 10; y: 10; width: 120; height: 120; interpolate: false
        Sprite { name: "red"; source: "sprites.png"; frameWidth: 24; frameHeight: 24; frameDuration: 100
                 to: { "green": 1 } }
        Sprite { name: "green"; source: "sprites.png"; frameX: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100
                 to: { "blue": 1 } }
        Sprite { name: "blue"; source: "sprites.png"; frameY: 24; frameWidth: 24; frameHeight: 24; frameDuration: 1000
                 to: { "red": 1 } }
    }
    SpriteSequence {
        objectName: "seeking"; x: 160; y: 10; width: 120; height: 120; interpolate: false; goalSprite: "yellow"
        Sprite { name: "red"; source: "sprites.png"; frameWidth: 24; frameHeight: 24; frameDuration: 100
                 to: { "green": 1, "yellow": 1 } }
        Sprite { name: "green"; source: "sprites.png"; frameX: 24; frameWidth: 24; frameHeight: 24; frameDuration: 100
                 to: { "red": 1 } }
        Sprite { name: "yellow"; source: "sprites.png"; frameX: 24; frameY: 24; frameWidth: 24; frameHeight: 24
                 frameDuration: 1000 }
    }
}
