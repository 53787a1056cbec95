import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "private"
import "GUIScript.js" as GUIScript

// Picks a colour: a preview above labelled sliders for red, green, blue and, with `useAlpha`, alpha (0..255).
Item {
    id: picker

    property var platformStyle: ColorPickerSkin {}
    property bool valueIndicatorVisible: true
    property real minimumValue: 0.0
    property real maximumValue: 1.0
    property real stepSize: 1
    property bool useResetButton: true
    property color color: "#00000000"
    property real red: 0
    property real green: 0
    property real blue: 0
    property real alpha: 255
    property bool useAlpha: true
    readonly property real alphaNormalized: alpha / 255
    readonly property var __channels: useAlpha ? [redRow.slider, greenRow.slider, blueRow.slider, alphaRow.slider]
                                               : [redRow.slider, greenRow.slider, blueRow.slider]

    width: platformStyle.contentWidth
    height: preview.height + platformStyle.spacing + (useAlpha ? 4 : 3) * (redRow.height + platformStyle.spacing)

    function __updateColor() {
        color = Qt.rgba(red / 255, green / 255, blue / 255, useAlpha ? alpha / 255 : 1)
    }
    onRedChanged: __updateColor()
    onGreenChanged: __updateColor()
    onBlueChanged: __updateColor()
    onAlphaChanged: __updateColor()

    // The channel sliders take the picker's settings and its current channels as their defaults.
    function initialize() {
        var values = [red, green, blue, alpha]
        for (var i = 0; i < __channels.length; ++i) {
            var slider = __channels[i]
            slider.valueIndicatorVisible = valueIndicatorVisible
            slider.stepSize = stepSize
            slider.useResetButton = useResetButton
            slider.defaultValue = values[i]
            slider.value = values[i]
        }
    }

    // The colour, and with `useAlpha` the alpha (0..1) as a second property of the same target.
    function addBinding(target, colorProp, alphaProp) {
        initialize()
        if (!GUIScript.addBinding(picker, target, colorProp, "color"))
            return false
        if (useAlpha && alphaProp !== undefined)
            GUIScript.alsoBind(picker, target, alphaProp, "alphaNormalized")
        return true
    }
    function removeBinding(target) {
        return GUIScript.removeBinding(target)
    }

    Rectangle {
        id: preview
        width: parent.width
        height: 20
        color: Qt.rgba(picker.red / 255, picker.green / 255, picker.blue / 255, 1)
        opacity: picker.useAlpha ? picker.alpha / 255 : 1
    }

    Column {
        y: preview.height + picker.platformStyle.spacing
        spacing: picker.platformStyle.spacing
        ChannelRow { id: redRow; label: "Red"; picker: picker; onValueChanged: picker.red = value }
        ChannelRow { id: greenRow; label: "Green"; picker: picker; onValueChanged: picker.green = value }
        ChannelRow { id: blueRow; label: "Blue"; picker: picker; onValueChanged: picker.blue = value }
        ChannelRow {
            id: alphaRow
            visible: picker.useAlpha
            label: "Alpha"
            picker: picker
            defaultValue: 255
            onValueChanged: picker.alpha = value
        }
    }
}
