import QtQuick

// Turns out of the screen's plane: a Flipable at 60 degrees about y, rectangles turned about y and x,
// and a child of a turned item that turns with it.
Rectangle {
    width: 320; height: 240
    color: "#181818"

    Flipable {
        x: 20; y: 20; width: 120; height: 90
        front: Rectangle { anchors.fill: parent; color: "#ff8000" }
        back: Rectangle { anchors.fill: parent; color: "#0080ff" }
        transform: Rotation { origin.x: 60; origin.y: 45; axis { x: 0; y: 1; z: 0 } angle: 60 }
    }
    Flipable {
        x: 180; y: 20; width: 120; height: 90
        front: Rectangle { anchors.fill: parent; color: "#ff8000" }
        back: Rectangle {
            anchors.fill: parent; color: "#0080ff"
            Rectangle { width: 40; height: 90; color: "#ffff00" }
        }
        transform: Rotation { origin.x: 60; origin.y: 45; axis { x: 0; y: 1; z: 0 } angle: 140 }
    }
    Rectangle {
        x: 20; y: 130; width: 120; height: 90
        color: "#40ff40"
        transform: Rotation { axis { x: 0; y: 1; z: 0 } angle: -50 }
        Rectangle { x: 60; y: 20; width: 40; height: 50; color: "#ff00ff" }
    }
    Rectangle {
        x: 180; y: 130; width: 120; height: 90
        color: "#ff4040"
        transform: [
            Rotation { origin.x: 60; origin.y: 45; axis { x: 1; y: 0; z: 0 } angle: 45 },
            Translate { x: 5 }
        ]
    }
}
