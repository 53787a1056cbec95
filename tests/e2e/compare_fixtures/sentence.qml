import QtQuick

// A line of several words stays one line, as wide as Qt Quick lays it out.
Rectangle {
    width: 320; height: 240
    color: "#000000"

    Text {
        x: 12; y: 100
        text: "Qt Quick items, drawn by the engine"
        color: "#ffffff"
        font.pixelSize: 18
    }
}
