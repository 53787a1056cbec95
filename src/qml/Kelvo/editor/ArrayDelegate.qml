import QtQuick 2.15
import Kelvo 1.0

// Edits a list: one row per element with buttons to move it up or remove it, and a text input below to add an
// element (a number when the text reads as one and the list holds numbers). Every change makes a new list.
ItemEditorBaseDelegate {
    id: delegate

    readonly property var elements: Array.isArray(modelWrite) ? modelWrite : []
    property alias newElementInput: newElement

    height: labelItem.height + rows.height + adder.height + 8

    function addElement(value) {
        var list = elements.slice()
        list.push(value)
        modelWrite = list
    }
    function removeElement(index) {
        if (index < 0 || index >= elements.length)
            return
        var list = elements.slice()
        list.splice(index, 1)
        modelWrite = list
    }
    function moveElement(from, to) {
        if (from < 0 || from >= elements.length || to < 0 || to >= elements.length || from === to)
            return
        var list = elements.slice()
        var element = list.splice(from, 1)[0]
        list.splice(to, 0, element)
        modelWrite = list
    }
    function __elementFromText(text) {
        var holdsNumbers = elements.length > 0 && typeof elements[0] === "number"
        var number = Number(text)
        return holdsNumbers && text.trim() !== "" && isFinite(number) ? number : text
    }

    Column {
        id: rows
        y: delegate.labelItem.height + 2
        width: delegate.width
        spacing: 2
        Repeater {
            model: delegate.elements.length
            // The rows reach the delegate by its id.
            // qmllint disable unqualified
            Item {
                required property int index
                width: rows.width
                height: 20
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - up.width - remove.width - 8
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 12
                    text: String(delegate.elements[index])
                }
                Button {
                    id: up
                    anchors.right: remove.left
                    anchors.rightMargin: 2
                    height: 20
                    text: "^"
                    enabled: index > 0
                    onClicked: delegate.moveElement(index, index - 1)
                }
                Button {
                    id: remove
                    anchors.right: parent.right
                    height: 20
                    text: "-"
                    onClicked: delegate.removeElement(index)
                }
            }
            // qmllint enable unqualified
        }
    }
    Item {
        id: adder
        y: rows.y + rows.height + 2
        width: delegate.width
        height: 20
        Rectangle {
            width: parent.width - add.width - 4
            height: parent.height
            color: "#40ffffff"
            TextInputKelvo {
                id: newElement
                x: 2
                y: 2
                width: parent.width - 4
                height: 16
                color: "white"
                placeholderText: "< new element >"
            }
        }
        Button {
            id: add
            anchors.right: parent.right
            height: 20
            text: "+"
            onClicked: {
                if (newElement.text === "")
                    return
                delegate.addElement(delegate.__elementFromText(newElement.text))
                newElement.text = ""
            }
        }
    }
}
