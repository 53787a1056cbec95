import QtQuick

// Group opacity: overlapping children drawn once at half opacity through a layer, beside the same
// children without a layer, where each is translucent on its own.
Rectangle {
    width: 320; height: 240
    color: "#ffffff"

    Rectangle { x: 0; y: 100; width: 320; height: 40; color: "#000080" }
    Item {
        x: 20; y: 40; width: 130; height: 160
        opacity: 0.5
        layer.enabled: true
        Rectangle { width: 90; height: 90; color: "#ff0000" }
        Rectangle { x: 40; y: 40; width: 90; height: 90; color: "#00a000" }
    }
    Item {
        x: 170; y: 40; width: 130; height: 160
        opacity: 0.5
        Rectangle { width: 90; height: 90; color: "#ff0000" }
        Rectangle { x: 40; y: 40; width: 90; height: 90; color: "#00a000" }
    }
}
