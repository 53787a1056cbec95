import QtQuick 2.15

// Borders inside the edges, over fills that are opaque, translucent and absent.
Rectangle {
    width: 320; height: 240; color: "#e0e0e0"
    Rectangle { x: 10; y: 10; width: 140; height: 100; color: "lightgreen"; border.width: 6; border.color: "black" }
    Rectangle { x: 170; y: 10; width: 140; height: 100; color: "#80ff0000"; border.width: 10; border.color: "navy" }
    Rectangle { x: 10; y: 130; width: 140; height: 100; color: "transparent"; border.width: 8; border.color: "red" }
    Rectangle { x: 170; y: 130; width: 140; height: 100; color: "orange"; border.color: "#00000000"; border.width: 8 }
}
