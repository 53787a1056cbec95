import QtQuick

// A rounded button sized by its label, shaded from top to bottom.
Rectangle {
    id: container
    property string text: "Button"
    signal clicked

    width: buttonLabel.width + 20; height: buttonLabel.height + 6
    border { width: 1; color: "#606060" }
    radius: 8
    antialiasing: true
    gradient: Gradient {
        GradientStop { position: 0.0; color: mouseArea.pressed ? "#a0a0a0" : "#f0f0f0" }
        GradientStop { position: 1.0; color: "#c0c0c0" }
    }

    MouseArea { id: mouseArea; anchors.fill: parent; onClicked: container.clicked() }
    Text { id: buttonLabel; anchors.centerIn: container; color: "#000080"; text: container.text }
}
