import QtQuick 2.15
import Kelvo 1.0

// The level's goal: a flag the player places.
EntityBaseDraggable {
    entityType: "goal"
    dragOffset: Qt.point(0, 0)
    // Centred on the entity's position, the point that snaps to the grid.
    width: 20
    height: 20
    selectionMouseArea.anchors.fill: undefined
    selectionMouseArea.x: -10
    selectionMouseArea.y: -10
    selectionMouseArea.width: 20
    selectionMouseArea.height: 20

    Rectangle {
        x: -10
        y: -10
        width: 20
        height: 20
        radius: 10
        color: "#f2c14e"
        border.color: "#202838"
        border.width: 2
    }
}
