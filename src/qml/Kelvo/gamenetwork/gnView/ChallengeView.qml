import QtQuick 2.15
import "private"

// Challenges: an overview menu, the open and pending lists, the history and the friend list for a new challenge.
Item {
    id: view

    property var gameNetworkItem
    property alias friendsView: friendsView
    state: "challengeOverview"

    signal challengeClicked(var challengeData)
    signal challengeAcceptedClicked(var challengeData)

    readonly property var shownChallenges: !gameNetworkItem ? [] : state === "openChallenges" ? (gameNetworkItem.openChallenges || [])
        : state === "pendingChallenges" ? (gameNetworkItem.pendingChallengesOfFriends || []) : (gameNetworkItem.challengeHistory || [])

    function open(newState) {
        state = newState;
        if (newState === "friendList")
            gameNetworkItem.showFriendList();
        else if (newState === "openChallenges")
            gameNetworkItem.showOpenChallengesForLoggedInUser();
        else if (newState === "pendingChallenges")
            gameNetworkItem.showPendingChallengesOfFriends();
        else if (newState === "challengeHistory")
            gameNetworkItem.showChallengeHistory();
    }

    states: [
        State { name: "challengeOverview" },
        State { name: "openChallenges" },
        State { name: "pendingChallenges" },
        State { name: "challengeHistory" },
        State { name: "friendList" }
    ]

    Column {
        id: overview
        visible: view.state === "challengeOverview"
        x: 16
        y: 16
        spacing: 10
        ViewButton { objectName: "newChallengeButton"; text: "New Challenge"; onClicked: view.open("friendList") }
        ViewButton { objectName: "openChallengesButton"; text: "Open Challenges"; onClicked: view.open("openChallenges") }
        ViewButton { objectName: "pendingChallengesButton"; text: "Pending Challenges of friends"; onClicked: view.open("pendingChallenges") }
        ViewButton { objectName: "challengeHistoryButton"; text: "History of Challenges"; onClicked: view.open("challengeHistory") }
    }

    Column {
        visible: view.state === "openChallenges" || view.state === "pendingChallenges" || view.state === "challengeHistory"
        width: parent.width
        Rectangle {
            width: parent.width
            height: 32
            color: "#dddddd"
            Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: view.state === "openChallenges" ? "Open Challenges" : "Challenge History"; font.pixelSize: 14; font.bold: true }
        }
        Repeater {
            model: view.shownChallenges.length
            // Delegates and loaded rows reach this view's ids, the Repeater's index and their Loader's properties
            // through their context.
            // qmllint disable unqualified
            delegate: Rectangle {
                readonly property var challenge: view.shownChallenges[index]
                readonly property bool own: view.gameNetworkItem && challenge.challenger_id === view.gameNetworkItem.user.userId
                width: view.width
                height: 44
                color: index % 2 === 0 ? "#ffffff" : "#f4f4f4"
                MouseArea { anchors.fill: parent; onClicked: view.challengeClicked(challenge) }
                Text {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 14
                    text: {
                        var challenger = (challenge.challenger ? challenge.challenger.name : "") + " " + challenge.challenger_score;
                        if (challenge.state !== "completed")
                            return challenger;
                        return challenger + " vs " + (challenge.challenged ? challenge.challenged.name : "") + " " + challenge.challenged_score;
                    }
                }
                ViewButton {
                    visible: challenge.state !== "completed" && !own
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Accept"
                    onClicked: {
                        view.challengeAcceptedClicked(challenge)
                        view.gameNetworkItem.acceptChallenge(challenge.id)
                        view.state = "challengeOverview"
                    }
                }
            }
        }
    }

    FriendsView {
        id: friendsView
        anchors.fill: parent
        visible: view.state === "friendList"
        gameNetworkItem: view.gameNetworkItem
        onChallengeFriendClicked: function(friendData) {
            view.gameNetworkItem.createChallenge(friendData.id)
            view.state = "challengeOverview"
        }
    }
    // qmllint enable unqualified
}
