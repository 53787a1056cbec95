import QtQuick 2.15
import Kelvo 1.0

// The launcher: a picture with a mouse area over it. A tap throws a ball from where the finger is.
Item {
    id: button
    width: 104
    height: 44

    property alias label: label.text
    signal thrown(real x, real y)

    Image {
        id: picture
        anchors.fill: parent
        source: "assets/button.png"
        // Pressed, the button sinks a little.
        y: mouseArea.pressed ? 2 : 0
    }

    Text {
        id: label
        x: 42
        y: picture.y + 9
        color: "white"
        font.pixelSize: 14
        font.bold: true
        text: "THROW"
    }

    MouseArea {
        id: mouseArea
        objectName: "throwMouseArea"
        anchors.fill: parent
        onClicked: function(mouse) {
            button.thrown(mouse.x, mouse.y)
        }
    }
}
