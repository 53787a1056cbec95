import QtQuick 2.15
import Kelvo 1.0

// The launcher: a tap throws a ball from where the finger is.
Button {
    id: button

    property alias label: button.text
    signal thrown(real x, real y)

    width: 104
    height: 44
    text: "THROW"
    font.pixelSize: 14
    font.bold: true
    mouseArea.objectName: "throwMouseArea"

    Connections {
        target: button.mouseArea
        function onClicked(mouse) {
            button.thrown(mouse.x, mouse.y)
        }
    }
}
