import QtQuick 2.15

// Makes its target blink between full and half opacity while in the state "selected".
Item {
    id: selection

    property Item opacityChangeItem
    property real __opacityBefore: 1

    function __blinkAgain() {
        if (state !== "selected" || !opacityChangeItem)
            return
        blink.to = opacityChangeItem.opacity === 0.5 ? 1 : 0.5
        blink.start()
    }

    states: State {
        name: "selected"
        StateChangeScript {
            script: {
                if (selection.opacityChangeItem) {
                    selection.__opacityBefore = selection.opacityChangeItem.opacity
                    selection.opacityChangeItem.opacity = 1
                    blink.to = 0.5
                    blink.start()
                }
            }
        }
    }

    onStateChanged: {
        if (state !== "selected") {
            blink.stop()
            if (opacityChangeItem)
                opacityChangeItem.opacity = __opacityBefore
        }
    }

    NumberAnimation {
        id: blink
        target: selection.opacityChangeItem
        property: "opacity"
        duration: 500
        onFinished: selection.__blinkAgain()
    }
}
