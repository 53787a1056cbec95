import QtQuick 2.15
import "private"

// The player's friends, each with a button to challenge them.
Item {
    id: view

    property var gameNetworkItem
    readonly property var friends: gameNetworkItem && gameNetworkItem.friends ? gameNetworkItem.friends : []

    signal challengeFriendClicked(var friendData)
    signal friendClicked(var friendData)

    Column {
        width: parent.width
        Rectangle {
            width: parent.width
            height: 32
            color: "#dddddd"
            Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Select Friend for Challenge"; font.pixelSize: 14; font.bold: true }
        }
        Repeater {
            model: view.friends.length
            // Delegates and loaded rows reach this view's ids, the Repeater's index and their Loader's properties
            // through their context.
            // qmllint disable unqualified
            delegate: Rectangle {
                width: view.width
                height: 44
                color: index % 2 === 0 ? "#ffffff" : "#f4f4f4"
                MouseArea { anchors.fill: parent; onClicked: view.friendClicked(view.friends[index]) }
                Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Username: " + view.friends[index].name; font.pixelSize: 14 }
                ViewButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Challenge"
                    onClicked: view.challengeFriendClicked(view.friends[index])
                }
            }
        }
    }
    // qmllint enable unqualified
}
