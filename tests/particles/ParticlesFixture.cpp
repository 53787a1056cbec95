/*
 * Extends the sprite fixture with particles: the constructor hooks in the particle node manager,
 * the settings object and a test picture, load mirrors a document and steps one frame, and run
 * advances the engine. registerTypes must be called before a document using the particle types is
 * loaded.
 */
#include "ParticlesFixture.h"

#include "particles/EngineParticleManager.h"
#include "particles/ParticleItem.h"
#include "particles/ParticleSystem.h"

#include <QCoreApplication>

ParticlesFixture::ParticlesFixture()
{
    wrapper->addNodeManager(new EngineParticleManager(*wrapper, wrapper.get()));
    gameWindow.setProperty("settings", QVariant::fromValue<QObject *>(&settings));
    // The Particles component lives in the module's resource tree.
    view.engine()->addImportPath(QStringLiteral(":/qml"));
    writePicture(QStringLiteral("dot.png"), filled(QSize(8, 8), Qt::red));
}

void ParticlesFixture::registerTypes()
{
    SpritesFixture::registerTypes();
    qmlRegisterType<ParticleItem>("Kelvo", 1, 0, "Particle");
    qmlRegisterType<ParticleSystem>("Kelvo", 1, 0, "ParticleSystem");
}

QUrl ParticlesFixture::directoryUrl() const
{
    return QUrl::fromLocalFile(directory.path() + QLatin1Char('/'));
}

QQuickItem *ParticlesFixture::load(QByteArray qml)
{
    qml.replace("{dir}", directoryUrl().toString().toUtf8());
    QQuickItem *item = mirror("import Kelvo 1.0\n" + qml);
    run(1);
    return item;
}

void ParticlesFixture::setParticlesEnabled(bool enabled)
{
    settings.particlesEnabled = enabled;
    emit settings.particlesEnabledChanged();
}

// Events are handled before each step, so work queued by QML is done when the engine moves on.
void ParticlesFixture::run(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        QCoreApplication::processEvents();
        step(1, dt);
    }
}

// An item without an engine node gives an empty list, just like a node without systems.
std::vector<engine::QuadParticleSystemPtr> ParticlesFixture::systemsOf(const QString &objectName) const
{
    const engine::NodePtr node = nodeOf(objectName);
    return node ? EngineParticleManager::particleSystemsOf(*node) : std::vector<engine::QuadParticleSystemPtr>{};
}
