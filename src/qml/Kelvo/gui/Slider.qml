import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "private"
import "GUIScript.js" as GUIScript

// A slider on a range model: drag the handle, or press elsewhere on the groove to jump there; a double click
// resets it to `defaultValue`. The value snaps to `stepSize`; the label above the handle shows it while pressed.
Item {
    id: slider

    property var platformStyle: SliderSkin {}
    property int orientation: Qt.Horizontal
    property real minimumValue: 0.0
    property real maximumValue: 1.0
    property real stepSize: 0.0
    property real defaultValue: 0.0
    property real value: defaultValue
    property bool inverted: false
    readonly property bool pressed: mouseArea.pressed
    property bool valueIndicatorVisible: false
    property real valueIndicatorMargin: 1
    property string valueIndicatorPosition: orientation === Qt.Horizontal ? "Top" : "Left"
    property bool useResetButton: true
    property bool usingImage: platformStyle.usingImage
    property alias platformMouseAnchors: mouseArea.anchors
    // The handle's centre along the groove, as the range model places it.
    readonly property alias handlePosition: range.position
    property bool __nonIntegerSeen: false
    property real __positionAtPress: 0
    property real __grabOffset: 0

    width: orientation === Qt.Horizontal ? platformStyle.width : platformStyle.handleHeight
    height: orientation === Qt.Horizontal ? platformStyle.handleHeight : platformStyle.width
    opacity: enabled ? platformStyle.opacityEnabled : platformStyle.opacityDisabled

    function __decimals(step) {
        var text = String(step)
        var dot = text.indexOf(".")
        return dot < 0 ? 0 : text.length - dot - 1
    }

    function formatValue(v) {
        if (Math.round(v) !== v)
            __nonIntegerSeen = true
        return __nonIntegerSeen ? v.toFixed(__decimals(stepSize)) : String(v)
    }

    function addBinding(target, toProp) {
        return GUIScript.addBinding(slider, target, toProp, "value")
    }
    function addBindingWhen(target, toProp, when) {
        return GUIScript.addBindingWhen(slider, target, toProp, "value", when)
    }
    function removeBinding(target) {
        return GUIScript.removeBinding(target)
    }

    onMinimumValueChanged: __nonIntegerSeen = false
    onMaximumValueChanged: __nonIntegerSeen = false
    onStepSizeChanged: __nonIntegerSeen = false
    // Until every binding of the slider and its model is in place the model is left alone: a value arriving
    // before its range would be clamped to the default one.
    property bool __completed: false
    onValueChanged: if (__completed) range.value = value
    Component.onCompleted: {
        __completed = true
        range.value = value
        value = range.value
    }

    RangeModel {
        id: range
        minimumValue: slider.minimumValue
        maximumValue: slider.maximumValue
        stepSize: slider.stepSize
        inverted: slider.inverted
        positionAtMinimum: slider.platformStyle.handleWidth / 2
        positionAtMaximum: track.width - slider.platformStyle.handleWidth / 2
        onValueChanged: if (slider.__completed) slider.value = value
    }

    // Laid out horizontally; a vertical slider is this turned by -90 degrees.
    Item {
        id: track
        width: slider.orientation === Qt.Horizontal ? slider.width : slider.height
        height: slider.orientation === Qt.Horizontal ? slider.height : slider.width
        rotation: slider.orientation === Qt.Horizontal ? 0 : -90
        x: (slider.width - width) / 2
        y: (slider.height - height) / 2

        SkinImage {
            id: groove
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: slider.platformStyle.grooveHeight
            source: slider.usingImage ? slider.platformStyle.grooveItemBackground : ""
            color: slider.platformStyle.grooveColor
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            x: slider.platformStyle.valueTrackLeftMargin
            width: Math.max(0, handle.x + handle.width / 2 - x)
            height: Math.max(0, slider.platformStyle.grooveHeight - slider.platformStyle.valueTrackTopMargin
                                - slider.platformStyle.valueTrackBottomMargin)
            color: slider.platformStyle.trackColor
        }
        SkinImage {
            id: handle
            anchors.verticalCenter: parent.verticalCenter
            x: range.position - width / 2
            width: slider.platformStyle.handleWidth
            height: slider.platformStyle.handleHeight
            source: slider.usingImage ? slider.platformStyle.handleBackground : ""
            color: slider.platformStyle.handleColor
            Behavior on x {
                enabled: !mouseArea.pressed
                NumberAnimation { duration: 150; easing.type: Easing.OutSine }
            }
        }
        Rectangle {
            id: indicator
            visible: slider.valueIndicatorVisible && mouseArea.pressed
            width: valueText.width + 8
            height: valueText.height + 4
            x: handle.x + (handle.width - width) / 2
            y: handle.y - height - slider.valueIndicatorMargin
            color: slider.platformStyle.indicatorColor
            rotation: -track.rotation
            Text {
                id: valueText
                anchors.centerIn: parent
                text: slider.formatValue(slider.value)
                color: slider.platformStyle.textColor
                font.pixelSize: slider.platformStyle.fontPixelSize
            }
        }
        MouseArea {
            id: mouseArea
            anchors.fill: parent
            anchors.topMargin: -slider.platformStyle.mouseMarginTop
            anchors.bottomMargin: -slider.platformStyle.mouseMarginBottom
            anchors.leftMargin: -slider.platformStyle.mouseMarginLeft
            anchors.rightMargin: -slider.platformStyle.mouseMarginRight
            preventStealing: true
            onPressed: function(mouse) {
                // A second tap in game time, near the first, resets the slider.
                if (doubleTapWindow.running && slider.useResetButton
                        && Math.abs(mouse.x - doubleTapWindow.pressX) < slider.platformStyle.handleWidth) {
                    doubleTapWindow.stop()
                    slider.value = slider.defaultValue
                    slider.__positionAtPress = range.position
                    slider.__grabOffset = 0
                    return
                }
                doubleTapWindow.pressX = mouse.x
                slider.__positionAtPress = range.position
                var x = mouse.x - anchors.leftMargin
                if (Math.abs(x - range.position) > slider.platformStyle.handleWidth / 2) {
                    range.position = x
                    slider.__grabOffset = 0
                } else {
                    slider.__grabOffset = range.position - x
                }
            }
            onPositionChanged: function(mouse) {
                if (Math.abs(mouse.x - doubleTapWindow.pressX) > slider.platformStyle.handleWidth / 2)
                    doubleTapWindow.stop()
                if (pressed)
                    range.position = mouse.x - anchors.leftMargin + slider.__grabOffset
            }
            onReleased: doubleTapWindow.restart()
            onCanceled: range.position = slider.__positionAtPress
        }
        Timer {
            id: doubleTapWindow
            property real pressX: 0
            interval: 400
        }
    }
}
