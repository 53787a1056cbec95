/*
 * Keeps one particle effect as a Qt Quick item: the values live in m_settings, and start() builds
 * an engine system from them below the item's engine node. An emitter setter stores its value
 * through assign(), hands it to the living system if there is one, and notifies. A description
 * file goes through the same properties, but while m_loadingFromFile is set, names recorded in
 * m_explicitlySet are refused, so the document's own values win. setup() has to run before start()
 * can build anything; an earlier start() is remembered in m_autoStart. A finite effect ends
 * through a countdown on the engine's scheduler.
 */
#include "ParticleItem.h"

#include "ParticlePropertyList.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "services/KelvoFileUtils.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QtDebug>
#include <cmath>

namespace {

// Turns NaN and both infinities into 0. NaN never equals itself, so a stored NaN would make
// assign() see a change on every call and notify each time.
qreal finiteOrZero(qreal value)
{
    return std::isfinite(value) ? value : 0;
}

// The coordinates are judged separately: (NaN, 5) becomes (0, 5), not (0, 0).
QPointF finiteOrZero(const QPointF &value)
{
    return {finiteOrZero(value.x()), finiteOrZero(value.y())};
}

// What a description may set: the emitter's parameters and the item's place. Never the file name, the
// running state or anything else, so a file can neither start another load nor reach other properties.
const QSet<QString> &describableProperties()
{
    // Built once, on the first call. "angle" is absent although "angleVariance" is listed, because
    // the item's rotation supplies the emission direction. A new property that descriptions may
    // set has to be added here, or applyDescription skips it.
    static const QSet<QString> names{
        QStringLiteral("gravity"), QStringLiteral("speed"), QStringLiteral("speedVariance"),
        QStringLiteral("radialAcceleration"), QStringLiteral("radialAccelVariance"),
        QStringLiteral("tangentialAcceleration"), QStringLiteral("tangentialAccelVariance"),
        QStringLiteral("rotatePerSecond"), QStringLiteral("rotatePerSecondVariance"), QStringLiteral("minRadius"),
        QStringLiteral("minRadiusVariance"), QStringLiteral("maxRadius"), QStringLiteral("maxRadiusVariance"),
        QStringLiteral("emissionRate"), QStringLiteral("maxParticles"), QStringLiteral("particleLifespan"),
        QStringLiteral("particleLifespanVariance"), QStringLiteral("duration"), QStringLiteral("blendFuncSource"),
        QStringLiteral("blendFuncDestination"), QStringLiteral("startColor"), QStringLiteral("startColorVariance"),
        QStringLiteral("finishColor"), QStringLiteral("finishColorVariance"), QStringLiteral("startColorAlpha"),
        QStringLiteral("startColorVarianceAlpha"), QStringLiteral("finishColorAlpha"),
        QStringLiteral("finishColorVarianceAlpha"), QStringLiteral("startParticleSize"),
        QStringLiteral("startParticleSizeVariance"), QStringLiteral("finishParticleSize"),
        QStringLiteral("finishParticleSizeVariance"), QStringLiteral("sourcePositionVariance"),
        QStringLiteral("angleVariance"), QStringLiteral("rotationStart"), QStringLiteral("rotationStartVariance"),
        QStringLiteral("rotationEnd"), QStringLiteral("rotationEndVariance"), QStringLiteral("textureFileName"),
        QStringLiteral("positionType"), QStringLiteral("emitterType"), QStringLiteral("x"), QStringLiteral("y"),
        QStringLiteral("rotation")};
    return names;
}

// Asks the system itself, whose duration was converted by engineDuration, so an item duration of 0
// counts as endless here.
bool isFinite(const engine::QuadParticleSystem &system)
{
    return system.duration() != engine::QuadParticleSystem::DurationInfinity;
}

} // namespace

ParticleItem::ParticleItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
    // The engine draws the particles, so Qt Quick has nothing to paint for this item.
    setFlag(ItemHasContents, false);
}

ParticleItem::~ParticleItem()
{
    // The scheduled callback captures this item, so it must be withdrawn before the item is gone.
    cancelOneShotCountdown();
}

// Looks the system up below the node each time instead of keeping a pointer. Null is a normal
// answer: before the node exists, before the first successful start, and after removal.
engine::QuadParticleSystemPtr ParticleItem::particleSystem() const
{
    const engine::NodePtr node = getEngineNode();
    if (!node || node->childCount() == 0)
        return nullptr;
    // The cast also gives null when the last child is some other kind of node, so another child
    // added after the system would hide it from this item.
    return std::dynamic_pointer_cast<engine::QuadParticleSystem>(node->lastChild());
}

// Has two jobs. Outside a load it records the name and agrees; during a load it agrees only if the
// name was never recorded. Example: the document sets speed to 80, which records "speed", and a
// description's speed of 200 is then refused.
bool ParticleItem::isSetAllowed(const char *name)
{
    const QString key = QLatin1String(name);
    if (!m_loadingFromFile) {
        m_explicitlySet.insert(key, true);
        return true;
    }
    return !m_explicitlySet.value(key);
}

// Stores a value and tells the caller whether to go on. On false the setters return at once, so
// neither the engine nor the property's listeners hear of a refused or unchanged value.
template<typename T>
bool ParticleItem::assign(const char *name, T &member, const T &value)
{
    // The permission check must come first because it also records the name. A document that sets
    // speed to 0, already the default, changes nothing but still keeps a description from setting
    // it.
    if (!isSetAllowed(name) || member == value)
        return false;
    member = value;
    return true;
}

// The pattern for the plain setters below: replace non-finite input, store through assign(),
// update the living system, then notify. The engine is updated before the signal, so a handler
// finds both sides in agreement. Without a living system the value waits in m_settings for
// createSystem.
void ParticleItem::setGravity(const QPointF &value)
{
    if (!assign("gravity", m_settings.gravity, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setGravity(m_settings.gravity);
    emit gravityChanged();
}

void ParticleItem::setSpeed(qreal value)
{
    if (!assign("speed", m_settings.speed, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setSpeed(float(m_settings.speed));
    emit speedChanged();
}

void ParticleItem::setSpeedVariance(qreal value)
{
    if (!assign("speedVariance", m_settings.speedVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setSpeedVariance(float(m_settings.speedVariance));
    emit speedVarianceChanged();
}

// Gravity-mode values like this one reach the system whatever emitter type is set, so they are in
// place if the type changes later.
void ParticleItem::setRadialAcceleration(qreal value)
{
    if (!assign("radialAcceleration", m_settings.radialAcceleration, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setRadialAcceleration(float(m_settings.radialAcceleration));
    emit radialAccelerationChanged();
}

void ParticleItem::setRadialAccelVariance(qreal value)
{
    if (!assign("radialAccelVariance", m_settings.radialAccelVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setRadialAccelerationVariance(float(m_settings.radialAccelVariance));
    emit radialAccelVarianceChanged();
}

void ParticleItem::setTangentialAcceleration(qreal value)
{
    if (!assign("tangentialAcceleration", m_settings.tangentialAcceleration, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setTangentialAcceleration(float(m_settings.tangentialAcceleration));
    emit tangentialAccelerationChanged();
}

void ParticleItem::setTangentialAccelVariance(qreal value)
{
    if (!assign("tangentialAccelVariance", m_settings.tangentialAccelVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setTangentialAccelerationVariance(float(m_settings.tangentialAccelVariance));
    emit tangentialAccelVarianceChanged();
}

// Belongs to radius mode, and is likewise passed on while the other mode is active.
void ParticleItem::setRotatePerSecond(qreal value)
{
    if (!assign("rotatePerSecond", m_settings.rotatePerSecond, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setRotatePerSecond(float(m_settings.rotatePerSecond));
    emit rotatePerSecondChanged();
}

void ParticleItem::setRotatePerSecondVariance(qreal value)
{
    if (!assign("rotatePerSecondVariance", m_settings.rotatePerSecondVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setRotatePerSecondVariance(float(m_settings.rotatePerSecondVariance));
    emit rotatePerSecondVarianceChanged();
}

// The item's minimum radius is the engine's start radius.
void ParticleItem::setMinRadius(qreal value)
{
    if (!assign("minRadius", m_settings.minRadius, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setStartRadius(float(m_settings.minRadius));
    emit minRadiusChanged();
}

void ParticleItem::setMinRadiusVariance(qreal value)
{
    if (!assign("minRadiusVariance", m_settings.minRadiusVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setStartRadiusVariance(float(m_settings.minRadiusVariance));
    emit minRadiusVarianceChanged();
}

// The item's maximum radius is the engine's end radius, so particles move inwards when it is
// smaller than minRadius.
void ParticleItem::setMaxRadius(qreal value)
{
    if (!assign("maxRadius", m_settings.maxRadius, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setEndRadius(float(m_settings.maxRadius));
    emit maxRadiusChanged();
}

void ParticleItem::setMaxRadiusVariance(qreal value)
{
    if (!assign("maxRadiusVariance", m_settings.maxRadiusVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setEndRadiusVariance(float(m_settings.maxRadiusVariance));
    emit maxRadiusVarianceChanged();
}

void ParticleItem::setParticleLifespanVariance(qreal value)
{
    if (!assign("particleLifespanVariance", m_settings.particleLifespanVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setLifeVariance(float(m_settings.particleLifespanVariance));
    emit particleLifespanVarianceChanged();
}

// Stores all four channels, alpha included. setStartColorAlpha comes through here too, so both
// ways of changing the colour share one record under "startColor".
void ParticleItem::setStartColor(const QColor &value)
{
    if (!assign("startColor", m_settings.startColor, value))
        return;
    if (const auto system = particleSystem())
        system->setStartColor(ParticleEmitterSettings::toEngineColor(m_settings.startColor));
    emit startColorChanged();
}

void ParticleItem::setStartColorVariance(const QColor &value)
{
    if (!assign("startColorVariance", m_settings.startColorVariance, value))
        return;
    if (const auto system = particleSystem())
        system->setStartColorVariance(ParticleEmitterSettings::toEngineColor(m_settings.startColorVariance));
    emit startColorVarianceChanged();
}

// What the item calls finish is the end value in the engine.
void ParticleItem::setFinishColor(const QColor &value)
{
    if (!assign("finishColor", m_settings.finishColor, value))
        return;
    if (const auto system = particleSystem())
        system->setEndColor(ParticleEmitterSettings::toEngineColor(m_settings.finishColor));
    emit finishColorChanged();
}

void ParticleItem::setFinishColorVariance(const QColor &value)
{
    if (!assign("finishColorVariance", m_settings.finishColorVariance, value))
        return;
    if (const auto system = particleSystem())
        system->setEndColorVariance(ParticleEmitterSettings::toEngineColor(m_settings.finishColorVariance));
    emit finishColorVarianceChanged();
}

void ParticleItem::setStartParticleSize(qreal value)
{
    if (!assign("startParticleSize", m_settings.startParticleSize, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setStartSize(float(m_settings.startParticleSize));
    emit startParticleSizeChanged();
}

void ParticleItem::setStartParticleSizeVariance(qreal value)
{
    if (!assign("startParticleSizeVariance", m_settings.startParticleSizeVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setStartSizeVariance(float(m_settings.startParticleSizeVariance));
    emit startParticleSizeVarianceChanged();
}

void ParticleItem::setFinishParticleSize(qreal value)
{
    if (!assign("finishParticleSize", m_settings.finishParticleSize, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setEndSize(float(m_settings.finishParticleSize));
    emit finishParticleSizeChanged();
}

void ParticleItem::setFinishParticleSizeVariance(qreal value)
{
    if (!assign("finishParticleSizeVariance", m_settings.finishParticleSizeVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setEndSizeVariance(float(m_settings.finishParticleSizeVariance));
    emit finishParticleSizeVarianceChanged();
}

// Each axis has its own spread, so a wide, flat source is possible, such as (100, 0).
void ParticleItem::setSourcePositionVariance(const QPointF &value)
{
    if (!assign("sourcePositionVariance", m_settings.sourcePositionVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setPositionVariance(m_settings.sourcePositionVariance);
    emit sourcePositionVarianceChanged();
}

// This is the spread around the emission direction; the direction itself comes from
// emissionAngle().
void ParticleItem::setAngleVariance(qreal value)
{
    if (!assign("angleVariance", m_settings.angleVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setAngleVariance(float(m_settings.angleVariance));
    emit angleVarianceChanged();
}

// This is the spin of the single particle, separate from the item's rotation, which steers the
// emission direction.
void ParticleItem::setRotationStart(qreal value)
{
    if (!assign("rotationStart", m_settings.rotationStart, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setStartSpin(float(m_settings.rotationStart));
    emit rotationStartChanged();
}

void ParticleItem::setRotationStartVariance(qreal value)
{
    if (!assign("rotationStartVariance", m_settings.rotationStartVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setStartSpinVariance(float(m_settings.rotationStartVariance));
    emit rotationStartVarianceChanged();
}

void ParticleItem::setRotationEnd(qreal value)
{
    if (!assign("rotationEnd", m_settings.rotationEnd, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setEndSpin(float(m_settings.rotationEnd));
    emit rotationEndChanged();
}

void ParticleItem::setRotationEndVariance(qreal value)
{
    if (!assign("rotationEndVariance", m_settings.rotationEndVariance, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setEndSpinVariance(float(m_settings.rotationEndVariance));
    emit rotationEndVarianceChanged();
}
void ParticleItem::setEmissionRate(qreal value)
{
    // An endless rate (a life of 0) stays visible to the document; the engine clamps what it emits.
    if (std::isnan(value))
        value = 0;
    if (!assign("emissionRate", m_settings.emissionRate, value))
        return;
    if (const auto system = particleSystem())
        system->setEmissionRate(float(m_settings.emissionRate));
    emit emissionRateChanged();
}

// Takes a qreal and cuts it to a whole number: 10.9 becomes 10 and -3 becomes 0. Non-finite input
// is replaced before the clamp, so infinity gives 0 rather than the maximum, and the conversion to
// int gets a value it can hold.
void ParticleItem::setMaxParticles(qreal value)
{
    const qreal capacity = std::clamp(finiteOrZero(value), 0.0, qreal(engine::QuadParticleSystem::MaximumCapacity));
    if (!assign("maxParticles", m_settings.maxParticles, int(capacity)))
        return;
    emit maxParticlesChanged();
    // The rate follows from capacity and lifespan: 100 particles living 2 seconds give 50 per
    // second. A lifespan of 0 gives infinity, and 0 divided by 0 gives NaN, which setEmissionRate
    // turns into 0. This comes before the rebuild below so that the new system is created with the
    // new rate.
    setEmissionRate(qreal(float(m_settings.maxParticles) / float(m_settings.particleLifespan)));
    // A living system cannot change its capacity: a new one is built.
    if (particleSystem()) {
        // The old system must go first: start() would otherwise find it and reuse it with its old
        // capacity.
        removeParticleSystem();
        start();
    }
}

void ParticleItem::setParticleLifespan(qreal value)
{
    if (!assign("particleLifespan", m_settings.particleLifespan, finiteOrZero(value)))
        return;
    if (const auto system = particleSystem())
        system->setLife(float(m_settings.particleLifespan));
    emit particleLifespanChanged();
    // Keeps the rate in step with the lifespan: with 100 particles, going from 2 seconds to 4
    // lowers it from 50 to 25. A rate set by hand earlier is replaced here.
    setEmissionRate(qreal(float(m_settings.maxParticles) / float(m_settings.particleLifespan)));
}

void ParticleItem::setDuration(qreal value)
{
    if (!assign("duration", m_settings.duration, finiteOrZero(value)))
        return;
    // The conversion is needed on a living system as well, since 0 means endless only on the
    // item's side.
    if (const auto system = particleSystem())
        system->setDuration(ParticleEmitterSettings::engineDuration(m_settings.duration));
    emit durationChanged();
}

void ParticleItem::setBlendFuncSource(qreal value)
{
    if (!assign("blendFuncSource", m_settings.blendFuncSource, int(finiteOrZero(value))))
        return;
    // The engine takes both factors as one pair, so the unchanged one is sent along.
    if (const auto system = particleSystem())
        system->setBlendFunc({uint32_t(m_settings.blendFuncSource), uint32_t(m_settings.blendFuncDestination)});
    emit blendFuncSourceChanged();
}

void ParticleItem::setBlendFuncDestination(qreal value)
{
    if (!assign("blendFuncDestination", m_settings.blendFuncDestination, int(finiteOrZero(value))))
        return;
    if (const auto system = particleSystem())
        system->setBlendFunc({uint32_t(m_settings.blendFuncSource), uint32_t(m_settings.blendFuncDestination)});
    emit blendFuncDestinationChanged();
}

// Works on a copy of the colour and hands it to the ordinary colour setter, which does the
// recording, the comparison and the engine update. An alpha of 1.7 is cut to 1, and NaN becomes 0.
void ParticleItem::setColorAlpha(QColor color, qreal alpha, void (ParticleItem::*setter)(const QColor &))
{
    color.setAlphaF(float(std::clamp(finiteOrZero(alpha), 0.0, 1.0)));
    (this->*setter)(color);
}

// During a load, a startColor set by the document also blocks a description's startColorAlpha,
// because the check is made under the colour's name in setStartColor.
void ParticleItem::setStartColorAlpha(qreal value)
{
    setColorAlpha(m_settings.startColor, value, &ParticleItem::setStartColor);
    emit startColorAlphaChanged();
}

void ParticleItem::setStartColorVarianceAlpha(qreal value)
{
    setColorAlpha(m_settings.startColorVariance, value, &ParticleItem::setStartColorVariance);
    emit startColorVarianceAlphaChanged();
}

void ParticleItem::setFinishColorAlpha(qreal value)
{
    setColorAlpha(m_settings.finishColor, value, &ParticleItem::setFinishColor);
    emit finishColorAlphaChanged();
}

void ParticleItem::setFinishColorVarianceAlpha(qreal value)
{
    setColorAlpha(m_settings.finishColorVariance, value, &ParticleItem::setFinishColorVariance);
    emit finishColorVarianceAlphaChanged();
}

void ParticleItem::setTextureFileName(const QUrl &value)
{
    if (!assign("textureFileName", m_textureFileName, value))
        return;
    // If the new picture does not load, the living system keeps the one it has, while the property
    // still takes the new name.
    if (const auto system = particleSystem()) {
        if (const engine::TexturePtr texture = loadTexture(m_textureFileName))
            system->setTexture(texture);
    }
    emit textureFileNameChanged();
}

void ParticleItem::setPositionType(int value)
{
    if (!assign("positionType", m_settings.positionType, value))
        return;
    // A value outside 0 to 2 is stored and announced but not cast to the engine's enum; the living
    // system stays as it was.
    if (const auto system = particleSystem(); system && value >= 0 && value <= 2)
        system->setPositionType(engine::QuadParticleSystem::PositionType(value));
    emit positionTypeChanged();
}

void ParticleItem::setEmitterType(int value)
{
    if (!assign("emitterType", m_settings.emitterType, value))
        return;
    // Only 0 and 1 are modes the engine is given. The values of both modes are already in the
    // system, so nothing else has to be sent.
    if (const auto system = particleSystem(); system && (value == 0 || value == 1))
        system->setEmitterMode(engine::QuadParticleSystem::EmitterMode(value));
    emit emitterTypeChanged();
}

// Does not go through assign(), since a description cannot set this name and there is nothing to
// record.
void ParticleItem::setFileName(const QUrl &value)
{
    if (m_fileName == value)
        return;
    m_fileName = value;
    // Before setup the name is only stored, and componentComplete reads the file. Afterwards the
    // file is read at once, and a living system is replaced so that the effect begins anew from
    // the new description.
    if (m_setUpDone) {
        createParticlesFromFile();
        if (particleSystem()) {
            removeParticleSystem();
            start();
        }
    }
    emit fileNameChanged();
}

void ParticleItem::setAutoStart(bool value)
{
    if (m_autoStart == value)
        return;
    m_autoStart = value;
    emit autoStartChanged();
}

void ParticleItem::setRunning(bool value)
{
    // The flag is set here because both calls below can return early without touching it: start()
    // before setup, and stop() when there is no system.
    setIsRunningInternal(value);
    if (value)
        start();
    else
        stop();
}

// Changes and announces the flag without starting or stopping anything, so start() and stop() can
// call it without running in a circle.
void ParticleItem::setIsRunningInternal(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void ParticleItem::componentComplete()
{
    EngineNodeItem::componentComplete();
    // Read only now because the document's own values have been assigned by this point and are
    // recorded, which lets them win over the file. Here system() is the item's helper object that
    // offers parse and pointFFromString, not a particle system.
    if (system() && !m_fileName.isEmpty())
        createParticlesFromFile();
}

void ParticleItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Qt Quick reports a turn after it happened: recording it is all that is left to do, and the
    // description loader skips recorded names.
    if (change == ItemRotationHasChanged) {
        if (!m_loadingFromFile)
            m_explicitlySet.insert(QStringLiteral("rotation"), true);
        // A turn of the item redirects a living effect at once; later systems get the angle in
        // start().
        if (const auto system = particleSystem())
            system->setAngle(emissionAngle());
    }
    EngineNodeItem::itemChange(change, value);
}

// x and y have no setter in this class, so a move is noticed here and recorded for the description
// loader. A document that places the item at x 40 thus keeps that place even if the description
// names another. Moves made by the loader itself are not recorded.
void ParticleItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    if (!m_loadingFromFile) {
        if (newGeometry.x() != oldGeometry.x())
            m_explicitlySet.insert(QStringLiteral("x"), true);
        if (newGeometry.y() != oldGeometry.y())
            m_explicitlySet.insert(QStringLiteral("y"), true);
    }
    EngineNodeItem::geometryChange(newGeometry, oldGeometry);
}

void ParticleItem::setup()
{
    createBaseNodeAndAddToParent();
    if (QObject *window = gameWindow()) {
        if (QObject *settings = window->property("settings").value<QObject *>()) {
            // The settings object is known only as a QObject, so the signal is looked up by name
            // first and connected with the string form.
            if (settings->metaObject()->indexOfSignal("particlesEnabledChanged()") >= 0)
                connect(settings, SIGNAL(particlesEnabledChanged()), this, SLOT(enableStatusChanged()));
            m_particlesEnabled = settings->property("particlesEnabled").toBool();
        }
    }
    // Must be set before start(), which would otherwise only note the request in m_autoStart and
    // return. The enabled state is read above for the same reason: start() depends on it.
    m_setUpDone = true;
    if (m_autoStart)
        start();
}

float ParticleItem::emissionAngle() const
{
    // The item turns clockwise on screen; the engine counts angles counter-clockwise.
    return float(-rotation());
}

QObject *ParticleItem::gameWindow() const
{
    if (QObject *window = rootGameWindow())
        return window;
    // The game window publishes itself when it completes, after the items inside it.
    QQmlEngine *engine = qmlEngine(this);
    return engine ? engine->rootContext()->contextProperty(QStringLiteral("rootGameWindow")).value<QObject *>() : nullptr;
}

void ParticleItem::enableStatusChanged()
{
    // Relies on sender(), so this works only as a slot called by the settings object's signal.
    // Switching particles off ends the effect; switching them on again leaves it to the next
    // start().
    m_particlesEnabled = sender()->property("particlesEnabled").toBool();
    if (!m_particlesEnabled)
        stopLivingParticles();
}

QUrl ParticleItem::resolved(const QUrl &url) const
{
    // Qt Quick keeps url properties as written; a relative one is relative to the item's document.
    const QQmlContext *context = qmlContext(this);
    return context && url.isRelative() ? context->resolvedUrl(url) : url;
}

engine::TexturePtr ParticleItem::loadTexture(const QUrl &given) const
{
    if (given.isEmpty())
        return nullptr;
    const QUrl url = resolved(given);
    // The embedded picture is used only when the requested name is the one it was registered
    // under; another textureFileName goes to the texture cache. Schemes are stripped so that two
    // spellings of one path match.
    if (m_embeddedTexture && KelvoFileUtils::stripSchemeFromUrl(url) == KelvoFileUtils::stripSchemeFromUrl(m_embeddedTextureUrl))
        return m_embeddedTexture;
    return engine::Director::instance().textureCache().addImage(EngineWrapper::getPlatformUrlString(url));
}

// Starts the effect or restarts it. An endless system that is still active is left alone, a
// stopped one is reset, and a finite one is reset each time. Only when there is no system is one
// built, which needs a texture that loads.
void ParticleItem::start()
{
    if (!m_setUpDone) {
        // The request is kept, and setup() carries it out.
        m_autoStart = true;
        return;
    }
    if (!m_particlesEnabled || !getEngineNode())
        return;
    setIsRunningInternal(true);

    if (const auto system = particleSystem()) {
        if (!isFinite(*system)) {
            if (!system->isActive())
                system->resetSystem();
            return;
        }
        // A finite effect starts again in the same system: no systems pile up.
        system->resetSystem();
    } else {
        const engine::QuadParticleSystemPtr created = m_settings.createSystem(loadTexture(m_textureFileName), "ParticleItem");
        if (!created)
            return;
        getEngineNode()->addChild(created);
        // Upright against the entity the effect belongs to, so its particles do not spin with it; the
        // item's own turn is the emission direction instead.
        if (engine::Node *parentNode = getEngineNode()->parent())
            created->cancelRotationOf(parentNode);
        created->setAngle(emissionAngle());
        // The system has to outlive its burst so that the next start() can reset it instead of
        // building another.
        created->setAutoRemoveOnFinish(false);
        if (!isFinite(*created))
            return;
    }
    // Fetched again because both branches meet here, with either the reused or the newly added
    // system.
    const auto system = particleSystem();
    // The last particle may be born at the very end of the duration and then lives on: a duration
    // of 2 and a life of 1.5 give 3.5 seconds.
    restartOneShotTimer(qreal(system->duration()) + qreal(system->life()));
}

// Starts the count from the full given time, whatever was left of an earlier one. A non-finite
// time becomes 0 and ends at the next update.
void ParticleItem::restartOneShotTimer(qreal seconds)
{
    // Counted in engine frames, so a finite effect ends on game time, the same in every run.
    m_oneShotSecondsLeft = finiteOrZero(seconds);
    engine::Director::instance().scheduler().scheduleUpdate(this, 0, [this](float dt) { countDownOneShot(dt); });
}

void ParticleItem::cancelOneShotCountdown()
{
    engine::Director::instance().scheduler().unscheduleUpdate(this);
}

// With 0.03 seconds left and steps of 0.02, the first update leaves 0.01 and the second ends the
// effect.
void ParticleItem::countDownOneShot(float dt)
{
    m_oneShotSecondsLeft -= qreal(dt);
    if (m_oneShotSecondsLeft > 0)
        return;
    // Cancelled before the end is announced: a handler of runningChanged may call start(), and its
    // new countdown would be lost if the cancelling came afterwards.
    cancelOneShotCountdown();
    oneShotFinished();
}

// Ends the emission but leaves the system in place, so particles already in flight can finish.
void ParticleItem::stop()
{
    const auto system = particleSystem();
    if (!system)
        return;
    system->stopSystem();
    setIsRunningInternal(false);
    // No more particles are born, so only one lifespan remains to be counted instead of duration
    // plus lifespan.
    if (isFinite(*system))
        restartOneShotTimer(qreal(system->life()));
}

// Ends the effect at once, particles in flight included. The flag and the countdown are cleared
// even when there is no system.
void ParticleItem::stopLivingParticles()
{
    if (const auto system = particleSystem()) {
        system->resetSystem();
        // Must follow the reset, because a reset also sets a stopped system going again; start()
        // relies on that.
        system->stopSystem();
        removeParticleSystem();
    }
    setIsRunningInternal(false);
    cancelOneShotCountdown();
}

// A system can only be found below an existing node, so the node needs no check of its own.
void ParticleItem::removeParticleSystem()
{
    if (const auto system = particleSystem())
        getEngineNode()->removeChild(system.get(), true);
}

// Only the flag changes; the finished system stays below the node for the next start() to reset.
void ParticleItem::oneShotFinished()
{
    setIsRunningInternal(false);
}

// Reads a description in one of two forms, a property list or a text that the helper object
// parses, and brings both to a map for applyDescription. A missing helper, an empty name or an
// empty file leaves the item as it is.
void ParticleItem::createParticlesFromFile()
{
    if (!system() || m_fileName.isEmpty())
        return;
    const QUrl fileUrl = resolved(m_fileName);
    const QString text = KelvoFileUtils::readFile(fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString());
    if (text.isEmpty())
        return;
    // Both branches must reach the line that clears this flag. An early return in between would
    // leave it set, and later assignments by the document would be treated as coming from the
    // file.
    m_loadingFromFile = true;
    if (ParticlePropertyList::isPropertyList(text)) {
        ParticlePropertyList::Description description = ParticlePropertyList::read(text);
        if (!description.embeddedTexture.isNull()) {
            // A list may carry a picture without naming it; it then gets a made-up name, so that
            // there is a URL to recognise it by.
            const QString name = description.properties.value(QStringLiteral("textureFileName")).toString();
            m_embeddedTextureUrl = KelvoFileUtils::getPathUrl(name.isEmpty() ? QStringLiteral("embedded.png") : name,
                                                              fileUrl.toString());
            // The cache key is built from the description's own URL, so embedded pictures from two
            // files do not collide even if both use the same texture name.
            m_embeddedTexture = engine::Director::instance().textureCache().addImage(
                description.embeddedTexture, fileUrl.toString() + QLatin1String("#textureImageData"));
            // A picture file of that name beside the list wins over the embedded copy.
            if (QFileInfo::exists(KelvoFileUtils::stripSchemeFromUrl(m_embeddedTextureUrl)))
                m_embeddedTexture.reset();
            // The property is given the URL just stored, so that loadTexture can recognise the
            // embedded picture by it. This also covers a list that names no texture.
            if (m_embeddedTexture)
                description.properties.insert(QStringLiteral("textureFileName"), m_embeddedTextureUrl.toString());
        }
        applyDescription(description.properties);
    } else {
        QVariantMap parsed;
        QMetaObject::invokeMethod(system(), "parse", Q_RETURN_ARG(QVariantMap, parsed), Q_ARG(QString, text));
        // The values are taken from the first entry of the parsed map, whatever its key; further
        // entries are ignored.
        if (!parsed.isEmpty())
            applyDescription(parsed.first().toMap());
    }
    m_loadingFromFile = false;
}

// Looks beside the description first, then relative to the item. The result is empty when the
// picture lies in neither permitted folder, and applyDescription then leaves the texture
// unchanged.
QUrl ParticleItem::resolveTextureName(const QString &text)
{
    const QString descriptionDirectory = KelvoFileUtils::getAbsolutePathFromUrlString(resolved(m_fileName).toString());
    const QUrl besideFile = KelvoFileUtils::getPathUrl(text, descriptionDirectory);
    const QUrl url = QFileInfo::exists(KelvoFileUtils::stripSchemeFromUrl(besideFile)) ? besideFile
                                                                                     : KelvoFileUtils::getPathUrl(text, this);
    const QString documentDirectory = KelvoFileUtils::stripSchemeFromUrl(KelvoFileUtils::getBasePath(this));
    if (!liesInside(url, {descriptionDirectory, documentDirectory})) {
        qWarning().noquote() << "ParticleItem: WARNING: the picture" << text << "of" << resolved(m_fileName).toString()
                             << "is refused: it must lie beside the description or in the folder of its document";
        return QUrl();
    }
    return url;
}

// A description comes with the game, or with a download: the picture it names, links resolved, must lie in the
// description's folder or the folder of the document showing it ("../assets/" from an effects folder is fine).
// Resources belong to the game; a file that does not exist is never read.
bool ParticleItem::liesInside(const QUrl &picture, const QStringList &directories)
{
    if (picture.scheme() == QLatin1String("qrc"))
        return true;
    // Other schemes, such as http, are refused before any path is compared.
    if (!picture.isLocalFile())
        return false;
    // The canonical path has links and ".." worked out, so the comparison below is made on the
    // real place. It is empty when the file does not exist.
    const QString real = QFileInfo(picture.toLocalFile()).canonicalFilePath();
    if (real.isEmpty())
        return true;
    for (const QString &directory : directories) {
        const QString root = QFileInfo(directory).canonicalFilePath();
        // The added slash makes the match end at a folder name: /game/fire contains
        // /game/fire/a.png but not /game/firework/a.png.
        if (!root.isEmpty() && real.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Applies the permitted entries one by one and passes over the rest, so one unusable entry does
// not stop the others.
void ParticleItem::applyDescription(const QVariantMap &values)
{
    // The map runs in ascending key order, so startColor comes before startColorAlpha and the
    // alpha lands on the new colour. emissionRate comes before maxParticles and particleLifespan,
    // whose setters work the rate out again when their value changes.
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        const QString &name = entry.key();
        if (!describableProperties().contains(name)) {
            if (name == QLatin1String("fileName") || name == QLatin1String("running") || name == QLatin1String("autoStart"))
                qWarning().noquote() << "ParticleItem: WARNING: a particle description cannot set" << name;
            continue;
        }
        // Needed here as well as in assign(), because x, y and rotation do not pass through
        // assign().
        if (m_explicitlySet.value(name))
            continue;
        QVariant value = entry.value();
        if (name == QLatin1String("textureFileName")) {
            value = resolveTextureName(value.toString());
            if (value.toUrl().isEmpty())
                continue;
        } else if ((name == QLatin1String("gravity") || name == QLatin1String("sourcePositionVariance"))
                   && value.typeId() == QMetaType::QString) {
            // A point may arrive as text, which the helper object turns into a QPointF; a value of
            // another type is passed on as it is.
            QPointF point;
            QMetaObject::invokeMethod(system(), "pointFFromString", Q_RETURN_ARG(QPointF, point),
                                      Q_ARG(QString, value.toString()));
            value = point;
        }
        setProperty(name.toLatin1().constData(), value);
    }
}

// Writes the values of the living engine system rather than m_settings, which is why the effect
// must have been started. What the item itself holds is added: rotation, position and texture
// name. The result is that of the write.
bool ParticleItem::saveAsPList(const QUrl &file)
{
    const auto system = particleSystem();
    // The local variable hides the member function of the same name, hence this->.
    if (!this->system() || file.isEmpty() || !system) {
        qWarning("ParticleItem: WARNING: saveAsPList needs a started effect and a file name; nothing was written");
        return false;
    }
    ParticlePropertyList::ItemValues values;
    values.rotation = rotation();
    values.position = position();
    // Only the file name is saved, without its folder, so a later load looks for the picture
    // beside the description first.
    values.textureFileName = KelvoFileUtils::cropPathAndKeepFilename(m_textureFileName.toString());
    return KelvoFileUtils::writeFile(file.toString(), ParticlePropertyList::write(*system, values));
}
