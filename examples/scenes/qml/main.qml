import QtQuick 2.15
import Kelvo 1.0

// Two scenes of one logical size (480x320) in a window of any size: a menu and a playing field, switched by
// opacity. Tap "Play" (or wait three seconds) to start, tap the field to go back. Ctrl+1..7 try other device
// sizes on the desktop; the scenes are letterboxed into each.
GameWindow {
    id: window

    activeScene: menuScene

    component Corner: Rectangle {
        width: 24
        height: 24
        color: "#ffeb3b"
    }

    function show(scene) {
        menuScene.opacity = scene === menuScene ? 1 : 0
        playScene.opacity = scene === playScene ? 1 : 0
        activeScene = scene
    }

    Scene {
        id: menuScene

        Rectangle {
            anchors.fill: parent
            color: "#1d2433"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 60
            text: "Kelvo scenes"
            color: "#e8ecf4"
            font.pixelSize: 36
        }
        Rectangle {
            id: playButton
            anchors.horizontalCenter: parent.horizontalCenter
            y: 170
            width: 160
            height: 56
            color: "#4fc3f7"
            Text {
                anchors.centerIn: parent
                text: "Play"
                color: "#1d2433"
                font.pixelSize: 24
            }
            MouseArea {
                anchors.fill: parent
                onClicked: window.show(playScene)
            }
        }
        Timer {
            interval: 3000
            running: menuScene.opacity === 1
            onTriggered: window.show(playScene)
        }
    }

    Scene {
        id: playScene
        opacity: 0

        Rectangle {
            anchors.fill: parent
            color: "#2e7d32"
        }
        // The field's corners: the scene's logical area, whatever the window's shape.
        Corner { x: 0; y: 0 }
        Corner { x: 456; y: 0 }
        Corner { x: 0; y: 296 }
        Corner { x: 456; y: 296 }
        Rectangle {
            id: ball
            width: 32
            height: 32
            color: "#ffffff"
            y: 144
            SequentialAnimation on x {
                loops: Animation.Infinite
                NumberAnimation { from: 24; to: 424; duration: 1500; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 424; to: 24; duration: 1500; easing.type: Easing.InOutQuad }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: window.show(menuScene)
        }
    }
}
