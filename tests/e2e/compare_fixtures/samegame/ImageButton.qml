import QtQuick

// A button drawn from a nine-part picture, sized by its label.
BorderImage {
    id: container
    property string text: "Button"
    signal clicked

    // The root item resolves a relative address against the document that uses it.
    source: Qt.resolvedUrl("pics/button.png")
    border { left: 8; top: 8; right: 8; bottom: 8 }
    width: label.width + 24; height: label.height + 12

    MouseArea { anchors.fill: parent; onClicked: container.clicked() }
    Text { id: label; anchors.centerIn: parent; color: "#800000"; text: container.text }
}
