import QtQuick 2.15
import Kelvo 1.0
import Box2D 1.0

// Balls: tap the orange button to throw a ball. It flies, bounces on the grass with a sound, rolls away and is
// taken back a few seconds later or as soon as it leaves the scene. Until the first tap the game throws by itself.
GameWindow {
    id: gameWindow
    activeScene: scene

    // Throws on its own until the player's first throw.
    property bool autoThrow: true

    EntityManager {
        id: entityManager
        objectName: "entityManager"
        entityContainer: scene
        poolingEnabled: true
    }

    BackgroundMusic {
        id: music
        objectName: "music"
        // Qt 6 keeps relative URLs as written, and the sound types take them as they come: resolve them here.
        source: Qt.resolvedUrl("assets/music.wav")
        volume: 0.6
    }

    Scene {
        id: scene
        objectName: "scene"
        width: 480
        height: 320

        readonly property var ballColours: ["red", "blue", "gold", "green"]
        readonly property real groundTop: 288
        // Half the diameter in Ball.qml: a ball is thrown with its centre under the finger.
        readonly property real ballRadius: 12

        function throwBall(sceneX, sceneY) {
            var colour = ballColours[gameStats.thrown % ballColours.length]
            entityManager.createEntityFromUrlWithProperties(Qt.resolvedUrl("Ball.qml"), {
                x: sceneX - ballRadius,
                y: sceneY - ballRadius,
                colour: colour,
                throwVelocity: Qt.point(150 + (gameStats.thrown % 3) * 40, -40 * (gameStats.thrown % 2))
            })
            gameStats.thrown++
        }

        // Balls that rolled out of the scene are taken back at once.
        function removeBallsOutside() {
            var balls = entityManager.getEntityArrayByType("ball")
            for (var i = 0; i < balls.length; ++i) {
                var ball = balls[i]
                if (ball.x > width || ball.x + ball.width < 0 || ball.y > height)
                    ball.removeEntity()
            }
        }

        Image {
            anchors.fill: parent
            source: "assets/sky.png"
        }
        Clouds {}

        QtObject {
            id: gameStats
            property int thrown: 0
            property int bounces: 0
        }

        World {
            id: world
            objectName: "world"
            gravity: Qt.point(0, -10)
            onStepped: scene.removeBallsOutside()
        }

        Item {
            id: ground
            objectName: "ground"
            x: 0
            y: scene.groundTop
            width: scene.width
            height: scene.height - scene.groundTop

            Image {
                anchors.fill: parent
                source: "assets/ground.png"
            }

            Body {
                target: ground
                bodyType: Body.Static
                fixtures: Box {
                    objectName: "groundFixture"
                    width: ground.width
                    height: ground.height
                    friction: 0.8
                }
            }
        }

        Item {
            id: crate
            x: 392
            y: scene.groundTop - height
            width: 48
            height: 48

            Image {
                anchors.fill: parent
                source: "assets/crate.png"
            }

            Body {
                target: crate
                bodyType: Body.Static
                fixtures: Box {
                    objectName: "crateFixture"
                    width: crate.width
                    height: crate.height
                    friction: 0.6
                }
            }
        }

        GroundBurst {
            id: groundBurst
        }

        ThrowButton {
            id: throwButton
            objectName: "throwButton"
            x: 16
            y: 112
            onThrown: function(buttonX, buttonY) {
                gameWindow.autoThrow = false
                var place = mapToItem(scene, buttonX, buttonY)
                scene.throwBall(place.x, place.y)
                ballsNetwork.playerThrew()
            }
        }

        Text {
            id: hint
            x: throwButton.x
            y: throwButton.y + throwButton.height + 8
            visible: gameWindow.autoThrow
            color: "#1d3557"
            font.pixelSize: 14
            font.bold: true
            text: "Tap to throw!"
            SequentialAnimation on opacity {
                loops: Animation.Infinite
                running: hint.visible
                NumberAnimation { from: 1; to: 0.3; duration: 600 }
                NumberAnimation { from: 0.3; to: 1; duration: 600 }
            }
        }

        Text {
            x: 16
            y: 10
            color: "#ffffff"
            font.pixelSize: 18
            font.bold: true
            text: "Thrown: " + gameStats.thrown + "   Bounces: " + gameStats.bounces
        }

        MusicSwitch {
            id: musicSwitch
            objectName: "musicSwitch"
            x: scene.width - width - 12
            y: 8
            musicOn: gameWindow.settings.musicEnabled
            onToggled: gameWindow.settings.musicEnabled = !gameWindow.settings.musicEnabled
        }

        // The player's throws and the bounces on the game network, and the leaderboard one tap away.
        BallsNetwork {
            id: ballsNetwork
            anchors.fill: parent
            stats: gameStats
        }

        Timer {
            interval: 700
            repeat: true
            running: gameWindow.autoThrow
            triggeredOnStart: true
            // From the little ball drawn on the button.
            onTriggered: scene.throwBall(throwButton.x + 13, throwButton.y + 19)
        }
    }
}
