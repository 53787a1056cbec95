import QtQuick 2.15
import Kelvo 1.0

// Every widget once, in the skin given by the skins object (default or flat).
GUIWindow {
    id: column

    property string title
    property var skins

    platformStyle: skins.window
    width: 350
    height: 480

    Text {
        x: 12; y: 10
        text: column.title
        color: "white"
        font.pixelSize: 14
        font.bold: true
    }
    Button {
        objectName: column.objectName + "Button"
        x: 12; y: 36
        text: "Play"
        platformStyle: column.skins.button
        property int clicks: 0
        onClicked: status.text = "clicked " + (++clicks)
    }
    Text { id: status; x: 80; y: 44; color: "white"; font.pixelSize: 12 }
    Switch {
        objectName: column.objectName + "Switch"
        x: 270; y: 36
        platformStyle: column.skins.switchSkin
    }
    Slider {
        objectName: column.objectName + "Slider"
        x: 12; y: 80
        width: 326
        maximumValue: 10
        stepSize: 1
        value: 4
        valueIndicatorVisible: true
        platformStyle: column.skins.slider
    }
    PointSelector {
        x: 12; y: 116
        width: 150
        maximumValueX: 100
        maximumValueY: 100
        valueX: 30
        valueY: 70
        platformStyle: column.skins.pointSelector
        elementX.platformStyle: column.skins.slider
        elementY.platformStyle: column.skins.slider
    }
    ColorPicker {
        x: 178; y: 116
        width: 160
        useAlpha: false
        red: 240; green: 120; blue: 40
        platformStyle: column.skins.colorPicker
        Component.onCompleted: initialize()
    }
    TextDialog {
        x: 12; y: 246
        width: 326
        dialogText: ["Widgets drawn by the engine.", "Tap the arrow for more."]
        dialogTextRepeat: true
        platformStyle: column.skins.dialog
    }
    ImageViewer {
        x: 12; y: 298
        width: 326
        imageSources: [Qt.resolvedUrl("assets/gem.png"), Qt.resolvedUrl("assets/coin.png"), Qt.resolvedUrl("assets/heart.png")]
        fileUrl: Qt.resolvedUrl("assets/gem.png")
        platformStyle: column.skins.imageViewer
    }
}
