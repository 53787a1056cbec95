/*
 * Plays looping background music through the shared AudioEngine and keeps the properties that QML
 * sees in step with it. setSource() turns a url into an engine path and settles the status, which
 * play() checks before it asks the engine to start. Pausing and stopping reach the engine only
 * while this object is the one playing. Muting is read from the engine's volume, so a change made
 * elsewhere is announced too.
 */
#include "audio/Audio.h"

#include "audio/AudioSourceUrl.h"

#include <QtDebug>

using engine::AudioEngine;

Audio::Audio(QObject* parent)
    : QObject(parent)
{
    // Connects first, so that no later mute change is missed, then takes the engine's present
    // state as already reported.
    audioEngine();
    m_reportedMuted = isMuted();
}

Audio::~Audio()
{
    // Another object's music plays on.
    if (m_playing)
        AudioEngine::instance().stopBackgroundMusic(true);
    else if (!m_path.isEmpty() && m_status == Ready)
        AudioEngine::instance().unloadBackgroundMusic(m_path);
}

AudioEngine& Audio::audioEngine()
{
    // Connected on use: the shared engine may have been ended and started again.
    AudioEngine& engine = AudioEngine::instance();
    // The QPointer turns null when its engine is destroyed, so a new engine gets connected even at
    // the same address.
    if (m_connectedEngine == &engine)
        return engine;
    m_connectedEngine = &engine;
    connect(&engine, &AudioEngine::backgroundMusicVolumeChanged, this, &Audio::onMusicVolumeChanged);
    return engine;
}

QUrl Audio::source() const
{
    return AudioSourceUrl::fromEnginePath(m_path);
}

void Audio::setSource(const QUrl& url)
{
    if (url.isEmpty()) {
        setUnplayablePath(QString(), Null);
        return;
    }
    const std::optional<QString> path = AudioSourceUrl::toEnginePath(AudioSourceUrl::resolvedForDocument(this, url));
    if (!path) {
        qWarning().noquote() << "WARNING: BackgroundMusic: the url for Audio object"
                             << QStringLiteral("\"%1\"").arg(url.toString()) << "is not a file, no loading possible!";
        setUnplayablePath(url.path(), Error);
        return;
    }
    if (*path == m_path)
        return;
    m_path = *path;
    // Without autoLoad the path counts as Ready untested; a failure then shows only in play().
    const bool loaded = !m_autoLoad || audioEngine().preloadBackgroundMusic(m_path);
    setStatus(loaded ? Ready : Error);
    // Switches the engine to the new track. After a failed preload play() returns at once and the
    // music stays off; a paused player comes out playing, since stop() clears the pause.
    if (m_playing) {
        stop();
        play();
    }
    Q_EMIT sourceChanged();
}

void Audio::setUnplayablePath(const QString& path, Status status)
{
    // Music that nothing could stop any more must not play on.
    stop();
    setStatus(status);
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT sourceChanged();
}

void Audio::setVolume(qreal volume)
{
    if (qFuzzyCompare(float(volume), float(m_volume)))
        return;
    m_volume = volume;
    audioEngine().setBackgroundMusicVolume(float(volume));
    Q_EMIT volumeChanged();
}

bool Audio::isMuted() const
{
    return AudioEngine::instance().backgroundMusicVolume() == 0.0f;
}

void Audio::setMuted(bool muted)
{
    const bool wasMuted = m_reportedMuted;
    audioEngine().setBackgroundMusicVolume(muted ? 0.0f : float(m_volume));
    // If the engine reported a change during the call, onMusicVolumeChanged() has already emitted
    // the signal. Otherwise it is emitted here, even when the state stayed the same.
    if (m_reportedMuted == wasMuted)
        Q_EMIT mutedChanged();
}

void Audio::onMusicVolumeChanged()
{
    const bool muted = isMuted();
    if (muted == m_reportedMuted)
        return;
    m_reportedMuted = muted;
    Q_EMIT mutedChanged();
}

void Audio::setAutoLoad(bool autoLoad)
{
    if (autoLoad == m_autoLoad)
        return;
    m_autoLoad = autoLoad;
    Q_EMIT autoLoadChanged();
}

void Audio::play()
{
    if (m_status != Loading && m_status != Ready)
        return;
    if (m_playing) {
        setPaused(false);
        return;
    }
    AudioEngine& engine = audioEngine();
    if (engine.isBackgroundMusicPlaying())
        return;
    if (!engine.playBackgroundMusic(m_path, true)) {
        setStatus(Error);
        return;
    }
    // Clears a pause set beforehand. m_playing is still false, so the engine gets no resume call.
    setPaused(false);
    setPlaying(true);
}

void Audio::pause()
{
    if (m_playing)
        setPaused(true);
}

void Audio::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (m_playing) {
        if (paused) {
            audioEngine().pauseBackgroundMusic();
            // The parameter hides the signal of the same name, hence this->.
            Q_EMIT this->paused();
        } else {
            audioEngine().resumeBackgroundMusic();
            Q_EMIT resumed();
        }
    }
    Q_EMIT pausedChanged();
}

void Audio::stop()
{
    if (!m_playing)
        return;
    audioEngine().stopBackgroundMusic(false);
    // Must come before setPaused(false), which would otherwise resume the music just stopped.
    setPlaying(false);
    setPaused(false);
}

void Audio::setStatus(Status status)
{
    if (status == m_status)
        return;
    const bool wasLoaded = isLoaded();
    m_status = status;
    Q_EMIT statusChanged();
    if (isLoaded() != wasLoaded)
        Q_EMIT loadedChanged();
}

void Audio::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (playing)
        Q_EMIT started();
    else
        Q_EMIT stopped();
    Q_EMIT playingChanged();
}
