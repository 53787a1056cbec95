import QtQuick

Rectangle {
    width: 320; height: 240
    color: "#000040"

    Text {
        objectName: "label"
        x: 30; y: 40
        text: "Kelvo"
        color: "#ffff00"
        font.pixelSize: 40
    }
    Text {
        objectName: "label"
        x: 60; y: 150
        text: "frames"
        color: "#00ffff"
        font.pixelSize: 24
    }
}
