import QtQuick

// Two lines at most, the second elided.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 20; y: 60; width: 200
        text: "A long sentence that wraps over many lines and is cut after the second of them"
        color: "#ff8000"
        font.pixelSize: 20
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
