import QtQuick 2.15

// A vertical list of levels, one button per metadata map; a click reports that level's metadata.
Flickable {
    id: selectionList

    property alias levelMetaDataArray: repeater.model
    property alias levelColumn: column
    property Component levelItemDelegate: defaultDelegate

    // Hands an item created here to the render engine of the game window, when there is one (the method comes
    // from the window's document, which the lint types do not describe).
    function __loadWithEngine(item) {
        var gameWindow = typeof rootGameWindow !== "undefined" ? rootGameWindow : null
        if (gameWindow)
            gameWindow.loadItemWithEngine(item) // qmllint disable
    }

    signal levelSelected(var levelData)

    width: column.width
    height: parent ? Math.min(column.height, parent.height) : column.height
    contentWidth: column.width
    contentHeight: column.height
    flickableDirection: Flickable.VerticalFlick
    clip: true

    Component {
        id: defaultDelegate
        Rectangle {
            id: entry
            required property var modelData
            // As wide as its text (the list takes the width of its widest entry).
            width: Math.max(100, label.implicitWidth + 20)
            height: 20
            color: mouseArea.pressed ? "#8a8a8a" : "#bdbdbd"
            radius: 3
            Text {
                id: label
                anchors.centerIn: parent
                text: entry.modelData && entry.modelData.levelName !== undefined ? entry.modelData.levelName : ""
            }
            MouseArea {
                id: mouseArea
                anchors.fill: parent
                // qmllint disable unqualified
                onClicked: selectionList.levelSelected(entry.modelData)
                // qmllint enable unqualified
            }
        }
    }

    Column {
        id: column
        spacing: 2

        Repeater {
            id: repeater
            delegate: selectionList.levelItemDelegate
            onModelChanged: {
                console.debug("LevelSelectionList: new levelMetaDataArray", JSON.stringify(model))
                selectionList.__loadWithEngine(column)
            }
        }
    }
}
