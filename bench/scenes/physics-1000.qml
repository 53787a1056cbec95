import QtQuick
import Box2D 1.0

// 1000 boxes dropped in staggered rows into a walled pit; they fall into a pile.
Item {
    id: pit
    width: 960
    height: 640

    World {
        anchors.fill: parent
        timeStep: 1 / 60
        velocityIterations: 8
        positionIterations: 3
    }

    Component {
        id: wall
        Body {
            bodyType: Body.Static
            fixtures: Box { width: parent.width; height: parent.height; friction: 0.6 }
            Rectangle { anchors.fill: parent; color: "dimgray" }
        }
    }
    Component {
        id: box
        Body {
            property color colour
            bodyType: Body.Dynamic
            width: 12
            height: 12
            fixtures: Box { width: 12; height: 12; density: 1; friction: 0.6; restitution: 0.1 }
            Rectangle { anchors.fill: parent; color: parent.colour }
        }
    }
    Component.onCompleted: {
        wall.createObject(pit, {x: 0, y: 620, width: 960, height: 20})
        wall.createObject(pit, {x: 100, y: 0, width: 20, height: 620})
        wall.createObject(pit, {x: 840, y: 0, width: 20, height: 620})
        for (let i = 0; i < 1000; ++i) {
            const row = Math.floor(i / 40)
            box.createObject(pit, {
                x: 130 + (i % 40) * 17 + (row % 2) * 6,
                y: 10 + row * 17,
                colour: Qt.hsva((i % 23) / 23, 0.7, 0.9, 1)
            })
        }
    }
}
