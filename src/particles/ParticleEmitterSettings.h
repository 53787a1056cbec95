#pragma once

#include "engine/QuadParticleSystem.h"

#include <QColor>
#include <QPointF>

// Every parameter an engine particle system is built from, in the units the items use: colours as
// QColor, the duration with 0 for endless, blend factors as OpenGL enum values with 0 for the engine's
// default. Both particle items keep or gather their values here and build their systems from it.
struct ParticleEmitterSettings
{
    QPointF gravity;
    qreal speed = 0, speedVariance = 0;
    qreal radialAcceleration = 0, radialAccelVariance = 0;
    qreal tangentialAcceleration = 0, tangentialAccelVariance = 0;
    qreal rotatePerSecond = 0, rotatePerSecondVariance = 0;
    qreal minRadius = 0, minRadiusVariance = 0, maxRadius = 0, maxRadiusVariance = 0;
    qreal emissionRate = 0;
    int maxParticles = 0;
    qreal particleLifespan = 0, particleLifespanVariance = 0;
    qreal duration = 0;
    int blendFuncSource = 1;
    int blendFuncDestination = 771;
    QColor startColor = QColor(0, 0, 0, 0), startColorVariance = QColor(0, 0, 0, 0);
    QColor finishColor = QColor(0, 0, 0, 0), finishColorVariance = QColor(0, 0, 0, 0);
    qreal startParticleSize = 0, startParticleSizeVariance = 0;
    qreal finishParticleSize = 0, finishParticleSizeVariance = 0;
    QPointF sourcePositionVariance;
    qreal angle = 0, angleVariance = 0;
    qreal rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    int positionType = 0;
    int emitterType = 0;

    // A new system with these values and `texture`; blend factors of 0 become the engine's defaults
    // (written back here). `owner` names the item in the warning about an unknown emitter type.
    engine::QuadParticleSystemPtr createSystem(const engine::TexturePtr &texture, const char *owner);

    // The parts that may change on a living system.
    static engine::Color4F toEngineColor(const QColor &color);
    static float engineDuration(qreal duration);
    void applyBlend(engine::QuadParticleSystem &system);
    void applyGravityMode(engine::QuadParticleSystem &system) const;
    void applyRadiusMode(engine::QuadParticleSystem &system) const;
};
