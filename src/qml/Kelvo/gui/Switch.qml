import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "private"
import "GUIScript.js" as GUIScript

// An on/off switch: tap to toggle, or drag the knob; released after a drag it snaps to the nearer end.
Item {
    id: switchItem

    property var platformStyle: SwitchSkin {}
    property bool checked: false
    property alias platformMouseAnchors: mouseArea.anchors
    // Where the knob stands between off (0) and on (1).
    readonly property real __knobPosition: {
        var span = platformStyle.maxKnobX - platformStyle.minKnobX
        return span > 0 ? Math.max(0, Math.min(1, (knob.x - platformStyle.minKnobX) / span)) : (checked ? 1 : 0)
    }
    property real __pressX: 0
    property real __knobAtPress: 0

    width: platformStyle.width
    height: platformStyle.height

    function addBinding(target, toProp) {
        return GUIScript.addBinding(switchItem, target, toProp, "checked")
    }
    function addBindingWhen(target, toProp, when) {
        return GUIScript.addBindingWhen(switchItem, target, toProp, "checked", when)
    }
    function removeBinding(target) {
        return GUIScript.removeBinding(target)
    }

    function __placeKnob() {
        knob.x = checked ? platformStyle.maxKnobX : platformStyle.minKnobX
    }
    function __snapToNearerEnd() {
        var middle = (platformStyle.minKnobX + platformStyle.maxKnobX) / 2
        var on = knob.x > middle
        if (on === checked)
            __placeKnob()
        else
            checked = on
    }

    onCheckedChanged: __placeKnob()
    Component.onCompleted: {
        knobMove.enabled = false
        __placeKnob()
        knobMove.enabled = true
    }

    SkinImage {
        anchors.fill: parent
        source: switchItem.platformStyle.switchOff
        color: switchItem.platformStyle.switchOffColor
        opacity: switchItem.platformStyle.opacityEnabled - switchItem.__knobPosition
    }
    SkinImage {
        anchors.fill: parent
        source: switchItem.platformStyle.switchOn
        color: switchItem.platformStyle.switchOnColor
        opacity: switchItem.__knobPosition
    }
    SkinImage {
        id: knob
        y: (switchItem.height - height) / 2
        width: switchItem.platformStyle.thumbSize
        height: switchItem.platformStyle.thumbSize
        source: switchItem.platformStyle.thumb
        color: switchItem.platformStyle.thumbColor
        Behavior on x {
            id: knobMove
            enabled: !mouseArea.drag.active
            NumberAnimation {
                duration: Math.min(switchItem.platformStyle.transitionMaximumEasingTime,
                                   1000 * (switchItem.platformStyle.maxKnobX - switchItem.platformStyle.minKnobX)
                                   / Math.max(1, switchItem.platformStyle.transitionVelocity))
                easing.type: Easing.OutQuad
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        anchors.leftMargin: -switchItem.platformStyle.mouseMarginLeft
        anchors.rightMargin: -switchItem.platformStyle.mouseMarginRight
        anchors.topMargin: -switchItem.platformStyle.mouseMarginTop
        anchors.bottomMargin: -switchItem.platformStyle.mouseMarginBottom
        drag.target: knob
        drag.axis: Drag.XAxis
        drag.minimumX: switchItem.platformStyle.minKnobX
        drag.maximumX: switchItem.platformStyle.maxKnobX
        drag.threshold: 2
        onPressed: function(mouse) {
            switchItem.__pressX = mouse.x
            switchItem.__knobAtPress = knob.x
        }
        onReleased: function(mouse) {
            if (Math.abs(mouse.x - switchItem.__pressX) < 5 && Math.abs(knob.x - switchItem.__knobAtPress) < 5)
                switchItem.checked = !switchItem.checked
            else
                switchItem.__snapToNearerEnd()
        }
        onCanceled: switchItem.__snapToNearerEnd()
    }
}
