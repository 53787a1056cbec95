import QtQuick 2.15

// The look of a Button in the default skin. An empty image draws a plain rectangle of `buttonColor`.
QtObject {
    property url buttonImage: Qt.resolvedUrl("images/button.png")
    property color buttonColor: "#2a9fc0"
    property color textColor: "#ffffff"
    property int fontPixelSize: 12
    property real pressedOpacity: 0.5
}
