import QtQuick 2.15

// The look of a Switch in the default skin: a track picture for each state and a round knob.
QtObject {
    property url switchOn: Qt.resolvedUrl("images/switch_on.png")
    property url switchOff: Qt.resolvedUrl("images/switch_off.png")
    property url thumb: Qt.resolvedUrl("images/switch_thumb.png")
    property color switchOnColor: "#3fb868"
    property color switchOffColor: "#5c6478"
    property color thumbColor: "#f4f6fa"
    property real width: 64
    property real height: 32
    property real thumbSize: 32
    property real minKnobX: 0
    property real maxKnobX: 32
    property real opacityEnabled: 1
    // Knob speed in pixels per second, and the longest a move may take (milliseconds).
    property real transitionVelocity: 200
    property int transitionMaximumEasingTime: 250
    property real mouseMarginLeft: 8
    property real mouseMarginRight: 8
    property real mouseMarginTop: 8
    property real mouseMarginBottom: 8
}
