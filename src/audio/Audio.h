/*
 * Holds the state of one background music player for QML: its track, its status, and whether it
 * plays or is paused. Setters emit their change signals themselves, while muted has no field of
 * its own and is worked out from the shared engine's volume.
 */
#pragma once

#include "engine/AudioEngine.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

// The background music: one track, always looping. Only one Audio plays at a time; while one
// plays, another's play() is ignored.
class Audio : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool autoLoad READ autoLoad WRITE setAutoLoad NOTIFY autoLoadChanged)
    Q_PROPERTY(bool paused READ isPaused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null = 0, Loading = 1, Ready = 2, Error = 3 };
    Q_ENUM(Status)

    explicit Audio(QObject* parent = nullptr);
    ~Audio() override;

    QUrl source() const;
    void setSource(const QUrl& url);
    qreal volume() const { return m_volume; }
    void setVolume(qreal volume);
    bool isMuted() const;
    void setMuted(bool muted);
    bool isPlaying() const { return m_playing; }
    bool autoLoad() const { return m_autoLoad; }
    void setAutoLoad(bool autoLoad);
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    Status status() const { return m_status; }
    // Follows from the status, so setStatus() compares it before and after a change to emit
    // loadedChanged.
    bool isLoaded() const { return m_status == Ready; }

public Q_SLOTS:
    void play();
    void pause();
    void stop();

Q_SIGNALS:
    void sourceChanged();
    void volumeChanged();
    void mutedChanged();
    void playingChanged();
    void autoLoadChanged();
    void pausedChanged();
    void statusChanged();
    void loadedChanged();
    void started();
    void resumed();
    void paused();
    void stopped();

private:
    engine::AudioEngine& audioEngine();
    void setUnplayablePath(const QString& path, Status status);
    void setStatus(Status status);
    void setPlaying(bool playing);
    void onMusicVolumeChanged();

    // In the engine's form, such as ":/music/a.ogg"; source() converts it back. A source that
    // cannot be played leaves its path here too.
    QString m_path;
    // Keeps its value while muted, so that setMuted(false) can restore it.
    qreal m_volume = 1.0;
    Status m_status = Null;
    bool m_playing = false;
    bool m_autoLoad = true;
    bool m_paused = false;
    // The mute state last announced. A volume change from 0.5 to 0.3 leaves it false and emits
    // nothing.
    bool m_reportedMuted = false;
    QPointer<engine::AudioEngine> m_connectedEngine;
};
