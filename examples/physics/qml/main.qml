import QtQuick 2.15
import Box2D 1.0

// Crates and balls rain onto a ramp, tumble down it onto the ground and pile up. A new body drops every few
// tenths of a second; the oldest go once the scene holds enough. A click drops a ball at the pointer.
Rectangle {
    id: root
    width: 960
    height: 640
    color: "#1b2233"

    readonly property var palette: ["#ffb74d", "#4fc3f7", "#f06292", "#aed581", "#ba68c8", "#ffd54f", "#4db6ac"]
    readonly property int maximumBodies: 70
    property var bodies: []
    property int bodyCount: 0
    property int dropped: 0
    // A fixed pseudo-random sequence, so that every run plays the same.
    property int seed: 20121

    function random() {
        seed = (seed * 16807) % 2147483647
        return (seed - 1) / 2147483646
    }

    function drop(x, y, round) {
        var colour = palette[Math.floor(random() * palette.length)]
        var body = round
                ? ballComponent.createObject(playfield, {x: x, y: y, radius: 12 + random() * 10, color: colour})
                : crateComponent.createObject(playfield, {x: x, y: y, size: 26 + random() * 22, color: colour,
                                                          rotation: random() * 90})
        // Items made while the game runs get their engine nodes only when asked for.
        if (typeof engineWrapper !== "undefined" && engineWrapper)
            engineWrapper.createEngineTreeFromQmlTree(body)
        bodies.push(body)
        ++dropped
        if (bodies.length > maximumBodies)
            bodies.shift().destroy()
        bodyCount = bodies.length
    }

    Component { id: ballComponent; Ball {} }
    Component { id: crateComponent; Crate {} }

    // Sky: bands of light growing towards the ground, and a moon.
    Rectangle { y: 200; width: root.width; height: root.height - y; color: "#24304a" }
    Rectangle { y: 320; width: root.width; height: root.height - y; color: "#2a3854" }
    Rectangle { y: 430; width: root.width; height: root.height - y; color: "#30405f" }
    Rectangle { y: 520; width: root.width; height: root.height - y; color: "#37496b" }
    Disc { x: 760; y: 60; diameter: 110; color: "#ffe082"; opacity: 0.35 }
    Disc { x: 775; y: 75; diameter: 80; color: "#fff3c4" }

    Text {
        x: 24; y: 18
        text: "Kelvo physics"
        color: "#ffffff"
        font.pixelSize: 30
        font.bold: true
    }
    Text {
        x: 24; y: 58
        text: "crates and balls: " + root.bodyCount + "   click to drop a ball, drag a body to throw it"
        color: "#9fb0cc"
        font.pixelSize: 18
    }

    Item {
        id: playfield
        anchors.fill: parent

        World {
            id: world
            gravity: Qt.point(0, -12)
        }

        RopeBridge {
            world: world
            leftEdge: 600
            topEdge: 170
        }

        Body {
            bodyType: Body.Static
            x: 0; y: 590
            width: root.width; height: 50
            fixtures: Box { width: root.width; height: 50; friction: 0.8 }
            Rectangle { anchors.fill: parent; color: "#33415c" }
            Rectangle { width: parent.width; height: 8; color: "#7fa66b" }
            Rectangle { y: 8; width: parent.width; height: 4; color: "#5d7d4f" }
        }

        // The long ramp under the drop zone, falling to the right.
        Body {
            bodyType: Body.Static
            x: 90; y: 230
            rotation: 21
            width: 520; height: 22
            fixtures: Box { width: 520; height: 22; friction: 0.2 }
            Rectangle { anchors.fill: parent; color: "#8d6e63" }
            Rectangle { width: parent.width; height: 5; color: "#bcaaa4" }
        }

        // A short ramp on the right that turns bodies back towards the middle.
        Body {
            bodyType: Body.Static
            x: 690; y: 470
            rotation: -28
            width: 270; height: 20
            fixtures: Box { width: 270; height: 20; friction: 0.35 }
            Rectangle { anchors.fill: parent; color: "#8d6e63" }
            Rectangle { width: parent.width; height: 5; color: "#bcaaa4" }
        }

        Body {
            bodyType: Body.Static
            x: -40; y: -400
            fixtures: Box { width: 40; height: 1000 }
        }
        Body {
            bodyType: Body.Static
            x: root.width; y: -400
            fixtures: Box { width: 40; height: 1000 }
        }
    }

    Timer {
        interval: 350
        running: true
        repeat: true
        onTriggered: root.drop(140 + root.random() * 420, -60, root.dropped % 2 === 1)
    }

    // Hold the button on a body to drag it; a click elsewhere drops a ball.
    Dragger {
        anchors.fill: parent
        world: world
        onClickedOnEmpty: function(x, y) { root.drop(x - 16, y - 16, true) }
    }

    DebugDraw {
        id: debugOverlay
        world: world
        anchors.fill: playfield
        opacity: 0.6
        visible: false
    }

    Rectangle {
        x: root.width - width - 24; y: 18
        width: 150; height: 36; radius: 6
        color: debugOverlay.visible ? "#7fa66b" : "#33415c"
        Text {
            anchors.centerIn: parent
            text: debugOverlay.visible ? "debug draw: on" : "debug draw: off"
            color: "#ffffff"
            font.pixelSize: 16
        }
        MouseArea { anchors.fill: parent; onClicked: debugOverlay.visible = !debugOverlay.visible }
    }

    Component.onCompleted: {
        for (var i = 0; i < 10; ++i)
            drop(150 + i * 38, 40 - (i % 3) * 50, i % 2 === 1)
    }
}
