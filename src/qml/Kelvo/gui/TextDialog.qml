import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "private"

// A speech box typing its texts one after another: the button that appears when a text is complete shows
// the next; after the last the dialog hides itself (or starts over with `dialogTextRepeat`).
Item {
    id: dialog

    property var platformStyle: TextDialogSkin {}
    property var dialogText: [""]
    // The text typed so far; it keeps the whole text once typing finished.
    readonly property string dialogTextVisible: __shownText
    property alias dialogTextDelay: writer.typeDelay
    property bool dialogTextRepeat: false
    property bool showButtonWhenFinished: true
    property int __index: 0
    // The typewriter sets itself up on its first frame and types the first text then.
    property bool __writerReady: false
    property string __shownText: ""

    signal dialogTextFinished()
    signal dialogButtonClicked()

    width: 200
    height: 55

    function __textAt(index) {
        return dialogText && index < dialogText.length ? String(dialogText[index]) : ""
    }
    function __typeCurrent() {
        button.visible = false
        __shownText = ""
        writer.textSource = __textAt(__index)
        if (__writerReady)
            writer.start()
    }
    function __advance() {
        button.visible = false
        __index += 1
        if (!dialogText || __index >= dialogText.length) {
            __index = 0
            if (!dialogTextRepeat) {
                writer.stop()
                visible = false
                dialogButtonClicked()
                return
            }
        }
        __typeCurrent()
        dialogButtonClicked()
    }

    onVisibleChanged: {
        if (!__writerReady)
            return
        if (visible && !writer.finished)
            writer.start()
        else if (!visible)
            writer.pause()
    }
    onDialogTextChanged: {
        __index = 0
        if (visible)
            __typeCurrent()
    }

    SkinImage {
        anchors.fill: parent
        source: dialog.platformStyle.backgroundImage
        color: dialog.platformStyle.backgroundColor
    }

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 5
        wrapMode: Text.WordWrap
        color: dialog.platformStyle.textColor
        font.pixelSize: 12
        text: dialog.__shownText
    }

    TypeWriterItem {
        id: writer
        typeDelay: 40
        textSource: dialog.__textAt(0)
        onRunningChanged: dialog.__writerReady = true
        onTypeWriterTextChanged: {
            if (typeWriterText !== "")
                dialog.__shownText = typeWriterText
        }
        onTypeWriterFinished: {
            dialog.__shownText = textSource
            dialog.dialogTextFinished()
            if (dialog.showButtonWhenFinished)
                button.visible = true
        }
    }

    Item {
        id: button
        objectName: "dialogButton"
        visible: false
        width: 32
        height: 32
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 2
        SkinImage {
            anchors.fill: parent
            source: dialog.platformStyle.buttonImage
            color: dialog.platformStyle.buttonColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.__advance()
        }
    }
}
