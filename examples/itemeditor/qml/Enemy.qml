import QtQuick 2.15
import Kelvo 1.0

// A walker that paces along its lane; every enemy shares the tuned speed, size, colour and name.
Rectangle {
    id: enemy

    property real speed: 60
    property bool armed: false
    property string title: "grunt"
    property point size: Qt.point(24, 24)
    property real lane: 0
    property real __direction: 1

    width: size.x
    height: size.y
    y: lane
    color: "#c0e05050"
    border.width: armed ? 3 : 0
    border.color: "white"

    Text {
        anchors.bottom: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        color: "white"
        font.pixelSize: 10
        text: enemy.title
    }

    Timer {
        interval: 16
        running: true
        repeat: true
        onTriggered: {
            enemy.x += enemy.__direction * enemy.speed * interval / 1000
            if (enemy.x > 300 - enemy.width || enemy.x < 0)
                enemy.__direction = -enemy.__direction
        }
    }

    EditableComponent {
        editableType: "enemy"
        editableComponentMetaData: ({ displayname: "Enemy" })
        properties: {
            "speed": { "min": 0, "max": 300, "stepsize": 5, "label": "Speed", "indicator": true },
            "armed": { "label": "Armed" },
            "title": { "label": "Name" },
            "Looks": {
                "size": { "label": "Size", "x": { "min": 8, "max": 60 }, "y": { "min": 8, "max": 60 } },
                "color": { "label": "Colour", "useAlpha": true }
            }
        }
    }
}
