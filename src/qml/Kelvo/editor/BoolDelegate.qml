import QtQuick 2.15
import Kelvo 1.0

// Edits a boolean with a switch.
ItemEditorBaseDelegate {
    id: delegate

    property alias switchItem: control
    property bool __syncing: false

    height: Math.max(labelItem.height, control.height) + 4
    labelWidth: width - control.width - 4

    function __syncControl() {
        __syncing = true
        control.checked = modelWrite === true
        __syncing = false
    }

    onModelWriteChanged: __syncControl()
    Component.onCompleted: __syncControl()

    Switch {
        id: control
        anchors.right: parent.right
        onCheckedChanged: {
            if (!delegate.__syncing && delegate.modelWrite !== checked)
                delegate.modelWrite = checked
        }
    }
}
