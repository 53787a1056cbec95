import QtQuick 2.15

// One leaderboard list: the rows of one audience (friends or all players) and one time frame, the player's own
// row when they are not among the loaded rows, and a row that loads one page more.
Column {
    id: list

    property var gameNetworkItem
    property string leaderboardName
    // In hours: 0 all time, 168 a week, 24 a day.
    property int timeFrame: 0
    property bool friendsOnly: true
    property var scoreArray
    property var pageMetaData
    property string title: friendsOnly ? "Friends" : "All players"
    property Component headerDelegate: defaultHeader
    property Component rowDelegate: defaultRow
    property Component loadMoreDelegate: defaultLoadMore

    readonly property var playerRow: {
        var meta = pageMetaData;
        if (!meta || meta.pos === undefined || meta.pos === -1 || !gameNetworkItem)
            return undefined;
        var user = gameNetworkItem.user;
        return { "pos": meta.pos, "value": meta.value, "state": "loggedInUserNotInList",
                 "user": { "name": user.name, "id": user.userId, "facebook_id": user.facebookId,
                           "first_name": user.firstName, "last_name": user.lastName,
                           "profile_picture": user.profileImageUrl, "platform": user.platform } };
    }
    readonly property bool playerRowVisible: playerRow !== undefined && pageMetaData.pos >= pageMetaData.perPage
    readonly property bool showLoadMoreButton: pageMetaData !== undefined && pageMetaData.showLoadMoreButton === true

    function fetch() {
        if (gameNetworkItem)
            gameNetworkItem.getLeaderboardScores(leaderboardName, timeFrame, friendsOnly)
    }
    function loadMore() {
        gameNetworkItem.loadMore({ "action": "get_scores", "leaderboard": leaderboardName,
                                   "friendsOnly": friendsOnly, "timeLimit": timeFrame })
    }
    function displayName(row) {
        var name = row.user ? row.user.name : "";
        return gameNetworkItem ? gameNetworkItem.getDisplayNameFromUserName(name, row.user) : name;
    }

    onVisibleChanged: if (visible) fetch()

    // Delegates and loaded rows reach this view's ids, the Repeater's index and their Loader's properties
    // through their context.
    // qmllint disable unqualified
    Loader {
        sourceComponent: list.headerDelegate
    }
    Repeater {
        model: list.scoreArray ? list.scoreArray.length : 0
        delegate: Loader {
            sourceComponent: list.rowDelegate
            property var row: list.scoreArray[index]
        }
    }
    Loader {
        active: list.playerRowVisible
        visible: active
        sourceComponent: list.rowDelegate
        property var row: list.playerRow
    }
    Loader {
        objectName: "loadMoreRow"
        active: list.showLoadMoreButton
        visible: active
        sourceComponent: list.loadMoreDelegate
    }

    Component {
        id: defaultHeader
        Rectangle {
            width: list.width
            height: 28
            color: "#dddddd"
            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: list.title
                font.pixelSize: 13
                font.bold: true
                color: "#333333"
            }
        }
    }
    Component {
        id: defaultRow
        Rectangle {
            objectName: "scoreRow"
            width: list.width
            height: 36
            color: row.state === "loggedInUserNotInList" ? "#fff3e0" : (row.pos % 2 === 0 ? "#ffffff" : "#f4f4f4")
            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: (row.pos + 1) + "."
                font.pixelSize: 14
                font.bold: true
                color: "#333333"
            }
            Text {
                x: 52
                anchors.verticalCenter: parent.verticalCenter
                text: list.displayName(row)
                font.pixelSize: 14
                color: "#333333"
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: Math.round(Number(row.value))
                font.pixelSize: 14
                font.bold: true
                color: "#1e88e5"
            }
        }
    }
    Component {
        id: defaultLoadMore
        Rectangle {
            width: list.width
            height: 36
            color: loadArea.pressed ? "#bbdefb" : "#e3f2fd"
            Text {
                anchors.centerIn: parent
                text: "Load more"
                font.pixelSize: 14
                color: "#1e88e5"
            }
            MouseArea {
                id: loadArea
                objectName: "loadMoreArea"
                anchors.fill: parent
                onClicked: list.loadMore()
            }
        }
    }
    // qmllint enable unqualified
}
