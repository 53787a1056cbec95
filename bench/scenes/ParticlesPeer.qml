import QtQuick
import QtQuick.Particles

// The same effect as Particles.qml in Qt Quick Particles: `count` living particles of one 16x16 picture.
// One ImageParticle draws at most 16383 particles (16-bit indices), so larger counts are split into up
// to four groups of equal emitters, each with its own ImageParticle. The emitters start full
// (startTime), as the engine's side is warmed up until it is.
Item {
    id: scene
    property int count: 10000
    property real life: 1
    readonly property int groups: Math.ceil(count / 12500)
    width: 960
    height: 640

    ParticleSystem {
        id: system
        anchors.fill: parent
        PeerEmitter { system: system; name: "g0"; life: scene.life; count: scene.count / scene.groups }
        PeerEmitter { system: system; name: "g1"; life: scene.life; count: scene.groups > 1 ? scene.count / scene.groups : 0 }
        PeerEmitter { system: system; name: "g2"; life: scene.life; count: scene.groups > 2 ? scene.count / scene.groups : 0 }
        PeerEmitter { system: system; name: "g3"; life: scene.life; count: scene.groups > 3 ? scene.count / scene.groups : 0 }
    }
}
