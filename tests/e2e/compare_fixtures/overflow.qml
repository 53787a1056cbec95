import QtQuick

// Text taller than its item is not cut at the item's height; a wrap mode without width keeps every word.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 20; y: 40; width: 200; height: 20
        text: "First line\nsecond line\nthird line"
        color: "#ffffff"
        font.pixelSize: 24
    }
    Text {
        x: 20; y: 180
        text: "Every word stays"
        color: "#ff00ff"
        font.pixelSize: 20
        wrapMode: Text.WordWrap
    }
}
