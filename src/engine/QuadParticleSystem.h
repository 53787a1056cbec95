#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "PointSprite.h"
#include "Quad.h"
#include "Texture.h"

#include <QPointF>
#include <cstdint>
#include <vector>

namespace engine {

class QuadParticleSystem;
using QuadParticleSystemPtr = std::shared_ptr<QuadParticleSystem>;

// Colour with float channels from 0 to 1, straight (not premultiplied) alpha.
struct Color4F
{
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Color4F x, Color4F y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(Color4F x, Color4F y) { return !(x == y); }
};

// An emitter of textured squares, all drawn in one draw call from vertex data the system rewrites in place
// every frame (its capacity is fixed at creation, so a frame allocates nothing). Unturned particles go
// out as point sprites, one vertex each; spinning ones, or a turned emitter, as quads.
//
// Two emitter modes: gravity (particles leave the source with a speed and accelerate: gravity, radial and
// tangential acceleration) and radius (particles circle the source while their radius moves from a start
// to an end value). The parameters of both modes are kept whatever the mode, so switching modes and
// reading them back loses nothing.
//
// Angles are in degrees, counter-clockwise from the node's x axis (y points up); spins are clockwise, as
// node rotations are. Each system draws from its own random source with a fixed seed, so a run with the
// same frames is the same run.
class QuadParticleSystem : public Node
{
public:
    enum class EmitterMode { Gravity = 0, Radius = 1 };
    // Free: living particles stay where they were emitted in the world; Relative: they follow the
    // emitter's parent; Grouped: they move with the emitter.
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    static constexpr float DurationInfinity = -1;
    // An end size or end radius of this value keeps the start value for the whole life.
    static constexpr float StartSizeEqualToEndSize = -1;
    static constexpr float StartRadiusEqualToEndRadius = -1;
    // Capacities beyond this are clamped, with a warning.
    static constexpr int MaximumCapacity = 200000;
    static constexpr float MaximumEmissionRate = 1e6f;
    static constexpr uint32_t DefaultSeed = 0x9e3779b9u;

    static QuadParticleSystemPtr create(int capacity);
    explicit QuadParticleSystem(int capacity);

    int totalParticles() const { return int(m_particles.size()); }
    int particleCount() const { return m_count; }

    // Emission.
    float duration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }
    float emissionRate() const { return m_emissionRate; }
    // Not a number and negative rates emit nothing; an infinite rate is clamped to MaximumEmissionRate.
    void setEmissionRate(float perSecond);
    float life() const { return m_life; }
    void setLife(float seconds) { m_life = seconds; }
    float lifeVariance() const { return m_lifeVariance; }
    void setLifeVariance(float seconds) { m_lifeVariance = seconds; }
    float angle() const { return m_angle; }
    void setAngle(float degrees) { m_angle = degrees; }
    float angleVariance() const { return m_angleVariance; }
    void setAngleVariance(float degrees) { m_angleVariance = degrees; }
    // Where particles appear, in the system's own space, and how far from there.
    QPointF sourcePosition() const { return m_sourcePosition; }
    void setSourcePosition(const QPointF &position) { m_sourcePosition = position; }
    QPointF positionVariance() const { return m_positionVariance; }
    void setPositionVariance(const QPointF &variance) { m_positionVariance = variance; }
    EmitterMode emitterMode() const { return m_mode; }
    void setEmitterMode(EmitterMode mode) { m_mode = mode; }
    PositionType positionType() const { return m_positionType; }
    void setPositionType(PositionType type) { m_positionType = type; }

    // Appearance.
    float startSize() const { return m_startSize; }
    void setStartSize(float size) { m_startSize = size; }
    float startSizeVariance() const { return m_startSizeVariance; }
    void setStartSizeVariance(float size) { m_startSizeVariance = size; }
    float endSize() const { return m_endSize; }
    void setEndSize(float size) { m_endSize = size; }
    float endSizeVariance() const { return m_endSizeVariance; }
    void setEndSizeVariance(float size) { m_endSizeVariance = size; }
    Color4F startColor() const { return m_startColor; }
    void setStartColor(Color4F color) { m_startColor = color; }
    Color4F startColorVariance() const { return m_startColorVariance; }
    void setStartColorVariance(Color4F color) { m_startColorVariance = color; }
    Color4F endColor() const { return m_endColor; }
    void setEndColor(Color4F color) { m_endColor = color; }
    Color4F endColorVariance() const { return m_endColorVariance; }
    void setEndColorVariance(Color4F color) { m_endColorVariance = color; }
    float startSpin() const { return m_startSpin; }
    void setStartSpin(float degrees) { m_startSpin = degrees; }
    float startSpinVariance() const { return m_startSpinVariance; }
    void setStartSpinVariance(float degrees) { m_startSpinVariance = degrees; }
    float endSpin() const { return m_endSpin; }
    void setEndSpin(float degrees) { m_endSpin = degrees; }
    float endSpinVariance() const { return m_endSpinVariance; }
    void setEndSpinVariance(float degrees) { m_endSpinVariance = degrees; }
    const TexturePtr &texture() const { return m_texture; }
    void setTexture(const TexturePtr &texture) { m_texture = texture; }
    // Premultiplied alpha by default, as the texture cache stores pictures.
    BlendFunc blendFunc() const { return m_blend; }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    static constexpr BlendFunc defaultBlendFunc() { return BlendFunc::premultiplied(); }

    // Gravity mode.
    QPointF gravity() const { return m_gravity; }
    void setGravity(const QPointF &gravity) { m_gravity = gravity; }
    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    float speedVariance() const { return m_speedVariance; }
    void setSpeedVariance(float speed) { m_speedVariance = speed; }
    float radialAcceleration() const { return m_radialAcceleration; }
    void setRadialAcceleration(float acceleration) { m_radialAcceleration = acceleration; }
    float radialAccelerationVariance() const { return m_radialAccelerationVariance; }
    void setRadialAccelerationVariance(float acceleration) { m_radialAccelerationVariance = acceleration; }
    float tangentialAcceleration() const { return m_tangentialAcceleration; }
    void setTangentialAcceleration(float acceleration) { m_tangentialAcceleration = acceleration; }
    float tangentialAccelerationVariance() const { return m_tangentialAccelerationVariance; }
    void setTangentialAccelerationVariance(float acceleration) { m_tangentialAccelerationVariance = acceleration; }

    // Radius mode.
    float startRadius() const { return m_startRadius; }
    void setStartRadius(float radius) { m_startRadius = radius; }
    float startRadiusVariance() const { return m_startRadiusVariance; }
    void setStartRadiusVariance(float radius) { m_startRadiusVariance = radius; }
    float endRadius() const { return m_endRadius; }
    void setEndRadius(float radius) { m_endRadius = radius; }
    float endRadiusVariance() const { return m_endRadiusVariance; }
    void setEndRadiusVariance(float radius) { m_endRadiusVariance = radius; }
    float rotatePerSecond() const { return m_rotatePerSecond; }
    void setRotatePerSecond(float degrees) { m_rotatePerSecond = degrees; }
    float rotatePerSecondVariance() const { return m_rotatePerSecondVariance; }
    void setRotatePerSecondVariance(float degrees) { m_rotatePerSecondVariance = degrees; }

    // Life of the emitter.
    bool isActive() const { return m_active; }
    // Removes every living particle and emits anew from the start of the duration.
    void resetSystem();
    // Stops emitting; living particles finish their life.
    void stopSystem();
    // A finished system (inactive, no particle left) removes itself from its parent.
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }
    // Restarts the random sequence; the system starts with DefaultSeed.
    void setRandomSeed(uint32_t seed);

    void onEnter() override;
    void update(float dt) override;

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    struct Particle
    {
        float x, y;           // in the system's space
        float startX, startY; // where the emitter was at emission (see PositionType)
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // Gravity mode.
        float directionX, directionY;
        float radialAcceleration, tangentialAcceleration;
        // Radius mode.
        float angle, degreesPerSecond, radius, deltaRadius;
    };

    float random11();
    void emitParticle(QPointF emitterAnchor);
    void initParticle(Particle &particle, QPointF emitterAnchor);
    void advance(Particle &particle, float dt) const;
    QPointF emitterAnchor() const;
    void writeQuad(Quad &quad, const Particle &particle, const QTransform &toWorld, QPointF anchor,
                   uint8_t opacity) const;
    QPointF worldCentre(const Particle &particle, const QTransform &toWorld, QPointF anchor) const;
    Color4B vertexColor(const Particle &particle, uint8_t opacity) const;
    bool drawsAsPoints(const QTransform &toWorld, float maxPointSize) const;
    void writePoint(PointSprite &point, const Particle &particle, const QTransform &toWorld, QPointF anchor,
                    uint8_t opacity) const;

    std::vector<Particle> m_particles;
    std::vector<Quad> m_quads;
    std::vector<PointSprite> m_points;
    int m_count = 0;
    float m_emitCounter = 0;
    float m_elapsed = 0;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    uint32_t m_randomState = DefaultSeed;

    float m_duration = DurationInfinity;
    float m_emissionRate = 0;
    float m_life = 0, m_lifeVariance = 0;
    float m_angle = 0, m_angleVariance = 0;
    QPointF m_sourcePosition, m_positionVariance;
    EmitterMode m_mode = EmitterMode::Gravity;
    PositionType m_positionType = PositionType::Free;
    float m_startSize = 0, m_startSizeVariance = 0, m_endSize = 0, m_endSizeVariance = 0;
    Color4F m_startColor, m_startColorVariance, m_endColor, m_endColorVariance;
    float m_startSpin = 0, m_startSpinVariance = 0, m_endSpin = 0, m_endSpinVariance = 0;
    TexturePtr m_texture;
    BlendFunc m_blend = defaultBlendFunc();
    QPointF m_gravity;
    float m_speed = 0, m_speedVariance = 0;
    float m_radialAcceleration = 0, m_radialAccelerationVariance = 0;
    float m_tangentialAcceleration = 0, m_tangentialAccelerationVariance = 0;
    float m_startRadius = 0, m_startRadiusVariance = 0, m_endRadius = 0, m_endRadiusVariance = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVariance = 0;
};

} // namespace engine
