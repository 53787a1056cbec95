import QtQuick 2.15

// Vertical, horizontal and translucent gradients, with a stop in the middle.
Rectangle {
    width: 320; height: 240; color: "white"
    Rectangle {
        x: 10; y: 10; width: 140; height: 220
        gradient: Gradient {
            GradientStop { position: 0.0; color: "red" }
            GradientStop { position: 0.5; color: "lime" }
            GradientStop { position: 1.0; color: "blue" }
        }
    }
    Rectangle {
        x: 170; y: 10; width: 140; height: 100
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "black" }
            GradientStop { position: 1.0; color: "yellow" }
        }
    }
    Rectangle { x: 170; y: 130; width: 140; height: 100; color: "navy" }
    Rectangle {
        x: 170; y: 130; width: 140; height: 100
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00ffffff" }
            GradientStop { position: 1.0; color: "white" }
        }
    }
}
