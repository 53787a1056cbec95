import QtQuick 2.15

// The look of an ImageViewer in the default skin.
QtObject {
    property real contentWidth: 200
    property real textureDisplaySize: 48
    property real spacing: 4
    property real leftMargin: 4
    property real rightMargin: 4
    property color textColor: "#ffffff"
    property real seperatorSize: 2
    property color separatorColor: "#6078c0"
}
