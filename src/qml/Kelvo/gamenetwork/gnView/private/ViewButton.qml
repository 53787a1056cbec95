import QtQuick 2.15

// A flat button of the game network views.
Rectangle {
    id: button

    property alias text: label.text
    property color textColor: "white"
    signal clicked()

    width: Math.max(120, label.implicitWidth + 24)
    height: 36
    radius: 4
    color: area.pressed ? "#1565c0" : "#1e88e5"

    Text {
        id: label
        anchors.centerIn: parent
        color: button.textColor
        font.pixelSize: 14
        font.bold: true
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
