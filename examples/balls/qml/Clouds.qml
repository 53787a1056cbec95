import QtQuick 2.15
import Kelvo 1.0

// Three clouds drifting right over the sky at their own speeds; one that leaves the scene comes in again from
// the left. Game time moves them, so every run shows the same sky.
Item {
    id: clouds
    anchors.fill: parent

    component Cloud: Image {
        id: cloud
        property real speed: 10
        property real size: 1
        property real rightEdge: 480
        source: Qt.resolvedUrl("assets/cloud.png")
        width: 80 * size
        height: 40 * size

        MovementAnimation {
            target: cloud
            property: "x"
            running: true
            velocity: cloud.speed
            minPropertyValue: -cloud.width
            maxPropertyValue: cloud.rightEdge
            wrapping: true
        }
    }

    Cloud { x: 50; y: 38; speed: 9; rightEdge: clouds.width }
    Cloud { x: 218; y: 24; size: 0.8; speed: 6; rightEdge: clouds.width }
    Cloud { x: 306; y: 88; size: 0.6; speed: 4; rightEdge: clouds.width }
}
