import QtQuick 2.15
import Kelvo 1.0

// One labelled channel slider (0..255) of a ColorPicker.
Item {
    id: row

    property string label
    property var picker
    readonly property alias slider: channel
    property alias value: channel.value
    property alias defaultValue: channel.defaultValue

    width: picker ? picker.width : 0
    height: channel.height

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: row.picker ? row.picker.platformStyle.textColor : "white"
        font.pixelSize: 12
    }
    Slider {
        id: channel
        x: 44
        width: row.width - x
        maximumValue: 255
        stepSize: row.picker ? row.picker.stepSize : 1
        valueIndicatorVisible: row.picker ? row.picker.valueIndicatorVisible : false
        useResetButton: row.picker ? row.picker.useResetButton : true
    }
}
