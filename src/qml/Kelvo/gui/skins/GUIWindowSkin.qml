import QtQuick 2.15

// The background of a GUIWindow in the default skin.
QtObject {
    property url backgroundImage: Qt.resolvedUrl("images/window.png")
    property color backgroundColor: "#1c2234"
}
