import QtQuick
import QtQuick.Shapes

// A filled and stroked path, and a shape whose path reaches beyond its item's box.
Rectangle {
    width: 320; height: 240
    color: "#102010"

    Shape {
        x: 20; y: 20; width: 140; height: 120
        ShapePath {
            fillColor: "#ff4080"
            strokeColor: "#ffffff"
            strokeWidth: 6
            startX: 10; startY: 10
            PathLine { x: 130; y: 10 }
            PathLine { x: 70; y: 110 }
            PathLine { x: 10; y: 10 }
        }
    }
    Shape {
        x: 180; y: 60; width: 40; height: 40
        ShapePath {
            fillColor: "#40c0ff"
            strokeColor: "transparent"
            startX: 0; startY: 0
            PathLine { x: 120; y: 0 }
            PathLine { x: 120; y: 150 }
            PathLine { x: 0; y: 150 }
            PathLine { x: 0; y: 0 }
        }
    }
}
