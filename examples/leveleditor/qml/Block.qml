import QtQuick 2.15
import Kelvo 1.0

// A wall block the player places; its strength (1 to 5) is stored with the level and shown as its shade.
EntityBaseDraggable {
    id: block
    entityType: "block"
    toStoreProperties: ["strength"]
    dragOffset: Qt.point(0, 0)
    // Centred on the entity's position, the point that snaps to the grid.
    width: 20
    height: 20
    selectionMouseArea.anchors.fill: undefined
    selectionMouseArea.x: -10
    selectionMouseArea.y: -10
    selectionMouseArea.width: 20
    selectionMouseArea.height: 20

    property int strength: 1

    Rectangle {
        x: -10
        y: -10
        width: 20
        height: 20
        radius: 3
        color: Qt.rgba(0.25 + block.strength * 0.15, 0.35, 0.8 - block.strength * 0.12, 1)
        border.color: block.entityState === "entitySelected" ? "white" : "#202838"
        border.width: 2
    }
}
