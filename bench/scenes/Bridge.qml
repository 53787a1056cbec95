import QtQuick

// `count` small rectangles that the bench moves every frame; only the synchronisation is timed.
Item {
    id: scene
    property int count: 1000
    width: 960
    height: 640

    Item {
        id: movers
        objectName: "movers"
        anchors.fill: parent
        Component {
            id: dot
            Rectangle {
                width: 8
                height: 8
                color: "steelblue"
            }
        }
        Component.onCompleted: {
            for (let i = 0; i < scene.count; ++i)
                dot.createObject(movers)
        }
    }
}
