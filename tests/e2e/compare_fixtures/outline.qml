import QtQuick

// The outline style in its own colour around the text.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 30; y: 90
        text: "Outline"
        color: "#000000"
        style: Text.Outline
        styleColor: "#00ffff"
        font.pixelSize: 40
    }
}
