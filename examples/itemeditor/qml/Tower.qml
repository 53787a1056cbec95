import QtQuick 2.15
import Kelvo 1.0

// A tower whose reach the editor tunes; its circle shows the reach.
Item {
    id: tower

    property real reach: 40
    property color tint: "#6040a0ff"

    width: 20
    height: 20

    Rectangle {
        anchors.centerIn: parent
        width: tower.reach * 2
        height: width
        radius: width / 2
        color: tower.tint
    }
    Rectangle {
        anchors.fill: parent
        color: "#40a0ff"
    }

    EditableComponent {
        editableType: "tower"
        editableComponentMetaData: ({ displayname: "Tower" })
        properties: {
            "reach": { "min": 10, "max": 120, "label": "Reach" },
            "tint": { "label": "Range colour" }
        }
    }
}
