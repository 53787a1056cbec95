import QtQuick 2.15
import Kelvo 1.0
import Box2D 1.0

// A thrown ball: a dynamic body with a circle, drawn by a shaded picture. It bounces with a sound when it hits the
// ground and goes back to the pool a few seconds after it was thrown; the game removes it earlier when it leaves
// the scene.
EntityBase {
    id: ball
    entityType: "ball"
    poolingEnabled: true
    width: diameter
    height: diameter

    readonly property real diameter: 24
    // "red", "blue", "gold" or "green": the picture used.
    property string colour: "red"
    // Pixels per second on screen axes, given when the ball is thrown (again).
    property point throwVelocity: Qt.point(0, 0)
    property real lifetime: 5000

    // Thrown again from the pool: the last throw's spin, fading and timer must not carry over.
    onEntityCreated: {
        fadeOut.stop()
        opacity = 1
        body.linearVelocity = throwVelocity
        body.angularVelocity = 0
        lifetimeTimer.restart()
        trail.start()
    }
    onMovedToPool: {
        lifetimeTimer.stop()
        fadeOut.stop()
        trail.stopLivingParticles()
    }

    // A trail of smoke left in the scene behind the ball, described in effects/smoke.json.
    Particle {
        id: trail
        x: ball.diameter / 2
        y: ball.diameter / 2
        z: -1
        fileName: "effects/smoke.json"
    }

    Image {
        id: picture
        objectName: "ballImage"
        width: ball.diameter
        height: ball.diameter
        source: "assets/ball_" + ball.colour + ".png"
    }

    Body {
        id: body
        objectName: "ballBody"
        target: ball
        bodyType: Body.Dynamic
        active: ball.collidersActive
        angularDamping: 0.6
        fixtures: Circle {
            id: circle
            objectName: "ballCircle"
            x: ball.diameter / 2
            y: ball.diameter / 2
            radius: ball.diameter / 2
            density: 1
            friction: 0.4
            restitution: 0.55
            onBeginContact: function(other) {
                if (other.objectName === "groundFixture") {
                    bounceSound.play()
                    groundBurst.burstAt(ball.x + ball.diameter / 2, ball.y + ball.diameter)
                    gameStats.bounces++
                }
            }
        }
    }

    Sound {
        id: bounceSound
        objectName: "bounceSound"
        // Resolved here: the sound types take relative URLs as they come.
        source: Qt.resolvedUrl("assets/bounce.wav")
    }

    Timer {
        id: lifetimeTimer
        interval: ball.lifetime
        onTriggered: fadeOut.start()
    }

    NumberAnimation {
        id: fadeOut
        target: ball
        property: "opacity"
        to: 0
        duration: 400
        onFinished: ball.removeEntity()
    }
}
