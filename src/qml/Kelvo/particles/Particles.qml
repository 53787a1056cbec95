import QtQuick 2.15
import Kelvo 1.0

// A particle effect whose engine systems EngineParticleManager builds from these properties when the
// effect starts. Numeric properties start at 3567 ("not set") and read 0 after completion unless the
// document gives them a value.
ParticleSystem {
    id: particleSystem

    property int positionType: ParticleSystem.Free
    property bool useAsEntityChild: enabled
    property int emitterType: ParticleSystem.Gravity

    property real gravityx: 3567
    property real gravityy: 3567
    property real speed: 3567
    property real speedVariance: 3567
    property real radialAcceleration: 3567
    property real radialAccelVariance: 3567
    property real tangentialAcceleration: 3567
    property real tangentialAccelVariance: 3567

    property real rotatePerSecond: 3567
    property real rotatePerSecondVariance: 3567
    property real minRadius: 3567
    property real minRadiusVariance: 3567
    property real maxRadius: 3567
    property real maxRadiusVariance: 3567

    property int particleStatus: ParticleSystem.Loading
    property url filename

    property real emissionRate: maxParticles / particleLifespan
    property int maxParticles: 3567
    property real particleLifespan: 3567
    property real particleLifespanVariance: 3567
    property real duration: 3567
    property int blendFuncSource: 3567
    property int blendFuncDestination: 3567

    property real startColorRed: 3567
    property real startColorGreen: 3567
    property real startColorBlue: 3567
    property real startColorAlpha: 3567
    property real startColorVarianceRed: 3567
    property real startColorVarianceGreen: 3567
    property real startColorVarianceBlue: 3567
    property real startColorVarianceAlpha: 3567
    property real finishColorRed: 3567
    property real finishColorGreen: 3567
    property real finishColorBlue: 3567
    property real finishColorAlpha: 3567
    property real finishColorVarianceRed: 3567
    property real finishColorVarianceGreen: 3567
    property real finishColorVarianceBlue: 3567
    property real finishColorVarianceAlpha: 3567

    property real startParticleSize: 3567
    property real startParticleSizeVariance: 3567
    property real finishParticleSize: 3567
    property real finishParticleSizeVariance: 3567

    property real sourcePositionx: 3567
    property real sourcePositiony: 3567
    property real sourcePositionVariancex: 3567
    property real sourcePositionVariancey: 3567
    property real angle: 3567
    property real angleVariance: 3567

    property real rotationStart: 3567
    property real rotationStartVariance: 3567
    property real rotationEnd: 3567
    property real rotationEndVariance: 3567

    property url textureFileName
    property bool requestedPlay: false

    signal start()
    signal stop()
    signal stopLivingParticles()
    signal startSystem()
    signal stopSystem()

    x: sourcePositionx
    y: sourcePositiony
    // rootGameWindow is the game's GameWindow document; tools know it only as its native base.
    readonly property var __gameWindow: typeof rootGameWindow !== "undefined" ? rootGameWindow : null
    enabled: __gameWindow && __gameWindow.settings ? __gameWindow.settings.particlesEnabled : true

    Component.onCompleted: {
        var unset = 3567
        var names = ["gravityx", "gravityy", "speed", "speedVariance", "radialAcceleration", "radialAccelVariance",
                     "tangentialAcceleration", "tangentialAccelVariance", "rotatePerSecond", "rotatePerSecondVariance",
                     "minRadius", "minRadiusVariance", "maxRadius", "maxRadiusVariance", "maxParticles",
                     "particleLifespan", "particleLifespanVariance", "duration", "blendFuncSource",
                     "blendFuncDestination", "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
                     "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
                     "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue",
                     "finishColorAlpha", "finishColorVarianceRed", "finishColorVarianceGreen",
                     "finishColorVarianceBlue", "finishColorVarianceAlpha", "startParticleSize",
                     "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance",
                     "sourcePositionx", "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey",
                     "angle", "angleVariance", "rotationStart", "rotationStartVariance", "rotationEnd",
                     "rotationEndVariance"]
        for (var i = 0; i < names.length; ++i) {
            if (particleSystem[names[i]] === unset)
                particleSystem[names[i]] = 0
        }
    }

    onStart: {
        if (!enabled)
            return
        if (particleStatus === ParticleSystem.Loading) {
            console.log("Particles: start() was called, but Particles is in currently loading, so change status to statusRequestsPlay")
            particleStatus = ParticleSystem.RequestsPlay
        } else if (particleStatus === ParticleSystem.Ready || particleStatus === ParticleSystem.Playing
                   || particleStatus === ParticleSystem.Error) {
            // A start after an error tries again; the manager reports a texture that does not load.
            if (particleStatus === ParticleSystem.Error)
                particleStatus = ParticleSystem.Ready
            startSystem()
            if (particleStatus !== ParticleSystem.Error) {
                particleStatus = ParticleSystem.Playing
                console.log("Particles: changed to status playing")
            }
        }
    }

    onStop: {
        if (particleStatus === ParticleSystem.Playing) {
            stopSystem()
            particleStatus = ParticleSystem.Ready
        } else if (particleStatus === ParticleSystem.RequestsPlay) {
            requestedPlay = false
            particleStatus = ParticleSystem.Ready
        }
    }

    onParticleStatusChanged: {
        if (particleStatus === ParticleSystem.RequestsPlay) {
            requestedPlay = true
        } else if (particleStatus === ParticleSystem.Ready && requestedPlay) {
            requestedPlay = false
            start()
        }
    }
}
