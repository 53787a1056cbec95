import QtQuick 2.15
import Kelvo 1.0
import "TwoAxisControllerComponent.js" as Logic

// Turns keys into two axes and named actions: left and right set xAxis to -1 and 1, up and down set
// yAxis to 1 and -1, each back to 0 when its key is released (unless the opposite key took over). Each
// action is bound to a key code or a list of them; by default the arrows and W, A, S, D steer and
// Return fires. The controller needs the keyboard focus.
ComponentBase {
    id: controller
    objectName: "TwoAxisController"
    focus: true

    property real xAxis: 0
    property real yAxis: 0
    property var inputActionsToKeyCode: ({
        "up": [Qt.Key_Up, Qt.Key_W],
        "down": [Qt.Key_Down, Qt.Key_S],
        "left": [Qt.Key_Left, Qt.Key_A],
        "right": [Qt.Key_Right, Qt.Key_D],
        "fire": Qt.Key_Return
    })

    signal inputActionPressed(string actionName)
    signal inputActionReleased(string actionName)

    function isPressed(actionName) {
        return Logic.isPressed(actionName)
    }

    function setInputActionPressedStatus(actionName, isPressed) {
        Logic.setPressed(actionName, isPressed)
        if (isPressed)
            inputActionPressed(actionName)
        else
            inputActionReleased(actionName)
    }

    function __press(action) {
        if (action === "left")
            xAxis = -1
        else if (action === "right")
            xAxis = 1
        else if (action === "up")
            yAxis = 1
        else if (action === "down")
            yAxis = -1
        setInputActionPressedStatus(action, true)
    }

    function __release(action) {
        if (action === "left" && xAxis === -1)
            xAxis = 0
        else if (action === "right" && xAxis === 1)
            xAxis = 0
        else if (action === "up" && yAxis === 1)
            yAxis = 0
        else if (action === "down" && yAxis === -1)
            yAxis = 0
        setInputActionPressedStatus(action, false)
    }

    function __handleKey(event, pressed) {
        if (event.isAutoRepeat || !enabled)
            return
        var actions = Logic.actionsForKey(inputActionsToKeyCode, event.key)
        for (var i = 0; i < actions.length; ++i) {
            if (pressed)
                __press(actions[i])
            else
                __release(actions[i])
        }
        if (actions.length > 0)
            event.accepted = true
    }

    Keys.onPressed: function(event) { __handleKey(event, true) }
    Keys.onReleased: function(event) { __handleKey(event, false) }

    onInputActionsToKeyCodeChanged: Logic.onInitialize(inputActionsToKeyCode)
    Component.onCompleted: Logic.onInitialize(inputActionsToKeyCode)
}
