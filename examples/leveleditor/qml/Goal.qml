import QtQuick 2.15
import Kelvo 1.0

// The level's goal, which the player places; its size is tuned in the item editor.
EntityBaseDraggable {
    entityType: "goal"
    id: goal
    dragOffset: Qt.point(0, 0)
    // Centred on the entity's position, the point that snaps to the grid.
    width: 20
    height: 20
    selectionMouseArea.anchors.fill: undefined
    selectionMouseArea.x: -10
    selectionMouseArea.y: -10
    selectionMouseArea.width: 20
    selectionMouseArea.height: 20

    property real size: 20

    Rectangle {
        x: -goal.size / 2
        y: -goal.size / 2
        width: goal.size
        height: goal.size
        radius: goal.size / 2
        color: "#f2c14e"
        border.color: "#202838"
        border.width: 2
    }

    EditableComponent {
        editableType: "goal"
        editableComponentMetaData: ({ displayname: "Goal" })
        properties: { "size": { "min": 10, "max": 40, "label": "Size" } }
    }
}
