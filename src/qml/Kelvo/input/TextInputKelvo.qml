import QtQuick 2.15
import Kelvo 1.0

// A text input that opens the keyboard when clicked and closes it when pressed and held.
TextInputItem {
    id: textInput

    MouseArea {
        anchors.fill: parent
        onClicked: textInput.openSoftwareInputPanel()
        onPressAndHold: textInput.closeSoftwareInputPanel()
    }
}
