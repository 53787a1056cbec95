/*
 * Declares a sound object for QML whose state is partly its own and partly the engine's. Source,
 * loops, status and the list of running plays belong to each object, while muted is read from the
 * shared effects volume. The private setters emit their change signals only when a value really
 * changes.
 */
#pragma once

#include "engine/AudioEngine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

// A short, low-latency sound, any number at a time. Every play is kept until it ends, so
// stop() silences all of them. Volume and mute are shared by all effects: the last write wins.
class SoundEffect : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultMethod", "play()")
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int loops READ loops WRITE setLoops NOTIFY loopCountChanged)
    Q_PROPERTY(qreal volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null = 0, Loading = 1, Ready = 2, Error = 3 };
    Q_ENUM(Status)
    enum Loop { Infinite = -2 };
    Q_ENUM(Loop)

    explicit SoundEffect(QObject* parent = nullptr);
    ~SoundEffect() override;

    QUrl source() const;
    void setSource(const QUrl& url);
    int loops() const { return m_loops; }
    void setLoops(int loops);
    qreal volume() const { return m_volume; }
    void setVolume(qreal volume);
    bool isMuted() const;
    void setMuted(bool muted);
    bool isPlaying() const { return m_playing; }
    Status status() const { return m_status; }
    bool isLoaded() const { return m_status == Ready; }

public Q_SLOTS:
    void play();
    void stop();

Q_SIGNALS:
    void sourceChanged();
    void loopCountChanged();
    void volumeChanged();
    void mutedChanged();
    void playingChanged();
    void statusChanged();
    void loadedChanged();

private:
    struct Instance
    {
        // Matches the id in the engine's effectFinished signal to this play.
        engine::AudioEngine::EffectId id;
        // Fixed when the play starts, since loops may change while it still sounds; the destructor
        // stops only these.
        bool endless;
    };

    engine::AudioEngine& audioEngine();
    void setPath(const QString& path);
    void setStatus(Status status);
    void setPlaying(bool playing);
    void onEffectFinished(engine::AudioEngine::EffectId id);
    void onEffectsVolumeChanged();

    QString m_path;
    int m_loops = 1;
    // The volume last written to this object, not the shared one. Muting leaves it alone, so 0.4
    // becomes 0 in the engine and unmuting brings 0.4 back.
    qreal m_volume = 1.0;
    Status m_status = Null;
    bool m_playing = false;
    // The mute state last announced, compared with the engine's to tell a real flip from a mere
    // volume change.
    bool m_reportedMuted = false;
    QPointer<engine::AudioEngine> m_connectedEngine;
    QList<Instance> m_instances;
};
