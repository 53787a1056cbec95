import QtQuick 2.15

// Rounded corners, with and without border and gradient, and a circle.
Rectangle {
    width: 320; height: 240; color: "white"
    Rectangle { x: 10; y: 10; width: 140; height: 100; radius: 20; color: "orange" }
    Rectangle { x: 170; y: 10; width: 140; height: 100; radius: 30; color: "lightblue"; border.width: 6; border.color: "navy" }
    Rectangle {
        x: 10; y: 130; width: 140; height: 100; radius: 16
        gradient: Gradient {
            GradientStop { position: 0.0; color: "red" }
            GradientStop { position: 1.0; color: "blue" }
        }
    }
    Rectangle { x: 190; y: 130; width: 100; height: 100; radius: 50; color: "#8000a000" }
}
