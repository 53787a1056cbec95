import QtQuick
import "samegame"

// A small game in the style of Qt's samegame tutorial: a background picture cropped to the board, a
// board of stones laid out by a repeater, a message box, and a tool bar with two buttons and a score.
Rectangle {
    id: screen
    width: 320; height: 240
    color: "#202020"

    Item {
        width: parent.width
        anchors { top: parent.top; bottom: toolBar.top }
        Image {
            anchors.fill: parent
            source: "samegame/pics/background.png"
            fillMode: Image.PreserveAspectCrop
        }
        Grid {
            x: 20; y: 10
            columns: 7
            Repeater {
                model: 28
                Block { type: (index * 7 + Math.floor(index / 3)) % 3 }
            }
        }
        Dialog { objectName: "dialog"; anchors.centerIn: parent; text: "Game over!" }
    }

    Rectangle {
        id: toolBar
        width: parent.width; height: 36
        color: "#d8d8d8"
        anchors.bottom: screen.bottom

        Button {
            objectName: "newGame"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            text: "New Game"
        }
        ImageButton {
            objectName: "quit"
            anchors { left: parent.left; leftMargin: 110; verticalCenter: parent.verticalCenter }
            text: "Quit"
        }
        Text {
            id: score
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            color: "#000000"
            text: "Score: 120"
        }
    }
}
