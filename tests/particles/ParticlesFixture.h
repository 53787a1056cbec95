#pragma once

#include "SpritesFixture.h"
#include "engine/QuadParticleSystem.h"

// The game's settings as the particle items read them.
class SettingsStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool particlesEnabled MEMBER particlesEnabled NOTIFY particlesEnabledChanged)
public:
    bool particlesEnabled = true;
Q_SIGNALS:
    void particlesEnabledChanged();
};

// A mirrored document with the particle types registered, a game window whose settings enable particles,
// engine frames that run the particle systems, and a red 8x8 picture "dot.png" in the fixture's folder.
class ParticlesFixture : public SpritesFixture
{
public:
    ParticlesFixture();

    static void registerTypes();

    // Loads `qml` ("{dir}" becomes the fixture folder's URL) and steps a frame, so items are set up.
    QQuickItem *load(QByteArray qml);
    void setParticlesEnabled(bool enabled);
    // Engine frames with the event loop pumped in between, as the runner does.
    void run(int frames, float dt = 1.0f / 60);

    // The particle systems below the node of the item named `objectName`, oldest first.
    std::vector<engine::QuadParticleSystemPtr> systemsOf(const QString &objectName) const;

    QUrl directoryUrl() const;
    SettingsStandIn settings;
};
