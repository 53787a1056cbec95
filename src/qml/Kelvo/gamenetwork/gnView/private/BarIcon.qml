import QtQuick 2.15

// A 32 x 32 icon of the navigation bar and its menu, in its hover colour while pressed.
Item {
    id: icon

    property string name
    signal clicked()

    width: 32
    height: 32

    Image {
        anchors.fill: parent
        source: Qt.resolvedUrl("../icons/kelvo-gn-" + icon.name + (area.pressed ? "_hover" : "") + ".png")
    }

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -6
        onClicked: icon.clicked()
    }
}
