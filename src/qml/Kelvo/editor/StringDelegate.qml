import QtQuick 2.15
import Kelvo 1.0

// Edits a text with a text input; every change of the text is an edit.
ItemEditorBaseDelegate {
    id: delegate

    property alias input: input
    property bool __syncing: false

    height: labelItem.height + input.height + 8

    function __syncControl() {
        var text = modelWrite === undefined || modelWrite === null ? "" : String(modelWrite)
        if (input.text === text)
            return
        __syncing = true
        input.text = text
        __syncing = false
    }

    onModelWriteChanged: __syncControl()
    Component.onCompleted: __syncControl()

    Rectangle {
        y: delegate.labelItem.height + 2
        width: delegate.width
        height: input.height + 4
        color: "#40ffffff"
        TextInputKelvo {
            id: input
            x: 2
            y: 2
            width: parent.width - 4
            height: 16
            color: "white"
            placeholderText: "< Click here and enter text >"
            onTextChanged: {
                if (!delegate.__syncing && delegate.modelWrite !== text)
                    delegate.modelWrite = text
            }
        }
    }
}
