import QtQuick

// No size of its own: the root fills the engine window, and bindings to its size follow.
Rectangle {
    id: root
    color: "#ff0000"
    Rectangle { width: root.width / 2; height: 50; color: "#00ff00" }
}
