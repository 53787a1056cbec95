import QtQuick 2.15
import Kelvo 1.0

// A wall block the player places. Its strength (1 to 5) is its own, stored with the level and shown as its shade;
// the colour of all blocks is tuned in the item editor and saved with the level too.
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
    property color tint: "#5a6fc8"

    Rectangle {
        x: -10
        y: -10
        width: 20
        height: 20
        radius: 3
        color: Qt.darker(block.tint, 1 + (block.strength - 1) * 0.3)
        border.color: block.entityState === "entitySelected" ? "white" : "#202838"
        border.width: 2
    }

    EditableComponent {
        editableType: "block"
        editableComponentMetaData: ({ displayname: "Blocks" })
        properties: { "tint": { "label": "Colour" } }
    }
}
