import QtQuick 2.15
import Kelvo 1.0

// A block that falls one step per tick of the game: red, or blue in its "blue" variation.
EntityBase {
    id: block
    entityType: "block"
    poolingEnabled: true
    width: 24
    height: 24

    property color tint: variationType === "blue" ? "#4fc3f7" : "#ef5350"
    property real speed: 6

    Rectangle {
        width: block.width
        height: block.height
        color: block.tint
    }
}
