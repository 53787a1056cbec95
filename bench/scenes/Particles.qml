import QtQuick
import Kelvo 1.0

// `count` living particles of one 16x16 picture, emitted from the centre in every direction, drawn by
// the engine. particles-<count>-peer.qml is the same effect in Qt Quick Particles. The game window is
// there for its settings, which enable particles; its frame-rate label is off.
GameWindow {
    id: scene
    displayFpsEnabled: false
    property int count: 10000
    property real life: 1
    width: 960
    height: 640

    Particle {
        objectName: "emitter"
        x: scene.width / 2
        y: scene.height / 2
        textureFileName: "ball.png"
        maxParticles: scene.count
        particleLifespan: scene.life
        emissionRate: scene.count / scene.life
        duration: Particle.Infinite
        speed: 200
        speedVariance: 100
        angleVariance: 180
        startParticleSize: 16
        finishParticleSize: 16
        startColor: "white"
        finishColor: "white"
        autoStart: true
    }
}
