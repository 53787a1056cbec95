import QtQuick 2.15

// The highscores of the current leaderboard: friends and all players, for all time, this week or today. Each
// time frame is a state; its two lists fetch their scores whenever they are shown.
Item {
    id: view

    property var gameNetworkItem
    // "alltime", "week" or "day"
    property string timeFrame: "alltime"
    readonly property string timeFrameText: timeFrame === "week" ? "This Week" : timeFrame === "day" ? "Today" : "All Time"
    property string currentActiveLeaderboardName: gameNetworkItem ? gameNetworkItem.currentActiveLeaderboard : ""
    // Off inside KelvoGameNetworkView, whose menu switches the time frames.
    property bool showTimeSwitcher: true
    property Component headerDelegate
    property Component itemDelegate
    property Component loadMoreDelegate

    function listFor(timeLimit, friendsOnly) {
        var pair = timeLimit === 24 ? dayLists : timeLimit === 168 ? weekLists : allTimeLists;
        return friendsOnly ? pair.friends : pair.everybody;
    }

    function updateLeaderboard(request, data, pageRecord) {
        var list = listFor(Number(request.time_limit), request.friends_only === true);
        var position = flickable.contentY;
        list.scoreArray = data.scores && data.scores.length > 0 ? data.scores : undefined;
        list.pageMetaData = pageRecord;
        flickable.contentY = position;
    }

    function applyDelegates(list) {
        if (headerDelegate)
            list.headerDelegate = headerDelegate;
        if (itemDelegate)
            list.rowDelegate = itemDelegate;
        if (loadMoreDelegate)
            list.loadMoreDelegate = loadMoreDelegate;
    }

    function clearAllLeaderboards() {
        var lists = [allTimeLists.friends, allTimeLists.everybody, weekLists.friends, weekLists.everybody,
                     dayLists.friends, dayLists.everybody];
        for (var i = 0; i < lists.length; ++i) {
            lists[i].scoreArray = undefined;
            lists[i].pageMetaData = undefined;
        }
    }

    Row {
        id: switcher
        visible: view.showTimeSwitcher
        height: visible ? 36 : 0
        spacing: 4
        Repeater {
            model: [["alltime", "All Time"], ["week", "This Week"], ["day", "Today"]]
            // Delegates and loaded rows reach this view's ids, the Repeater's index and their Loader's properties
            // through their context.
            // qmllint disable unqualified
            delegate: Rectangle {
                width: 100
                height: 32
                radius: 4
                color: view.timeFrame === modelData[0] ? "#1e88e5" : "#cccccc"
                Text { anchors.centerIn: parent; text: modelData[1]; color: "white"; font.pixelSize: 13 }
                MouseArea { anchors.fill: parent; onClicked: view.timeFrame = modelData[0] }
            }
        }
    }

    Flickable {
        id: flickable
        anchors.top: switcher.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.height
        clip: true

        Item {
            id: content
            width: flickable.width
            height: Math.max(allTimeLists.height, weekLists.height, dayLists.height)

            component ListPair: Column {
                property alias friends: friendsList
                property alias everybody: everybodyList
                property int hours: 0
                width: content.width
                spacing: 6
                Leaderboard {
                    id: friendsList
                    width: parent.width
                    gameNetworkItem: view.gameNetworkItem
                    leaderboardName: view.currentActiveLeaderboardName
                    timeFrame: parent.hours
                    friendsOnly: true
                    Component.onCompleted: view.applyDelegates(friendsList)
                }
                Leaderboard {
                    id: everybodyList
                    width: parent.width
                    gameNetworkItem: view.gameNetworkItem
                    leaderboardName: view.currentActiveLeaderboardName
                    timeFrame: parent.hours
                    friendsOnly: false
                    Component.onCompleted: view.applyDelegates(everybodyList)
                }
            }

            ListPair { id: allTimeLists; objectName: "allTimeLists"; hours: 0; visible: view.timeFrame !== "week" && view.timeFrame !== "day" }
            ListPair { id: weekLists; objectName: "weekLists"; hours: 168; visible: view.timeFrame === "week" }
            ListPair { id: dayLists; objectName: "dayLists"; hours: 24; visible: view.timeFrame === "day" }
        }
    }
    // qmllint enable unqualified
}
