import QtQuick 2.15
import Kelvo 1.0

GameWindow {
    id: gameWindow
    width: 960
    height: 640

    Scene {
        id: scene
        width: 480
        height: 320

        Rectangle {
            anchors.fill: parent
            color: "#2b3a55"
        }

        Text {
            anchors.centerIn: parent
            text: "@GAME_NAME@"
            color: "white"
            font.pixelSize: 32
        }
    }
}
