import QtQuick 2.15

// Colour alpha in every form QML writes it; "transparent" shows what is below.
Rectangle {
    width: 320; height: 240; color: "#3060a0"
    Rectangle { x: 20; y: 20; width: 140; height: 120; color: "#80ff0000" }
    Rectangle { x: 90; y: 70; width: 140; height: 120; color: Qt.rgba(1, 1, 0, 0.5) }
    Rectangle { x: 200; y: 30; width: 100; height: 100; color: "transparent" }
    Rectangle { x: 30; y: 170; width: 260; height: 50; color: "#40ffffff"; opacity: 0.5 }
}
