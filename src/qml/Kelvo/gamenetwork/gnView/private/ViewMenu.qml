import QtQuick 2.15

// The menu under the navigation bar: at most five entries, each with its icon; it slides down when opened.
Item {
    id: menu

    // Entries: [{text, icon}]
    property var entries: []
    property bool open: false
    signal entryClicked(string text)

    readonly property real entryHeight: 40
    readonly property int shownEntries: Math.min(entries.length, 5)
    width: 180
    height: shownEntries * entryHeight
    clip: true

    Rectangle {
        id: panel
        width: parent.width
        height: parent.height
        y: menu.open ? 0 : -height
        color: "#f8f8f8"
        border.color: "#555555"
        Behavior on y { NumberAnimation { duration: 100 } }

        Column {
            Repeater {
                model: menu.shownEntries
                // Delegates and loaded rows reach this view's ids, the Repeater's index and their Loader's properties
                // through their context.
                // qmllint disable unqualified
                delegate: Item {
                    objectName: "menuEntry_" + menu.entries[index].text
                    width: panel.width
                    height: menu.entryHeight
                    function click() { menu.entryClicked(menu.entries[index].text) }
                    Image {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        source: Qt.resolvedUrl("../icons/kelvo-gn-" + menu.entries[index].icon + (entryArea.pressed ? "_hover" : "") + ".png")
                    }
                    Text {
                        x: 38
                        anchors.verticalCenter: parent.verticalCenter
                        text: menu.entries[index].text
                        color: "#222222"
                        font.pixelSize: 14
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        onClicked: parent.click()
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
