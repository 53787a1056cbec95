/*
 * Maps particle items onto engine nodes: an item gets a base node, and the particle systems it
 * starts become children of that node. Creation connects the signals the item has to the slots
 * here, which find the item through sender() and its node through the item as key, so they depend
 * on being run by a signal. Most settings are read when a system is created; later changes of
 * start colour, texture, duration, position type and emitter type go to the node's last child.
 */
#include "EngineParticleManager.h"

#include "ParticleEmitterSettings.h"
#include "ParticleSystem.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QtDebug>

namespace {

// A property the item lacks reads as 0, because an invalid QVariant converts to 0.
qreal real(const QObject *item, const char *name)
{
    return item->property(name).toReal();
}

// The prefix "startColor" reads startColorRed, startColorGreen, startColorBlue and
// startColorAlpha. Channels are clamped, so 1.4 counts as 1.
QColor colorOf(const QObject *item, const QString &prefix)
{
    const auto component = [&](const char *channel) {
        return float(std::clamp(real(item, (prefix + QLatin1String(channel)).toLatin1().constData()), 0.0, 1.0));
    };
    return QColor::fromRgbF(component("Red"), component("Green"), component("Blue"), component("Alpha"));
}

engine::TexturePtr textureOf(const QObject *item)
{
    QUrl url = item->property("textureFileName").toUrl();
    if (url.isEmpty())
        return nullptr;
    // Qt Quick keeps url properties as written; a relative one is relative to the item's document.
    if (const QQmlContext *context = qmlContext(item); context && url.isRelative())
        url = context->resolvedUrl(url);
    return engine::Director::instance().textureCache().addImage(EngineWrapper::getPlatformUrlString(url));
}

// Takes a snapshot of the item's properties; a system built from it does not follow the item by
// itself. The duration is left out, as updateDuration sets it on the system.
ParticleEmitterSettings settingsOf(const QObject *item)
{
    ParticleEmitterSettings s;
    // Negative counts become 0, and the engine's capacity is the upper limit.
    s.maxParticles = std::clamp(item->property("maxParticles").toInt(), 0, engine::QuadParticleSystem::MaximumCapacity);
    // The engine gets the opposite sign, so 90 becomes -90; the variance is a spread and keeps its
    // sign.
    s.angle = -real(item, "angle");
    s.angleVariance = real(item, "angleVariance");
    s.blendFuncSource = item->property("blendFuncSource").toInt();
    s.blendFuncDestination = item->property("blendFuncDestination").toInt();
    s.startColor = colorOf(item, QStringLiteral("startColor"));
    s.startColorVariance = colorOf(item, QStringLiteral("startColorVariance"));
    s.finishColor = colorOf(item, QStringLiteral("finishColor"));
    s.finishColorVariance = colorOf(item, QStringLiteral("finishColorVariance"));
    s.startParticleSize = real(item, "startParticleSize");
    s.startParticleSizeVariance = real(item, "startParticleSizeVariance");
    s.finishParticleSize = real(item, "finishParticleSize");
    s.finishParticleSizeVariance = real(item, "finishParticleSizeVariance");
    s.sourcePositionVariance = QPointF(real(item, "sourcePositionVariancex"), real(item, "sourcePositionVariancey"));
    s.emitterType = item->property("emitterType").toInt();
    s.gravity = QPointF(real(item, "gravityx"), real(item, "gravityy"));
    s.speed = real(item, "speed");
    s.speedVariance = real(item, "speedVariance");
    s.radialAcceleration = real(item, "radialAcceleration");
    s.radialAccelVariance = real(item, "radialAccelVariance");
    s.tangentialAcceleration = real(item, "tangentialAcceleration");
    s.tangentialAccelVariance = real(item, "tangentialAccelVariance");
    s.rotatePerSecond = real(item, "rotatePerSecond");
    s.rotatePerSecondVariance = real(item, "rotatePerSecondVariance");
    s.minRadius = real(item, "minRadius");
    s.minRadiusVariance = real(item, "minRadiusVariance");
    s.maxRadius = real(item, "maxRadius");
    s.maxRadiusVariance = real(item, "maxRadiusVariance");
    s.rotationStart = real(item, "rotationStart");
    s.rotationStartVariance = real(item, "rotationStartVariance");
    s.rotationEnd = real(item, "rotationEnd");
    s.rotationEndVariance = real(item, "rotationEndVariance");
    s.particleLifespan = real(item, "particleLifespan");
    s.particleLifespanVariance = real(item, "particleLifespanVariance");
    s.emissionRate = real(item, "emissionRate");
    s.positionType = item->property("positionType").toInt();
    return s;
}

} // namespace

bool EngineParticleManager::canCreateNodeFromItem(QObject *item)
{
    // Compares class names along the inheritance chain, so types derived from ParticleSystem match
    // as well; null is refused.
    return item && item->inherits("ParticleSystem");
}

engine::NodePtr EngineParticleManager::createNodeFromItem(QObject *item, engine::Node *parentNode)
{
    engine::NodePtr node = createBaseNodeAndAddToParent(item, parentNode);
    applyItemPropertiesToNode(item, node.get());
    // Registered before the signals are connected, since the slots look the node up by its item.
    insertNodeWithObjectAsKey(item, node);
    wrapper.connectItemSignals(item, this);
    for (const char *signal : {SIGNAL(startColorRedChanged()), SIGNAL(startColorGreenChanged()),
                               SIGNAL(startColorBlueChanged()), SIGNAL(startColorAlphaChanged())}) {
        // SIGNAL() puts a code digit before the signature, and + 1 skips it for the lookup.
        // Signals the item does not declare are left out, which spares a failed connect and its
        // warning.
        if (item->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal + 1)) >= 0)
            connect(item, signal, this, SLOT(itemStartColorChanged()));
    }
    const struct
    {
        const char *signal;
        const char *slot;
    } relays[] = {{SIGNAL(textureFileNameChanged()), SLOT(itemTextureChanged())},
                  {SIGNAL(positionTypeChanged()), SLOT(positionTypeChanged())},
                  {SIGNAL(emitterTypeChanged()), SLOT(emitterTypeChanged())},
                  {SIGNAL(durationChanged()), SLOT(durationChanged())},
                  {SIGNAL(startSystem()), SLOT(startSystem())},
                  {SIGNAL(stopSystem()), SLOT(stopSystem())},
                  {SIGNAL(stopLivingParticles()), SLOT(stopLivingParticles())}};
    for (const auto &relay : relays) {
        if (item->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(relay.signal + 1)) >= 0)
            connect(item, relay.signal, this, relay.slot);
    }
    // Set last, so an item that answers the status change by sending startSystem already reaches
    // the slot.
    item->setProperty("particleStatus", int(ParticleSystem::Ready));
    return node;
}

// The result has no parent yet, and startSystem attaches it. Null means that no system could be
// made; the blend factors are written back even then.
engine::QuadParticleSystemPtr EngineParticleManager::createParticlesFromObject(QObject *item)
{
    ParticleEmitterSettings settings = settingsOf(item);
    const engine::QuadParticleSystemPtr system = settings.createSystem(textureOf(item), "EngineParticleManager");
    // Factors of 0 were replaced by the engine's defaults; the item shows what runs.
    item->setProperty("blendFuncSource", settings.blendFuncSource);
    item->setProperty("blendFuncDestination", settings.blendFuncDestination);
    if (system)
        updateDuration(item, *system);
    return system;
}

void EngineParticleManager::updateDuration(QObject *item, engine::QuadParticleSystem &system)
{
    const qreal duration = real(item, "duration");
    // The fraction is cut off for the comparison only; a finite duration reaches the engine with
    // its fraction.
    system.setDuration(int(duration) == ParticleSystem::Infinite ? engine::QuadParticleSystem::DurationInfinity
                                                                 : float(duration));
}

// Returns a list of its own that shares ownership of the systems, so callers may remove children
// from the node while going through it. Children of other types are skipped.
std::vector<engine::QuadParticleSystemPtr> EngineParticleManager::particleSystemsOf(const engine::Node &node)
{
    std::vector<engine::QuadParticleSystemPtr> systems;
    for (const engine::NodePtr &child : node.children()) {
        if (auto system = std::dynamic_pointer_cast<engine::QuadParticleSystem>(child))
            systems.push_back(std::move(system));
    }
    return systems;
}

void EngineParticleManager::removeFinishedSystems(engine::Node &node)
{
    for (const engine::QuadParticleSystemPtr &system : particleSystemsOf(node)) {
        // Being inactive is not enough: a stopped system may still have living particles, and
        // removing it would make them vanish at once.
        if (!system->isActive() && system->particleCount() == 0)
            node.removeChild(system.get(), true);
    }
}

engine::NodePtr EngineParticleManager::nodeOfSender() const
{
    return getNodeFromObject(sender());
}

// New systems are appended, so the last child is the latest one started; earlier bursts keep what
// they were given. Null when the node is unknown, has no children or ends in a child of another
// type.
engine::QuadParticleSystemPtr EngineParticleManager::lastSystemOfSender() const
{
    const engine::NodePtr node = nodeOfSender();
    if (!node || node->childCount() == 0)
        return nullptr;
    return std::dynamic_pointer_cast<engine::QuadParticleSystem>(node->lastChild());
}

void EngineParticleManager::startSystem()
{
    QObject *item = sender();
    const engine::NodePtr node = nodeOfSender();
    if (!node)
        return;
    // An endless system is reused, not stacked: while it runs, another start changes nothing, and
    // after a stop it is reset. A finite one falls through, so a new burst can overlap the one
    // before.
    if (const auto last = lastSystemOfSender();
        last && last->duration() == engine::QuadParticleSystem::DurationInfinity) {
        if (!last->isActive())
            last->resetSystem();
        return;
    }
    // Bursts that have finished make room, so a repeated effect does not pile up systems.
    removeFinishedSystems(*node);
    const engine::QuadParticleSystemPtr system = createParticlesFromObject(item);
    if (!system) {
        qWarning().noquote() << "EngineParticleManager: WARNING: the particle texture cannot be loaded:"
                             << item->property("textureFileName").toUrl().toString();
        item->setProperty("particleStatus", int(ParticleSystem::Error));
        return;
    }
    node->addChild(system);
    if (engine::Node *parentNode = node->parent())
        system->cancelRotationOf(parentNode);
    // A finished burst stays as last child, where the change slots still find it, until a later
    // start sweeps it out.
    system->setAutoRemoveOnFinish(false);
}

// Stops all of the item's systems, overlapping bursts included. They remain children of the node;
// removal is left to startSystem.
void EngineParticleManager::stopSystem()
{
    if (const engine::NodePtr node = nodeOfSender()) {
        for (const engine::QuadParticleSystemPtr &system : particleSystemsOf(*node))
            system->stopSystem();
    }
}

void EngineParticleManager::stopLivingParticles()
{
    if (const engine::NodePtr node = nodeOfSender()) {
        for (const engine::QuadParticleSystemPtr &system : particleSystemsOf(*node)) {
            // The reset clears the particles but also sets the system going again, as startSystem
            // relies on, so the stop has to come second.
            system->resetSystem();
            system->stopSystem();
        }
    }
}

// The four channel signals share this slot, and each call reads the whole colour, so the last one
// leaves the system with the final mix.
void EngineParticleManager::itemStartColorChanged()
{
    if (const auto system = lastSystemOfSender())
        system->setStartColor(ParticleEmitterSettings::toEngineColor(colorOf(sender(), QStringLiteral("startColor"))));
}

void EngineParticleManager::itemTextureChanged()
{
    if (const auto system = lastSystemOfSender()) {
        // A texture that yields null leaves the present one in use.
        if (const engine::TexturePtr texture = textureOf(sender()))
            system->setTexture(texture);
    }
}

void EngineParticleManager::durationChanged()
{
    if (const auto system = lastSystemOfSender())
        updateDuration(sender(), *system);
}

void EngineParticleManager::positionTypeChanged()
{
    const auto system = lastSystemOfSender();
    const int type = sender()->property("positionType").toInt();
    // Values outside 0 to 2 are ignored and the system keeps its type, so the cast below gets only
    // numbers in that range.
    if (system && type >= 0 && type <= 2)
        system->setPositionType(engine::QuadParticleSystem::PositionType(type));
}

void EngineParticleManager::emitterTypeChanged()
{
    const auto system = lastSystemOfSender();
    const int mode = sender()->property("emitterType").toInt();
    if (!system || (mode != 0 && mode != 1))
        return;
    system->setEmitterMode(engine::QuadParticleSystem::EmitterMode(mode));
    // Going to mode 0 also applies the gravity settings as the item has them now; mode 1 only
    // switches the mode.
    if (mode == 0)
        settingsOf(sender()).applyGravityMode(*system);
}
