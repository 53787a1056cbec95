import QtQuick
import QtQuick.Particles

// The same effect as Particles.qml in Qt Quick Particles: `count` living particles of one 16x16 picture.
// The emitter starts full (startTime), as the engine's side is warmed up until it is.
Item {
    id: scene
    property int count: 10000
    property real life: 1
    width: 960
    height: 640

    ParticleSystem {
        id: system
        anchors.fill: parent
        ImageParticle {
            system: system
            source: "ball.png"
        }
        Emitter {
            system: system
            x: scene.width / 2
            y: scene.height / 2
            width: 1
            height: 1
            emitRate: scene.count / scene.life
            maximumEmitted: scene.count
            lifeSpan: scene.life * 1000
            startTime: scene.life * 1000
            size: 16
            velocity: AngleDirection { angleVariation: 180; magnitude: 200; magnitudeVariation: 100 }
        }
    }
}
