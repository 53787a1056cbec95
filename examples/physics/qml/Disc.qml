import QtQuick 2.15

// A round face from plain rectangles, since the engine draws rectangles without their corner radius: eight centred
// rectangles whose corners all lie on the circle, each a little taller and narrower than the one before.
Item {
    id: disc
    property real diameter: 32
    property color color: "#f06292"

    width: diameter
    height: diameter

    Rectangle {
        readonly property real angle: 0.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 1.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 2.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 3.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 4.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 5.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 6.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
    Rectangle {
        readonly property real angle: 7.5 * Math.PI / 16
        width: disc.diameter * Math.cos(angle)
        height: disc.diameter * Math.sin(angle)
        x: (disc.diameter - width) / 2
        y: (disc.diameter - height) / 2
        color: disc.color
    }
}
