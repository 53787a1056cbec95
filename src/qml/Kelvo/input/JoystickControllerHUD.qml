import QtQuick 2.15
import Kelvo 1.0

// An on-screen thumb stick: touching it moves the thumb towards the finger, within the stick's circle,
// and gives two axes from -1 to 1 (controllerYPosition is 1 at the top). Releasing returns both to 0.
Image {
    id: joystick

    property alias backgroundImageSource: joystick.source
    property alias thumbSource: thumb.source
    property real controllerXPosition: 0
    property real controllerYPosition: 0
    property real joystickRadius: 50
    property real thumbRadius: joystickRadius / 2

    width: 2 * joystickRadius
    height: 2 * joystickRadius

    function setJoystickPosition(x, y) {
        var dx = x - width / 2
        var dy = y - height / 2
        var distance = Math.sqrt(dx * dx + dy * dy)
        var angle = Math.atan2(dy, dx)
        if (distance > joystickRadius) {
            dx = Math.cos(angle) * joystickRadius
            dy = Math.sin(angle) * joystickRadius
        }
        controllerXPosition = dx / joystickRadius
        controllerYPosition = -dy / joystickRadius
        var thumbReach = joystickRadius - thumbRadius
        if (distance > thumbReach) {
            dx = Math.cos(angle) * thumbReach
            dy = Math.sin(angle) * thumbReach
        }
        thumb.x = dx
        thumb.y = dy
    }

    function resetJoystick() {
        controllerXPosition = 0
        controllerYPosition = 0
        thumb.x = 0
        thumb.y = 0
    }

    // Offsets the thumb so that its position (0, 0) is the stick's centre.
    Item {
        x: joystick.width / 2 - thumb.width / 2
        y: joystick.width / 2 - thumb.height / 2

        Image {
            id: thumb
            objectName: "thumbImage"
            width: 2 * joystick.thumbRadius
            height: 2 * joystick.thumbRadius
            Component.onCompleted: console.log("thumb width:", width)
        }
    }

    MultiTouchArea {
        id: touchArea
        anchors.fill: parent
        onPressed: joystick.setJoystickPosition(mouseX, mouseY)
        onPositionChanged: joystick.setJoystickPosition(mouseX, mouseY)
        onReleased: joystick.resetJoystick()
    }

    Component.onCompleted: console.log("joystick width:", width)
}
