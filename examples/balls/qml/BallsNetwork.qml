import QtQuick 2.15
import Kelvo 1.0

// The game network side of the demo: the player's throws go to the leaderboard "throws", ten bounces unlock an
// achievement. Synchronised with a game network service on this machine when one runs (see the README), kept
// locally when none does. The button opens the leaderboard.
Item {
    id: balls

    // The game's counters (thrown, bounces).
    property QtObject stats
    // Throws of the player, not of the demo throwing by itself.
    property int playerThrows: 0

    function playerThrew() {
        playerThrows++
        gameNetwork.reportScore(playerThrows, "throws")
    }

    KelvoGameNetwork {
        id: gameNetwork
        objectName: "ballsGameNetwork"
        gameId: 1
        secret: "kelvo-example-secret"
        hostingUrl: "http://127.0.0.1:8080/api/"
        // Without a service the demo plays on quietly.
        errorReportingLevel: 0
        defaultLeaderboardName: "throws"
        gameNetworkView: networkView
        achievements: [
            Achievement {
                key: "tenBounces"
                name: "Bouncer"
                description: "Let the balls bounce ten times"
                target: 10
                points: 10
            }
        ]
    }

    Connections {
        target: balls.stats
        function onBouncesChanged() {
            if (!gameNetwork.getAchievementFromKey("tenBounces").unlocked)
                gameNetwork.incrementAchievement("tenBounces")
        }
    }

    // While the connection is gone, look for the service now and then.
    Timer {
        interval: 5000
        repeat: true
        running: gameNetwork.connectionError
        onTriggered: gameNetwork.sync()
    }

    Rectangle {
        id: leaderboardButton
        objectName: "leaderboardButton"
        x: 16
        y: 40
        width: 36
        height: 36
        radius: 6
        color: leaderboardArea.pressed ? "#1565c0" : "#1e88e5"
        // Three bars of a podium.
        Row {
            anchors.centerIn: parent
            spacing: 2
            Repeater {
                model: [12, 20, 16]
                delegate: Rectangle {
                    required property int modelData
                    anchors.bottom: parent.bottom
                    width: 6
                    height: modelData
                    color: "white"
                }
            }
        }
        MouseArea {
            id: leaderboardArea
            anchors.fill: parent
            onClicked: gameNetwork.showLeaderboard("throws")
        }
    }

    KelvoGameNetworkView {
        id: networkView
        objectName: "ballsNetworkView"
        visible: false
        gameNetworkItem: gameNetwork
        onShowCalled: visible = true
        onBackClicked: visible = false
    }
}
