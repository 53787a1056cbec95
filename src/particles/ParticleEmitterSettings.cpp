/*
 * Turns a set of stored emitter values into a configured engine particle system. createSystem does
 * the whole job for a new system, and calls the smaller converters and apply functions, which also
 * work alone on a system that already exists. Numbers are narrowed from qreal to float on the way.
 * createSystem is not const, because applyBlend may write default blend factors back into the
 * settings it reads.
 */
#include "ParticleEmitterSettings.h"

#include <QtDebug>

// QColor's channels are taken as fractions from 0 to 1, so an alpha of 51 out of 255 arrives as
// 0.2.
engine::Color4F ParticleEmitterSettings::toEngineColor(const QColor &color)
{
    return {float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF())};
}

float ParticleEmitterSettings::engineDuration(qreal duration)
{
    // Only an exact 0 means endless; 0.5 stays a finite half second.
    return duration == 0 ? engine::QuadParticleSystem::DurationInfinity : float(duration);
}

// After this call the fields hold the factors really in use, so a factor that was 0 no longer
// reads as 0.
void ParticleEmitterSettings::applyBlend(engine::QuadParticleSystem &system)
{
    const engine::BlendFunc defaults = engine::QuadParticleSystem::defaultBlendFunc();
    if (blendFuncSource == 0)
        blendFuncSource = int(defaults.source);
    if (blendFuncDestination == 0)
        blendFuncDestination = int(defaults.destination);
    system.setBlendFunc({uint32_t(blendFuncSource), uint32_t(blendFuncDestination)});
}

void ParticleEmitterSettings::applyGravityMode(engine::QuadParticleSystem &system) const
{
    system.setGravity(gravity);
    system.setSpeed(float(speed));
    system.setSpeedVariance(float(speedVariance));
    system.setRadialAcceleration(float(radialAcceleration));
    system.setRadialAccelerationVariance(float(radialAccelVariance));
    system.setTangentialAcceleration(float(tangentialAcceleration));
    system.setTangentialAccelerationVariance(float(tangentialAccelVariance));
}

// The smaller and larger radius are really the start and end of a path: particles go from
// minRadius to maxRadius, and nothing here requires min to be below max.
void ParticleEmitterSettings::applyRadiusMode(engine::QuadParticleSystem &system) const
{
    system.setRotatePerSecond(float(rotatePerSecond));
    system.setRotatePerSecondVariance(float(rotatePerSecondVariance));
    system.setStartRadius(float(minRadius));
    system.setStartRadiusVariance(float(minRadiusVariance));
    system.setEndRadius(float(maxRadius));
    system.setEndRadiusVariance(float(maxRadiusVariance));
}

engine::QuadParticleSystemPtr ParticleEmitterSettings::createSystem(const engine::TexturePtr &texture,
                                                                    const char *owner)
{
    // Without a texture no system is made, and the settings stay untouched; callers must handle
    // the null.
    if (!texture)
        return nullptr;
    // The capacity is fixed here at creation, so a change of maxParticles needs a new system.
    const engine::QuadParticleSystemPtr system = engine::QuadParticleSystem::create(maxParticles);
    engine::QuadParticleSystem &s = *system;
    s.setAngle(float(angle));
    s.setAngleVariance(float(angleVariance));
    applyBlend(s);
    s.setStartColor(toEngineColor(startColor));
    s.setStartColorVariance(toEngineColor(startColorVariance));
    s.setEndColor(toEngineColor(finishColor));
    s.setEndColorVariance(toEngineColor(finishColorVariance));
    s.setStartSize(float(startParticleSize));
    s.setStartSizeVariance(float(startParticleSizeVariance));
    s.setEndSize(float(finishParticleSize));
    s.setEndSizeVariance(float(finishParticleSizeVariance));
    s.setPositionVariance(sourcePositionVariance);
    // Both modes' values are kept, so a later switch of mode finds them in place.
    applyGravityMode(s);
    applyRadiusMode(s);
    // The range check comes before the cast to the enum. Any other value gives a warning, and the
    // system keeps the mode it was created with.
    if (emitterType == 0 || emitterType == 1)
        s.setEmitterMode(engine::QuadParticleSystem::EmitterMode(emitterType));
    else
        qWarning().nospace() << "WARNING: " << owner << ": unsupported emitterType: " << emitterType
                             << " should be either 0 (Gravity) or 1 (Radius)";
    s.setStartSpin(float(rotationStart));
    s.setStartSpinVariance(float(rotationStartVariance));
    s.setEndSpin(float(rotationEnd));
    s.setEndSpinVariance(float(rotationEndVariance));
    s.setLife(float(particleLifespan));
    s.setLifeVariance(float(particleLifespanVariance));
    s.setTexture(texture);
    s.setDuration(engineDuration(duration));
    s.setEmissionRate(float(emissionRate));
    // An unknown position type is skipped without a warning, which leaves the new system's own
    // setting.
    if (positionType >= 0 && positionType <= 2)
        s.setPositionType(engine::QuadParticleSystem::PositionType(positionType));
    return system;
}
