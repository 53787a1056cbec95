import QtQuick 2.15
import Kelvo 1.0

// Sprites drawn by the engine in a 480x320 scene: every picture exists as -sd, -hd and -hd2, and the window's
// size picks one (run it at 480x320, 960x640 or 1200x800). A hero walks from a JSON sheet, a slime switches
// between two animations of a strip, two background layers scroll endlessly at different speeds, and a
// typewriter tells the story.
GameWindow {
    id: window
    width: 960
    height: 640
    activeScene: scene

    Scene {
        id: scene

        Rectangle {
            anchors.fill: scene.gameWindowAnchorItem
            color: "#7cc0ea"
        }

        MultiResolutionImage {
            x: 400
            y: 14
            source: "assets/sun.png"
        }

        // Far mountains drift slowly, the hills in front faster: the depth of the scene.
        ParallaxScrollingBackground {
            y: 130
            sourceImage: "assets/mountains.png"
            movementVelocity: Qt.point(-20, 0)
        }
        ParallaxScrollingBackground {
            y: 230
            sourceImage: "assets/hills.png"
            movementVelocity: Qt.point(-60, 0)
        }

        // The ground: a filled polygon, and a thick path on it.
        PolygonItem {
            y: 300
            fill: true
            color: "#5a3d22"
            vertices: [Qt.point(0, 0), Qt.point(480, 0), Qt.point(480, 20), Qt.point(0, 20)]
        }
        LineItem {
            y: 296
            color: "#c8a060"
            lineWidth: 4
            points: [{x: 0, y: 4}, {x: 160, y: 4}, {x: 200, y: 0}, {x: 320, y: 0}, {x: 360, y: 4}, {x: 480, y: 4}]
        }

        SpriteSequenceFromFile {
            id: hero
            x: 140
            y: 282
            filename: "assets/hero.json"
            Sprite {
                name: "walk"
                frameRate: 8
                frameNames: ["hero_walk_0.png", "hero_walk_1.png", "hero_walk_2.png", "hero_walk_3.png"]
            }
        }

        SpriteSequence {
            id: slime
            x: 300
            y: 284
            goalSprite: "bounce"
            Sprite {
                name: "bounce"
                source: "assets/slime-sd.png"
                frameCount: 4
                frameWidth: 32
                frameHeight: 32
                frameRate: 8
            }
            Sprite {
                name: "rest"
                source: "assets/slime-sd.png"
                frameCount: 1
                frameWidth: 32
                frameHeight: 32
            }
        }
        Timer {
            interval: 2000
            repeat: true
            running: true
            onTriggered: slime.jumpTo(slime.currentAnimation.name === "bounce" ? "rest" : "bounce")
        }

        // A story told one character at a time, inside a window that clips it.
        Rectangle {
            x: 16
            y: 16
            width: 300
            height: 56
            radius: 6
            color: "#202838"
        }
        Clipping {
            x: 24
            y: 22
            width: 284
            height: 44
            Text {
                width: 284
                wrapMode: Text.WordWrap
                color: "white"
                font.pixelSize: 14
                text: story.typeWriterText
            }
        }
        TypeWriterItem {
            id: story
            typeDelay: 60
            textSource: "The hero sets off across the hills. The slime, as always, is not impressed."
            onTypeWriterFinished: restart.start()
        }
        Timer {
            id: restart
            interval: 3000
            onTriggered: story.start()
        }
    }
}
