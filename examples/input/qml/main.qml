import QtQuick 2.15
import Kelvo 1.0

// Steer the hero over the map with the on-screen joystick (bottom left) or the keyboard (arrows or W, A, S, D),
// pinch the map with two fingers to zoom it and drag it with one to pan, and tap the field at the top right to
// type your name (Enter to finish). A patrol walks its round of waypoints, and a seeker drives towards the
// last place you touched on the map.
GameWindow {
    id: window

    activeScene: scene

    Scene {
        id: scene

        // The scene holds the key focus; the controller hears the keys through it.
        Keys.forwardTo: [keyboard]

        Rectangle {
            anchors.fill: parent
            color: "#26323a"
        }

        Image {
            id: map
            objectName: "map"
            source: "assets/map.png"
            x: -80
            y: -80
            width: 640
            height: 480

            // Walks a round of four waypoints for ever, turning at each.
            Image {
                id: patrol
                objectName: "patrol"
                source: "assets/hero.png"
                width: 24
                height: 24
                opacity: 0.8

                PathMovement {
                    velocity: 80
                    loops: Animation.Infinite
                    rotationAnimationDuration: 300
                    waypoints: [Qt.point(100, 100), Qt.point(260, 100), Qt.point(260, 200), Qt.point(100, 200)]
                }
            }

            // Drives like a vehicle towards the last point touched: the helper says where to turn and whether to
            // drive, two movement animations turn it and move it along its heading.
            Rectangle {
                id: seeker
                objectName: "seeker"
                width: 20
                height: 12
                x: 420
                y: 320
                color: "#ffd54f"

                readonly property real speed: 90
                readonly property real heading: rotation * Math.PI / 180

                MoveToPointHelper {
                    id: steering
                    objectName: "steering"
                    distanceToTargetThreshold: 8
                }
                MovementAnimation {
                    target: seeker
                    property: "rotation"
                    running: true
                    velocity: steering.outputXAxis * 180
                }
                MovementAnimation {
                    target: seeker
                    property: "pos"
                    running: true
                    velocity: Qt.point(Math.cos(seeker.heading) * seeker.speed * steering.outputYAxis,
                                       Math.sin(seeker.heading) * seeker.speed * steering.outputYAxis)
                }
            }

            Image {
                id: hero
                objectName: "hero"
                source: "assets/hero.png"
                width: 24
                height: 24
                x: 308
                y: 228
            }
        }

        // Under the controls: a touch that misses them pans and zooms the map.
        MultiTouchArea {
            id: mapArea
            anchors.fill: parent
            multiTouch.target: map
            multiTouch.minimumScale: 0.5
            multiTouch.maximumScale: 3
            onPressed: (event) => steering.targetPoint = map.mapFromItem(mapArea, event.center.x, event.center.y)
        }

        TwoAxisController {
            id: keyboard
        }

        JoystickControllerHUD {
            id: joystick
            objectName: "joystick"
            x: 16
            y: scene.height - height - 16
            joystickRadius: 48
            opacity: 0.7
            backgroundImageSource: Qt.resolvedUrl("assets/joystick-ring.png")
            thumbSource: Qt.resolvedUrl("assets/joystick-thumb.png")
        }

        // Frame-locked: the hero moves by the same steps in every run.
        Timer {
            readonly property real speed: 120 // map pixels per second at full stick
            interval: 16
            repeat: true
            running: true
            onTriggered: {
                var dx = Math.max(-1, Math.min(1, joystick.controllerXPosition + keyboard.xAxis))
                var dy = Math.max(-1, Math.min(1, joystick.controllerYPosition + keyboard.yAxis))
                if (dx === 0 && dy === 0)
                    return
                var step = speed * interval / 1000
                hero.x = Math.max(0, Math.min(map.width - hero.width, hero.x + dx * step))
                hero.y = Math.max(0, Math.min(map.height - hero.height, hero.y - dy * step))
                hero.rotation = Math.atan2(dx, dy) * 180 / Math.PI
            }
        }

        Rectangle {
            id: namePanel
            x: scene.width - width - 12
            y: 12
            width: 196
            height: 64
            radius: 6
            color: "#cc1d2433"

            Text {
                x: 10
                y: 6
                text: "Your name"
                color: "#9fb3c8"
                font.pixelSize: 12
            }
            TextInputKelvo {
                id: nameField
                objectName: "nameField"
                x: 10
                y: 24
                width: 120
                placeholderText: "tap and type"
                font.pixelSize: 18
                onAccepted: greeting.greet(text)
            }
            SimpleButton {
                x: namePanel.width - width - 8
                y: 24
                text: "OK"
                font.pixelSize: 14
                onClicked: {
                    nameField.closeSoftwareInputPanel()
                    greeting.greet(nameField.text)
                }
            }
        }

        Text {
            id: greeting
            objectName: "greeting"
            anchors.horizontalCenter: parent.horizontalCenter
            y: scene.height - 36
            color: "#ffffff"
            font.pixelSize: 18

            function greet(name) {
                text = name === "" ? "" : "Hello, " + name + "!"
            }
        }
    }
}
