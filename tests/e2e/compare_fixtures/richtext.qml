import QtQuick

// RichText through Qt's document layout.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 20; y: 80; width: 280
        textFormat: Text.RichText
        text: "<p><b>Rich</b> text in <span style='color:#00ff00'>green</span> that wraps onto a second line</p>"
        color: "#00ff00"
        font.pixelSize: 20
        wrapMode: Text.WordWrap
    }
}
