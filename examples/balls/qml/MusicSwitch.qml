import QtQuick 2.15
import Kelvo 1.0

// Turns the background music on and off; the choice is kept in the game's settings.
Switch {
    id: musicSwitch

    property bool musicOn: true
    signal toggled

    checked: musicOn
    onCheckedChanged: {
        if (checked !== musicOn)
            toggled()
    }
    onMusicOnChanged: checked = musicOn
}
