import QtQuick

Rectangle {
    width: 320
    height: 240
    color: "#000000"

    // After 30 frames of 1/60 s the box has gone half way: its left edge at x = 150.
    Rectangle {
        y: 100; width: 20; height: 20
        color: "#ffffff"
        NumberAnimation on x { from: 0; to: 300; duration: 1000 }
    }
}
