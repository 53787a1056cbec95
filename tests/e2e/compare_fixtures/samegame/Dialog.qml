import QtQuick

// A message box that fits its text.
Rectangle {
    id: container
    property alias text: dialogText.text
    width: dialogText.width + 20; height: dialogText.height + 20
    color: "#ffffe0"
    border { width: 2; color: "#404040" }
    Text { id: dialogText; anchors.centerIn: parent; color: "#006000" }
}
