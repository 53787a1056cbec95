import QtQuick

// Vertical and horizontal alignment inside a box larger than the text.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 20; y: 20; width: 280; height: 200
        text: "Bottom right"
        color: "#ffff00"
        font.pixelSize: 24
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignBottom
    }
}
