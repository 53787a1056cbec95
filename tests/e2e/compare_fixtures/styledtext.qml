import QtQuick

// StyledText tags are formats, not letters.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 20; y: 100
        textFormat: Text.StyledText
        text: "<b>Score</b> <font color='#ff0000'>red</font> <i>words</i>"
        color: "#ffffff"
        font.pixelSize: 22
    }
}
