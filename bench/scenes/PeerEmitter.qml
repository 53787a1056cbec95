import QtQuick
import QtQuick.Particles

// One group of ParticlesPeer.qml: an emitter and the ImageParticle that draws its particles.
Item {
    id: group
    property ParticleSystem system
    property string name
    property int count
    property real life
    anchors.fill: parent

    ImageParticle {
        system: group.system
        groups: [group.name]
        source: "ball.png"
    }
    Emitter {
        system: group.system
        group: group.name
        enabled: group.count > 0
        x: group.width / 2
        y: group.height / 2
        width: 1
        height: 1
        emitRate: group.count / group.life
        maximumEmitted: group.count
        lifeSpan: group.life * 1000
        startTime: group.life * 1000
        size: 16
        velocity: AngleDirection { angleVariation: 180; magnitude: 200; magnitudeVariation: 100 }
    }
}
