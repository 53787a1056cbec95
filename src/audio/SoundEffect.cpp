/*
 * Plays short sounds through the one shared engine and reports their state as properties.
 * setSource() turns a url into an engine path and preloads it, and the resulting status decides
 * whether play() does anything. Each successful play() adds an id to m_instances; the engine's
 * effectFinished or stop() takes ids out again, and playing turns false once none is left. Volume
 * and mute act on the engine's single effects volume, so changes made by another effect come back
 * through onEffectsVolumeChanged().
 */
#include "audio/SoundEffect.h"

#include "audio/AudioSourceUrl.h"

#include <QtDebug>

#include <algorithm>

using engine::AudioEngine;

SoundEffect::SoundEffect(QObject* parent)
    : QObject(parent)
{
    // Connects now, so that mute changes made elsewhere are heard even before this effect first
    // plays.
    audioEngine();
    m_reportedMuted = isMuted();
}

SoundEffect::~SoundEffect()
{
    // An endless sound would play on with nothing left to stop it; one-shots may finish.
    for (const Instance& instance : qAsConst(m_instances)) {
        if (instance.endless)
            AudioEngine::instance().stopEffect(instance.id);
    }
}

AudioEngine& SoundEffect::audioEngine()
{
    // Connected on use: the shared engine may have been ended and started again.
    AudioEngine& engine = AudioEngine::instance();
    // Returning early prevents duplicate connections. The QPointer turns null when an engine is
    // destroyed, so a new engine counts as different even at the old address.
    if (m_connectedEngine == &engine)
        return engine;
    m_connectedEngine = &engine;
    connect(&engine, &AudioEngine::effectFinished, this, &SoundEffect::onEffectFinished);
    connect(&engine, &AudioEngine::effectsVolumeChanged, this, &SoundEffect::onEffectsVolumeChanged);
    return engine;
}

QUrl SoundEffect::source() const
{
    return AudioSourceUrl::fromEnginePath(m_path);
}

void SoundEffect::setSource(const QUrl& url)
{
    if (url.isEmpty()) {
        setPath(QString());
        setStatus(Null);
        return;
    }
    const std::optional<QString> path = AudioSourceUrl::toEnginePath(AudioSourceUrl::resolvedForDocument(this, url));
    if (!path) {
        setPath(url.path());
        setStatus(Error);
        return;
    }
    if (*path == m_path)
        return;
    // Path, then status, then sourceChanged: handlers of either signal already find the new path
    // and status.
    m_path = *path;
    setStatus(audioEngine().preloadEffect(m_path) ? Ready : Error);
    Q_EMIT sourceChanged();
}

void SoundEffect::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT sourceChanged();
}

void SoundEffect::setLoops(int loops)
{
    if (loops < 0 && loops != Infinite) {
        qWarning("SoundEffect: loops should be SoundEffect.Infinite, 0 or positive integer");
        return;
    }
    // 0 plays once, like 1; -2 is kept as Infinite, while -1 is refused above and leaves the old
    // value.
    if (loops == 0)
        loops = 1;
    if (loops == m_loops)
        return;
    m_loops = loops;
    Q_EMIT loopCountChanged();
}

void SoundEffect::setVolume(qreal volume)
{
    if (qFuzzyCompare(float(volume), float(m_volume)))
        return;
    m_volume = volume;
    audioEngine().setEffectsVolume(float(volume));
    Q_EMIT volumeChanged();
}

bool SoundEffect::isMuted() const
{
    return AudioEngine::instance().effectsVolume() == 0.0f;
}

void SoundEffect::setMuted(bool muted)
{
    const bool wasMuted = m_reportedMuted;
    // A flip reaches every effect, this one included, through onEffectsVolumeChanged().
    audioEngine().setEffectsVolume(muted ? 0.0f : float(m_volume));
    // Without a flip nothing has been emitted yet, as when unmuting with m_volume at 0, so the
    // write is announced here.
    if (m_reportedMuted == wasMuted)
        Q_EMIT mutedChanged();
}

void SoundEffect::onEffectsVolumeChanged()
{
    const bool muted = isMuted();
    if (muted == m_reportedMuted)
        return;
    m_reportedMuted = muted;
    Q_EMIT mutedChanged();
}

void SoundEffect::play()
{
    if (m_status != Loading && m_status != Ready)
        return;
    const bool endless = m_loops == Infinite;
    const AudioEngine::EffectId id = audioEngine().playEffect(m_path, endless ? AudioEngine::PlayForever : m_loops);
    // A refused play leaves the earlier instances and the playing state as they were.
    if (id == AudioEngine::InvalidEffect)
        return;
    m_instances.append({id, endless});
    setPlaying(true);
}

void SoundEffect::stop()
{
    AudioEngine& engine = audioEngine();
    for (const Instance& instance : qAsConst(m_instances))
        engine.stopEffect(instance.id);
    m_instances.clear();
    setPlaying(false);
}

void SoundEffect::onEffectFinished(AudioEngine::EffectId id)
{
    const auto found = std::find_if(m_instances.begin(), m_instances.end(),
                                    [id](const Instance& instance) { return instance.id == id; });
    // The engine reports every effect's end, so ids started by other objects arrive here and are
    // ignored.
    if (found == m_instances.end())
        return;
    m_instances.erase(found);
    if (m_instances.isEmpty())
        setPlaying(false);
}

void SoundEffect::setStatus(Status status)
{
    if (status == m_status)
        return;
    const bool wasLoaded = isLoaded();
    m_status = status;
    Q_EMIT statusChanged();
    // Only entering or leaving Ready counts: Null to Error emits statusChanged alone, Ready to
    // Error emits both.
    if (isLoaded() != wasLoaded)
        Q_EMIT loadedChanged();
}

void SoundEffect::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}
