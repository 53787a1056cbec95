import QtQuick

// Items that clip their children: axis-aligned, scaled, rotated, nested, and one that stops clipping.
Rectangle {
    width: 320; height: 240
    color: "#202020"

    Item {
        x: 20; y: 20; width: 80; height: 60
        clip: true
        Rectangle { x: -20; y: 30; width: 140; height: 80; color: "#ff4040" }
    }
    Rectangle {
        x: 150; y: 30; width: 100; height: 60
        color: "#4040ff"
        rotation: 30
        clip: true
        Rectangle { x: 50; y: -40; width: 120; height: 80; color: "#ffff40" }
    }
    Item {
        x: 30; y: 130; width: 60; height: 60
        scale: 1.5
        clip: true
        Rectangle { x: 30; y: 30; width: 80; height: 80; color: "#40ff40" }
    }
    Rectangle {
        x: 180; y: 140; width: 100; height: 80
        color: "#808080"
        rotation: -25
        clip: true
        Item {
            x: 20; y: 20; width: 120; height: 30
            rotation: 40
            clip: true
            Rectangle { x: -40; y: -40; width: 200; height: 200; color: "#ff40ff" }
        }
    }
    Item {
        x: 120; y: 200; width: 20; height: 10
        clip: false
        Rectangle { width: 50; height: 30; color: "#40ffff" }
    }
}
