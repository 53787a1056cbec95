import QtQuick

// Rotation and scale about the default transform origin (the centre), and about a corner.
Rectangle {
    width: 320; height: 240
    color: "#101010"

    Rectangle {
        x: 40; y: 40; width: 80; height: 40
        color: "#ff8000"
        rotation: 30
    }
    Rectangle {
        x: 200; y: 30; width: 60; height: 60
        color: "#00c0ff"
        scale: 1.5
    }
    Rectangle {
        x: 60; y: 150; width: 100; height: 40
        color: "#c000ff"
        rotation: -20
        transformOrigin: Item.TopLeft
        Rectangle { x: 10; y: 10; width: 30; height: 20; color: "#ffffff" }
    }
    Rectangle {
        x: 220; y: 150; width: 60; height: 60
        color: "#80ff80"
        rotation: 45
        scale: 0.75
    }
}
