import QtQuick 2.15
import Kelvo 1.0

// Game network: the player logs in to a game network service on this machine and submits scores. Stop the
// service and submit: the score waits in the offline queue (on disk, so it even survives quitting); start the
// service again and it arrives, once. Start the service first with
//   kelvo-gamenetwork-service --port 8080 --data /tmp/kelvo-gn --game 1:kelvo-example-secret
GameWindow {
    id: gameWindow
    activeScene: scene

    KelvoGameNetwork {
        id: gameNetwork
        objectName: "gameNetwork"
        gameId: 1
        secret: "kelvo-example-secret"
        hostingUrl: "http://127.0.0.1:8080/api/"

        onNewHighscoreAfterServerApproval: function(leaderboard, highscore, change, pos) {
            scene.log("The service took " + highscore + ": you are number " + pos)
        }
        onUserScoreInSync: function(leaderboard, score) {
            scene.log("Best score " + score + " is on the service")
        }
        onError: function(errorData) {
            if (errorData.firstTimeConnectionErrorOccured)
                scene.log("No service: scores wait until it is back")
        }
    }

    // While the connection is gone, look for it now and then: the first stored score goes out as the probe.
    Timer {
        interval: 2000
        repeat: true
        running: gameNetwork.connectionError
        onTriggered: gameNetwork.sync()
    }

    Scene {
        id: scene
        width: 480
        height: 320

        property int nextScore: 10
        property string lastMessage: "Logging in..."

        function log(message) {
            console.log("gamenetwork example:", message)
            lastMessage = message
        }

        Rectangle {
            anchors.fill: parent
            color: "#26324a"
        }

        Column {
            x: 24
            y: 24
            spacing: 10

            Text {
                color: "white"
                font.pixelSize: 22
                font.bold: true
                text: "Game network"
            }
            Text {
                color: gameNetwork.connectionError ? "#ff8a80" : "#b9f6ca"
                font.pixelSize: 16
                text: gameNetwork.connectionError ? "Service not reachable"
                      : gameNetwork.authenticated ? "Logged in as player " + gameNetwork.user.userId : "Connecting..."
            }
            Text {
                color: "white"
                font.pixelSize: 16
                text: "Highscore: " + gameNetwork.userHighscoreForCurrentActiveLeaderboard
                      + "   Position: " + gameNetwork.userPositionForCurrentActiveLeaderboard
            }
            Text {
                color: "#ffe082"
                font.pixelSize: 14
                text: "Waiting to be sent: " + scene.waitingCount
            }
            Text {
                color: "#cfd8dc"
                font.pixelSize: 14
                text: scene.lastMessage
            }
        }

        property int waitingCount: 0
        Timer {
            interval: 250
            repeat: true
            running: true
            onTriggered: scene.waitingCount = gameNetwork.offlineSendingQueue().length
        }

        Rectangle {
            id: submitButton
            x: 24
            y: 230
            width: 200
            height: 48
            radius: 8
            color: submitArea.pressed ? "#e65100" : "#fb8c00"

            Text {
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: 16
                font.bold: true
                text: "Submit " + scene.nextScore
            }

            MouseArea {
                id: submitArea
                objectName: "submitArea"
                anchors.fill: parent
                onClicked: {
                    gameNetwork.reportScore(scene.nextScore)
                    scene.log("Submitted " + scene.nextScore)
                    scene.nextScore += 10
                }
            }
        }
    }
}
