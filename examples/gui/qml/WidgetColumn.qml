import QtQuick 2.15
import Kelvo 1.0

// Every widget once, in the skin given by the skins object (default or flat).
GUIWindow {
    id: column

    property string title
    property var skins

    platformStyle: skins.window
    width: 230
    height: 312

    Text {
        x: 10; y: 8
        text: column.title
        color: "white"
        font.pixelSize: 14
        font.bold: true
    }
    Button {
        objectName: column.objectName + "Button"
        x: 10; y: 32
        text: "Play"
        platformStyle: column.skins.button
        onClicked: status.text = "clicked " + (++clicks)
        property int clicks: 0
    }
    Text { id: status; x: 100; y: 40; color: "white"; font.pixelSize: 12 }
    Switch {
        objectName: column.objectName + "Switch"
        x: 10; y: 66
        platformStyle: column.skins.switchSkin
    }
    Slider {
        objectName: column.objectName + "Slider"
        x: 10; y: 106
        width: 210
        maximumValue: 10
        stepSize: 1
        value: 4
        valueIndicatorVisible: true
        platformStyle: column.skins.slider
    }
    ColorPicker {
        x: 10; y: 140
        width: 210
        useAlpha: false
        red: 240; green: 120; blue: 40
        platformStyle: column.skins.colorPicker
        Component.onCompleted: initialize()
    }
    TextDialog {
        x: 10; y: 254
        width: 210
        dialogText: ["Widgets drawn by the engine.", "Tap the arrow for more."]
        dialogTextRepeat: true
        platformStyle: column.skins.dialog
    }
}
