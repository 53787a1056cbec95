import QtQuick

// Translucency, hidden items and z order among siblings.
Rectangle {
    width: 320; height: 240
    color: "#ffffff"

    Rectangle { x: 20; y: 20; width: 120; height: 120; color: "#0000ff" }
    Rectangle { x: 60; y: 60; width: 120; height: 120; color: "#ff0000"; opacity: 0.5 }

    Rectangle { x: 200; y: 20; width: 80; height: 80; color: "#00a000"; z: 2 }
    Rectangle { x: 230; y: 50; width: 80; height: 80; color: "#a000a0"; z: 1 }

    Rectangle { x: 200; y: 160; width: 60; height: 60; color: "#000000"; visible: false }
    Item {
        opacity: 0.5
        Rectangle { x: 20; y: 190; width: 150; height: 40; color: "#000000" }
    }
    Rectangle {
        x: 270; y: 170; width: 40; height: 60; color: "#ff8000"
        Rectangle { x: 10; y: 10; width: 20; height: 20; color: "#0080ff"; z: -1 }
    }
}
