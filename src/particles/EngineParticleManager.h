#pragma once

#include "bridge/AbstractEngineNodeManager.h"
#include "engine/QuadParticleSystem.h"

// Mirrors each Particles component (a ParticleSystem item) into an engine node and builds the engine
// particle systems below it when the component asks to start. The newest system is the node's last
// child; earlier bursts of a finite effect keep running beside it until they finish, then are removed.
class EngineParticleManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    using AbstractEngineNodeManager::AbstractEngineNodeManager;

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    // Built from the item's properties; null when its texture does not load.
    static engine::QuadParticleSystemPtr createParticlesFromObject(QObject *item);
    static void updateDuration(QObject *item, engine::QuadParticleSystem &system);
    // The node's particle systems, oldest first.
    static std::vector<engine::QuadParticleSystemPtr> particleSystemsOf(const engine::Node &node);

public Q_SLOTS:
    void startSystem();
    void stopSystem();
    void stopLivingParticles();

protected Q_SLOTS:
    void itemStartColorChanged();
    void itemTextureChanged();
    void durationChanged();
    void positionTypeChanged();
    void emitterTypeChanged();

private:
    engine::NodePtr nodeOfSender() const;
    engine::QuadParticleSystemPtr lastSystemOfSender() const;
    static void removeFinishedSystems(engine::Node &node);
};
