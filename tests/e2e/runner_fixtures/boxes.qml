import QtQuick

Rectangle {
    width: 320
    height: 240
    color: "#0000ff"

    Rectangle {
        x: 20; y: 30; width: 100; height: 50
        color: "#ff0000"
    }
    Rectangle {
        x: 200; y: 150; width: 60; height: 40
        color: "#00ff00"
    }
}
