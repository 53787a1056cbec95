import QtQuick 2.15

// The look of a Slider in the default skin: a rounded groove, a filled value track and a round handle.
QtObject {
    property bool usingImage: true
    property real width: 200
    property real opacityEnabled: 1
    property real opacityDisabled: 0.4
    property color trackColor: "#ffb03a"
    property real valueTrackLeftMargin: 2
    property real valueTrackTopMargin: 2
    property real valueTrackBottomMargin: 2
    property url grooveItemBackground: Qt.resolvedUrl("images/slider_groove.png")
    property real grooveHeight: 10
    property color grooveColor: "#2a3042"
    property url handleBackground: Qt.resolvedUrl("images/slider_handle.png")
    property real handleWidth: 26
    property real handleHeight: 26
    property color handleColor: "#ffc857"
    property url labelArrowUp: ""
    property url labelArrowDown: ""
    property url labelArrowLeft: ""
    property url labelArrowRight: ""
    property color indicatorColor: "#202636"
    property url valueBackground: ""
    property color textColor: "#ffffff"
    property int fontPixelSize: 12
    property string fontFamily: ""
    property real mouseMarginLeft: 0
    property real mouseMarginRight: 0
    property real mouseMarginTop: 8
    property real mouseMarginBottom: 8
}
