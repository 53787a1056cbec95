import QtQuick

// A TextInput with part of its text selected, and a TextEdit of two lines.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    TextInput {
        x: 20; y: 30; width: 280
        text: "selected and typed"
        color: "#ffff00"
        selectionColor: "#ff0000"
        selectedTextColor: "#ffffff"
        font.pixelSize: 24
        Component.onCompleted: select(0, 8)
    }
    TextEdit {
        x: 20; y: 120; width: 280
        text: "An edit box\nof two lines"
        color: "#00ffff"
        font.pixelSize: 24
    }
}
