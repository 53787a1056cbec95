import QtQuick

// A scrolled, clipped flickable: its content is offset and cut at the flickable's bounds.
Rectangle {
    width: 320; height: 240
    color: "#303030"

    Flickable {
        x: 40; y: 30; width: 200; height: 150
        contentWidth: 200
        contentHeight: 400
        contentY: 60
        clip: true

        Rectangle { x: 0; y: 0; width: 200; height: 100; color: "#ff4040" }
        Rectangle { x: 0; y: 100; width: 200; height: 100; color: "#40ff40" }
        Rectangle { x: 0; y: 200; width: 200; height: 100; color: "#4040ff" }
        Rectangle { x: 0; y: 300; width: 200; height: 100; color: "#ffff40" }
    }
}
