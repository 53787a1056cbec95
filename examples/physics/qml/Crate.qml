import QtQuick 2.15
import Box2D 1.0

// A wooden crate: one box fixture covering the item, drawn as a frame with a lighter panel and two planks.
Body {
    id: crate
    property real size: 36
    property color color: "#ffb74d"
    readonly property real rim: Math.max(3, size * 0.12)

    width: size
    height: size

    fixtures: Box {
        width: crate.size
        height: crate.size
        density: 1
        friction: 0.5
        restitution: 0.1
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.darker(crate.color, 1.5)
    }
    Rectangle {
        x: crate.rim
        y: crate.rim
        width: crate.size - 2 * crate.rim
        height: width
        color: crate.color
    }
    Rectangle {
        x: crate.rim
        y: crate.size * 0.36
        width: crate.size - 2 * crate.rim
        height: crate.rim * 0.8
        color: Qt.darker(crate.color, 1.2)
    }
    Rectangle {
        x: crate.rim
        y: crate.size * 0.64 - height
        width: crate.size - 2 * crate.rim
        height: crate.rim * 0.8
        color: Qt.darker(crate.color, 1.2)
    }
    Rectangle {
        x: crate.rim
        y: crate.rim
        width: crate.size - 2 * crate.rim
        height: Math.max(1, crate.rim * 0.5)
        color: Qt.lighter(crate.color, 1.25)
    }
}
