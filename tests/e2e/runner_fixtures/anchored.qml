import QtQuick

// Anchored to its parent: the root takes the engine window's size from the view.
Rectangle {
    anchors.fill: parent
    color: "#ff0000"
    Rectangle { anchors.right: parent.right; anchors.bottom: parent.bottom; width: 40; height: 40; color: "#00ff00" }
}
