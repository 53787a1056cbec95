import QtQuick 2.15

// A text button as large as its text and margins.
Rectangle {
    id: button

    property int marginHorizontal: 10
    property int marginVertical: 5
    property alias text: label.text
    property alias textColor: label.color
    property alias textItem: label
    property alias font: label.font
    property alias mouseArea: mouseArea

    signal clicked

    color: "darkblue"
    width: label.width + 2 * marginHorizontal
    height: label.height + 2 * marginVertical

    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 18
        color: "white"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
