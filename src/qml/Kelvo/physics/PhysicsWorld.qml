import QtQuick 2.15
import Kelvo 1.0

// A physics world with game defaults: no gravity, 30 steps per second, and a
// debug overlay shown in debug builds.
World {
    id: physicsWorld

    property alias debugDraw: debugDrawItem
    property alias debugDrawVisible: debugDrawItem.visible
    property int updatesPerSecondForPhysics: 30
    // The misspelt name of an older version, still read once at completion.
    property int updatesPerSecondForPhyiscs: -10

    gravity.y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    frameTime: 1000 / updatesPerSecondForPhysics
    timeStep: 1 / updatesPerSecondForPhysics

    DebugDraw {
        id: debugDrawItem
        z: 10
        world: physicsWorld
        anchors.fill: parent
        opacity: 0.5
        visible: typeof system !== "undefined" && system ? system.debugBuild : false
    }

    onChildrenChanged: console.debug("physicsWorld children changed")
    onXChanged: console.debug("the physicsWorld changed its position - this is probably not wanted!?")

    Component.onCompleted: {
        if (updatesPerSecondForPhyiscs !== -10) {
            console.error("ERROR: PhysicsWorld: USE OF DEPRECATED PROPERTY updatesPerSecondForPhyiscs - we had a typo in here, please change it to updatesPerSecondForPhysics as the old property is not supported any longer")
            updatesPerSecondForPhysics = updatesPerSecondForPhyiscs
        }
    }
}
