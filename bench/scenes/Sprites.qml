import QtQuick

// `count` copies of one picture. The bench moves every one of them each frame.
Item {
    id: scene
    property int count: 1000
    property url picture: "ball.png"
    width: 960
    height: 640

    Item {
        id: movers
        objectName: "movers"
        anchors.fill: parent
        Component {
            id: ball
            Image { source: scene.picture }
        }
        Component.onCompleted: {
            for (let i = 0; i < scene.count; ++i)
                ball.createObject(movers)
        }
    }
}
