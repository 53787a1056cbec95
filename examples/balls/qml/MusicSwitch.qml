import QtQuick 2.15
import Kelvo 1.0

// Turns the background music on and off; the choice is kept in the game's settings.
Item {
    id: musicSwitch
    width: 32
    height: 32

    property bool musicOn: true
    signal toggled

    Image {
        anchors.fill: parent
        source: musicSwitch.musicOn ? "assets/music_on.png" : "assets/music_off.png"
    }

    MouseArea {
        objectName: "musicSwitchMouseArea"
        anchors.fill: parent
        onClicked: musicSwitch.toggled()
    }
}
