import QtQuick

Rectangle {
    width: 320; height: 240
    color: "#000000"

    Text {
        x: 20; y: 90
        text: "Bold"
        color: "#ff8000"
        font.pixelSize: 48
        font.bold: true
    }
}
