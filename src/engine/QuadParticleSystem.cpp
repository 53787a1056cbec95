/*
 * Simulates short-lived textured squares and draws the living ones in a single call. An update
 * emits new particles from saved-up time, ages and moves those alive, and may end with the node
 * leaving its parent; draw then turns the particles into points or quads without changing them.
 * Living particles fill the first m_count slots of m_particles, whose size is the capacity. A
 * particle remembers where the emitter was at its birth, and worldCentre compares that with the
 * emitter's current place to honour the position type.
 */
#include "QuadParticleSystem.h"

#include "Renderer.h"

#include <QtDebug>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float degreesToRadians = float(M_PI / 180.0);

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

Color4F clamped(Color4F color)
{
    return {clamp01(color.r), clamp01(color.g), clamp01(color.b), clamp01(color.a)};
}

} // namespace

QuadParticleSystemPtr QuadParticleSystem::create(int capacity)
{
    return std::make_shared<QuadParticleSystem>(capacity);
}

QuadParticleSystem::QuadParticleSystem(int capacity)
{
    if (capacity > MaximumCapacity) {
        qWarning().noquote() << "QuadParticleSystem: a capacity of" << capacity << "particles is clamped to"
                             << MaximumCapacity;
        capacity = MaximumCapacity;
    }
    capacity = std::max(capacity, 0);
    m_particles.resize(size_t(capacity));
}

void QuadParticleSystem::setEmissionRate(float perSecond)
{
    // std::min would hand a NaN through, so it is caught first. The upper limit keeps the interval
    // in update above zero; with an infinite rate the counter would never go down.
    if (std::isnan(perSecond) || perSecond < 0)
        perSecond = 0;
    m_emissionRate = std::min(perSecond, MaximumEmissionRate);
}

// Only the count is cleared; old particle data stays in its slots until overwritten. The random
// sequence goes on from where it was, so a second run need not repeat the first unless
// setRandomSeed is called.
void QuadParticleSystem::resetSystem()
{
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_count = 0;
}

void QuadParticleSystem::stopSystem()
{
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

void QuadParticleSystem::setRandomSeed(uint32_t seed)
{
    // xorshift maps 0 to 0 for ever, so a zero seed is replaced.
    m_randomState = seed ? seed : DefaultSeed;
}

void QuadParticleSystem::onEnter()
{
    Node::onEnter();
    if (!isUpdateScheduled())
        scheduleUpdate();
}

float QuadParticleSystem::random11()
{
    // xorshift32: cheap, and the same sequence on every machine.
    uint32_t x = m_randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_randomState = x;
    // x is never 0 here, and the quotient runs from just above 0 to 2, giving a result from -1 to
    // 1.
    return float(x) / 2147483647.5f - 1.0f;
}

// Gives the emitter's place in the space where a particle must hold still: the world for Free, the
// parent for Relative. Grouped needs no correction, so its anchor is a fixed zero.
QPointF QuadParticleSystem::emitterAnchor() const
{
    switch (m_positionType) {
    case PositionType::Free:
        return nodeToWorldTransform().map(QPointF());
    case PositionType::Relative:
        return position();
    case PositionType::Grouped:
        break;
    }
    return QPointF();
}

void QuadParticleSystem::update(float dt)
{
    if (!(dt > 0))
        return;
    const QPointF anchor = emitterAnchor();
    const bool withinDuration = m_duration == DurationInfinity || m_elapsed < m_duration;
    const bool particlesLive = m_life + std::abs(m_lifeVariance) > 0;
    if (m_active && withinDuration && particlesLive && m_emissionRate > 0) {
        const float interval = 1.0f / m_emissionRate;
        if (m_count < totalParticles())
            m_emitCounter += dt;
        // With a rate of 10 the interval is 0.1: a step of 0.25 from an empty counter emits two
        // particles and keeps 0.05 for the next update. Time is subtracted even when the particle
        // got no life.
        while (m_count < totalParticles() && m_emitCounter > interval) {
            emitParticle(anchor);
            m_emitCounter -= interval;
        }
        // A full system does not save up emissions for later.
        if (m_count >= totalParticles())
            m_emitCounter = 0;
    }
    if (m_active) {
        // The time is counted after emission, so the step that crosses the duration still emits.
        m_elapsed += dt;
        if (m_duration != DurationInfinity && m_elapsed > m_duration)
            stopSystem();
    }

    // Living particles stay packed at the front: a dead one is replaced by the last.
    int index = 0;
    while (index < m_count) {
        Particle &particle = m_particles[size_t(index)];
        particle.timeToLive -= dt;
        if (particle.timeToLive > 0) {
            advance(particle, dt);
            ++index;
        } else {
            // index stays put, because the particle moved here has not been aged yet in this
            // update. Drawing order therefore changes as particles die.
            particle = m_particles[size_t(m_count - 1)];
            --m_count;
        }
    }

    if (m_autoRemoveOnFinish && !m_active && m_count == 0 && parent()) {
        // The parent may hold the last reference; this call must finish on a living object.
        const NodePtr self = shared_from_this();
        removeFromParent(true);
    }
}

void QuadParticleSystem::emitParticle(QPointF emitterAnchor)
{
    // Needs a free slot, which update checks before each call. A particle without life is left
    // uncounted and its slot is used again.
    Particle &particle = m_particles[size_t(m_count)];
    initParticle(particle, emitterAnchor);
    if (particle.timeToLive > 0)
        ++m_count;
}

void QuadParticleSystem::initParticle(Particle &particle, QPointF anchor)
{
    // A life of 2 with variance 0.5 gives 1.5 to 2.5 seconds. Results at or below zero end here,
    // which also keeps the divisions by life further down from dividing by zero.
    particle.timeToLive = std::max(0.0f, m_life + m_lifeVariance * random11());
    if (particle.timeToLive <= 0)
        return;
    particle.x = float(m_sourcePosition.x() + m_positionVariance.x() * random11());
    particle.y = float(m_sourcePosition.y() + m_positionVariance.y() * random11());
    particle.startX = float(anchor.x());
    particle.startY = float(anchor.y());

    // Braces fix the evaluation order from left to right, so the four random draws land on the
    // same channels in every build.
    const auto variedColor = [this](Color4F base, Color4F variance) {
        return clamped({base.r + variance.r * random11(), base.g + variance.g * random11(),
                        base.b + variance.b * random11(), base.a + variance.a * random11()});
    };
    const Color4F start = variedColor(m_startColor, m_startColorVariance);
    const Color4F end = variedColor(m_endColor, m_endColorVariance);
    const float life = particle.timeToLive;
    particle.color = start;
    particle.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life};

    const float startSize = std::max(0.0f, m_startSize + m_startSizeVariance * random11());
    particle.size = startSize;
    if (m_endSize == StartSizeEqualToEndSize) {
        particle.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, m_endSize + m_endSizeVariance * random11());
        particle.deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = m_startSpin + m_startSpinVariance * random11();
    const float endSpin = m_endSpin + m_endSpinVariance * random11();
    particle.rotation = startSpin;
    particle.deltaRotation = (endSpin - startSpin) / life;

    const float angle = (m_angle + m_angleVariance * random11()) * degreesToRadians;
    if (m_mode == EmitterMode::Gravity) {
        const float speed = m_speed + m_speedVariance * random11();
        particle.directionX = std::cos(angle) * speed;
        particle.directionY = std::sin(angle) * speed;
        particle.radialAcceleration = m_radialAcceleration + m_radialAccelerationVariance * random11();
        particle.tangentialAcceleration = m_tangentialAcceleration + m_tangentialAccelerationVariance * random11();
    } else {
        const float startRadius = m_startRadius + m_startRadiusVariance * random11();
        const float endRadius = m_endRadius + m_endRadiusVariance * random11();
        particle.radius = startRadius;
        particle.deltaRadius = m_endRadius == StartRadiusEqualToEndRadius ? 0 : (endRadius - startRadius) / life;
        particle.angle = angle;
        // Held in radians per second despite the name, as angle is in radians; rotation stays in
        // degrees until writeQuad.
        particle.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVariance * random11()) * degreesToRadians;
    }
}

void QuadParticleSystem::advance(Particle &particle, float dt) const
{
    if (m_mode == EmitterMode::Gravity) {
        // Accelerations act on the particle's offset from the source.
        const float offsetX = particle.x - float(m_sourcePosition.x());
        const float offsetY = particle.y - float(m_sourcePosition.y());
        float radialX = 0, radialY = 0;
        const float length = std::sqrt(offsetX * offsetX + offsetY * offsetY);
        if (length > 0) {
            radialX = offsetX / length;
            radialY = offsetY / length;
        }
        // The tangent is the unit radial turned a quarter counter-clockwise, so it must be taken
        // before the radial is scaled below. An offset of (3, 4) gives radial (0.6, 0.8) and,
        // before scaling, tangent (-0.8, 0.6).
        const float tangentialX = -radialY * particle.tangentialAcceleration;
        const float tangentialY = radialX * particle.tangentialAcceleration;
        radialX *= particle.radialAcceleration;
        radialY *= particle.radialAcceleration;
        particle.directionX += (radialX + tangentialX + float(m_gravity.x())) * dt;
        particle.directionY += (radialY + tangentialY + float(m_gravity.y())) * dt;
        particle.x += particle.directionX * dt;
        particle.y += particle.directionY * dt;
    } else {
        particle.angle += particle.degreesPerSecond * dt;
        particle.radius = std::max(0.0f, particle.radius + particle.deltaRadius * dt);
        // An angle of 0 with radius 10 puts the particle 10 to the left of the source. The
        // position is rebuilt in full, so in this mode the position variance from initParticle is
        // gone before the first draw.
        particle.x = float(m_sourcePosition.x()) - std::cos(particle.angle) * particle.radius;
        particle.y = float(m_sourcePosition.y()) - std::sin(particle.angle) * particle.radius;
    }
    particle.color.r += particle.deltaColor.r * dt;
    particle.color.g += particle.deltaColor.g * dt;
    particle.color.b += particle.deltaColor.b * dt;
    particle.color.a += particle.deltaColor.a * dt;
    particle.size = std::max(0.0f, particle.size + particle.deltaSize * dt);
    particle.rotation += particle.deltaRotation * dt;
}

QPointF QuadParticleSystem::worldCentre(const Particle &particle, const QTransform &toWorld, QPointF anchor) const
{
    float x = particle.x;
    float y = particle.y;
    float worldShiftX = 0, worldShiftY = 0;
    switch (m_positionType) {
    case PositionType::Free:
        // The mapping carries the particle along with the emitter; subtracting the emitter's
        // movement in the world puts it back. After a move from x = 100 to 130 the shift is 30.
        worldShiftX = float(anchor.x()) - particle.startX;
        worldShiftY = float(anchor.y()) - particle.startY;
        break;
    case PositionType::Relative:
        // The same correction made before the mapping, in local units: the emitter's own move is
        // undone while the parent's still applies.
        x -= float(anchor.x()) - particle.startX;
        y -= float(anchor.y()) - particle.startY;
        break;
    case PositionType::Grouped:
        break;
    }
    return {float(toWorld.m11()) * x + float(toWorld.m21()) * y + float(toWorld.dx()) - worldShiftX,
            float(toWorld.m12()) * x + float(toWorld.m22()) * y + float(toWorld.dy()) - worldShiftY};
}

Color4B QuadParticleSystem::vertexColor(const Particle &particle, uint8_t opacity) const
{
    const Color4F c = clamped(particle.color);
    const float alpha = c.a * float(opacity) / 255.0f;
    // Premultiplied blending wants the colour premultiplied as the texture is.
    const float rgbScale = m_blend.source == BlendFunc::premultiplied().source ? alpha : float(opacity) / 255.0f;
    // Adding 0.5 rounds to nearest. Full red at alpha 0.5 and opacity 255 gives red 128 and alpha
    // 128 when premultiplied; with another source factor red stays 255.
    return {uint8_t(c.r * rgbScale * 255.0f + 0.5f), uint8_t(c.g * rgbScale * 255.0f + 0.5f),
            uint8_t(c.b * rgbScale * 255.0f + 0.5f), uint8_t(alpha * 255.0f + 0.5f)};
}

void QuadParticleSystem::writeQuad(Quad &quad, const Particle &particle, const QTransform &toWorld, QPointF anchor,
                                   uint8_t opacity) const
{
    const QPointF centre = worldCentre(particle, toWorld, anchor);
    const float centreX = float(centre.x()), centreY = float(centre.y());
    const float m11 = float(toWorld.m11()), m12 = float(toWorld.m12());
    const float m21 = float(toWorld.m21()), m22 = float(toWorld.m22());

    // Half extents of the turned square (clockwise spin, y up), then into world space.
    const float half = particle.size * 0.5f;
    float cosine = 1, sine = 0;
    if (particle.rotation != 0) {
        const float radians = particle.rotation * degreesToRadians;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    // A spin of 90 with size 10 gives right (0, -5) and up (5, 0): the picture's right side points
    // down.
    const float ax = half * cosine, ay = -half * sine; // the square's right direction
    const float bx = half * sine, by = half * cosine;  // its up direction
    const float rightX = m11 * ax + m21 * ay, rightY = m12 * ax + m22 * ay;
    const float upX = m11 * bx + m21 * by, upY = m12 * bx + m22 * by;

    const Color4B color = vertexColor(particle, opacity);
    Vertex *v = quad.corners.data();
    v[0] = {centreX - rightX - upX, centreY - rightY - upY, 0, 1, color};
    v[1] = {centreX + rightX - upX, centreY + rightY - upY, 1, 1, color};
    v[2] = {centreX - rightX + upX, centreY - rightY + upY, 0, 0, color};
    v[3] = {centreX + rightX + upX, centreY + rightY + upY, 1, 0, color};
}

bool QuadParticleSystem::drawsAsPoints(const QTransform &toWorld, float maxPointSize) const
{
    // Points are unturned squares: no spin, no turn or shear on the way to the window, one scale.
    if (m_startSpin != 0 || m_startSpinVariance != 0 || m_endSpin != 0 || m_endSpinVariance != 0)
        return false;
    if (toWorld.m12() != 0 || toWorld.m21() != 0 || toWorld.m11() <= 0 || toWorld.m11() != toWorld.m22())
        return false;
    // Judged from the settings, so all particles of a frame go out the same way. Size moves in a
    // straight line from start to end, so the larger of the two bounds it. Start 20 with variance
    // 4 and end 30 without variance give 30; at scale 2 the limit must be at least 60.
    const float largest = std::max(m_startSize + std::abs(m_startSizeVariance),
                                   m_endSize == StartSizeEqualToEndSize ? 0.0f : m_endSize + std::abs(m_endSizeVariance));
    return largest * float(toWorld.m11()) <= maxPointSize;
}

void QuadParticleSystem::writePoint(PointSprite &point, const Particle &particle, const QTransform &toWorld,
                                    QPointF anchor, uint8_t opacity) const
{
    const QPointF centre = worldCentre(particle, toWorld, anchor);
    point.x = float(centre.x());
    point.y = float(centre.y());
    // m11 serves for both axes because drawsAsPoints required equal scales.
    point.size = particle.size * float(toWorld.m11());
    point.color = vertexColor(particle, opacity);
}

void QuadParticleSystem::draw(Renderer &renderer, const DrawState &state)
{
    if (!m_texture || m_count == 0)
        return;
    // For Free the anchor comes from the matrix used for drawing, so that the mapping and the
    // shift in worldCentre work from the same transform.
    const QPointF anchor = m_positionType == PositionType::Free ? state.nodeToWorld.map(QPointF()) : emitterAnchor();
    // Each array is made once, at its first use, and rewritten in place from then on.
    if (drawsAsPoints(state.nodeToWorld, renderer.maxPointSize())) {
        if (m_points.size() < m_particles.size())
            m_points.resize(m_particles.size());
        for (int i = 0; i < m_count; ++i)
            writePoint(m_points[size_t(i)], m_particles[size_t(i)], state.nodeToWorld, anchor, state.opacity);
        renderer.drawPointSprites(m_texture.get(), m_blend, m_points.data(), m_count);
        return;
    }
    if (m_quads.size() < m_particles.size())
        m_quads.resize(m_particles.size());
    for (int i = 0; i < m_count; ++i)
        writeQuad(m_quads[size_t(i)], m_particles[size_t(i)], state.nodeToWorld, anchor, state.opacity);
    renderer.drawQuads(m_texture.get(), m_blend, m_quads.data(), m_count);
}

} // namespace engine
