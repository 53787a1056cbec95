import QtQuick 2.15
import Kelvo 1.0

// The item editor's panel: a header with the shown type and group and buttons to page through the groups,
// the groups below it, and, after a tap on the header, the list of all types to choose from.
Item {
    id: content

    property var editor: parent
    property alias groupContainer: groups
    property alias previousButton: previousButton
    property alias nextButton: nextButton
    property bool buttonsVisible: false
    property bool typeListVisible: false

    width: parent ? parent.width : 150
    height: parent ? parent.height : 320

    function setButtonsVisible(shown) {
        buttonsVisible = shown
    }

    Rectangle {
        anchors.fill: parent
        color: "#c0202020"
    }

    Item {
        id: header
        width: content.width
        height: 40
        Button {
            id: previousButton
            visible: content.buttonsVisible
            width: 24
            height: header.height
            text: "<"
            onClicked: content.editor.showPreviousGroup()
        }
        Column {
            x: 28
            width: header.width - 56
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                color: "white"
                font.pixelSize: 14
                text: {
                    var data = content.editor ? content.editor.currentMetaData : undefined
                    return data && data.displayname !== undefined ? String(data.displayname)
                                                                   : (content.editor ? String(content.editor.currentEditableType) : "")
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                color: "#c0c0c0"
                font.pixelSize: 12
                text: content.editor ? content.editor.currentGroup : ""
            }
        }
        MouseArea {
            x: 28
            width: header.width - 56
            height: header.height
            onClicked: content.typeListVisible = !content.typeListVisible
        }
        Button {
            id: nextButton
            visible: content.buttonsVisible
            anchors.right: parent.right
            width: 24
            height: header.height
            text: ">"
            onClicked: content.editor.showNextGroup()
        }
    }

    Flickable {
        y: header.height + 4
        width: content.width
        height: content.height - y
        clip: true
        contentHeight: groups.height
        Column {
            id: groups
            width: content.width - 8
            x: 4
        }
    }

    Column {
        id: typeList
        y: header.height
        width: content.width
        visible: content.typeListVisible
        Repeater {
            model: content.editor ? content.editor.editableTypeNames : []
            // The buttons reach the panel by its id.
            // qmllint disable unqualified
            Button {
                required property var modelData
                width: typeList.width
                text: modelData
                onClicked: {
                    content.typeListVisible = false
                    content.editor.currentEditableType = modelData
                }
            }
            // qmllint enable unqualified
        }
    }
}
