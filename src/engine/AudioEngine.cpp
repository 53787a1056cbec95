/*
 * Plays sound effects and background music through SDL_mixer, behind one shared engine object.
 * Files are read through Qt, decoded from memory and cached under their normalised path. An effect
 * gets a free mixer channel and an id, which is queued on that channel. When a channel ends, a
 * callback notes its number under a mutex and posts a poll, which turns the numbers back into ids
 * and emits the signals. Music has a single current track. Without a device nothing loads, so play
 * calls fail quietly while volumes are still kept.
 */
#include "engine/AudioEngine.h"

#include <QFile>
#include <QMetaObject>
#include <QUrl>
#include <QtDebug>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

constexpr int kOutputFrequency = 44100;
constexpr int kOutputChannels = 2;
// In sample frames: 1024 at 44100 Hz is about 23 ms of sound per mixing step.
constexpr int kOutputChunkSize = 1024;
constexpr int kInitialEffectChannels = 16;

std::unique_ptr<AudioEngine> s_instance;
// Ids run on across instances, so an id kept from an ended engine never names a later effect.
AudioEngine::EffectId s_nextEffectId = 0;
// The engine the mixer's thread reports to; cleared before the device closes.
std::atomic<AudioEngine*> s_reportingEngine{nullptr};

// Turns "qrc:/a.wav" into ":/a.wav", which QFile can open, and a file URL into a local path. The
// result is also the cache key, so both spellings of a file share one entry.
QString filePath(const QString& path)
{
    if (path.startsWith(QLatin1String("qrc:")))
        return QLatin1Char(':') + QUrl(path).path();
    if (path.startsWith(QLatin1String("file:")))
        return QUrl(path).toLocalFile();
    return path;
}

// Returns no bytes both for an unreadable and for an empty file; callers treat either as a failed
// load.
QByteArray readSoundFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "AudioEngine: WARNING: cannot open the sound file" << path << "-" << file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        qWarning().noquote() << "AudioEngine: WARNING: the sound file" << path << "is empty";
    return bytes;
}

// MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
int mixerVolume(float volume)
{
    return qRound(volume * MIX_MAX_VOLUME);
}

float clampedVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

void AudioEngine::ChunkDeleter::operator()(Mix_Chunk* chunk) const
{
    Mix_FreeChunk(chunk);
}

void AudioEngine::MusicDeleter::operator()(_Mix_Music* music) const
{
    Mix_FreeMusic(music);
}

// Creates the engine on first use. After end() the next call makes a new one, so references must
// not be kept across end().
AudioEngine& AudioEngine::instance()
{
    if (!s_instance)
        s_instance.reset(new AudioEngine);
    return *s_instance;
}

void AudioEngine::end()
{
    s_instance.reset();
}

AudioEngine::AudioEngine()
{
    Mix_Init(MIX_INIT_OGG);
    if (!openDevice()) {
        // Copied before the second attempt, which can overwrite SDL's error text.
        const QString reason = QString::fromUtf8(SDL_GetError());
        // Override priority beats a driver chosen through the environment. The hint is reset after
        // the attempt, so it does not affect later openings.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool dummyOpen = openDevice();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (dummyOpen)
            qWarning().noquote() << "AudioEngine: WARNING: no audio device (" + reason + "), sound stays silent";
        else
            qWarning().noquote() << "AudioEngine: WARNING: no audio output at all (" + reason + "), sound stays silent";
    }
}

AudioEngine::~AudioEngine()
{
    closeDevice();
}

bool AudioEngine::openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kOutputFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kOutputChunkSize) != 0) {
        // Balances the successful SDL_InitSubSystem(), which SDL counts per call.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_deviceOpen = true;
    Mix_AllocateChannels(kInitialEffectChannels);
    // Indexed by mixer channel, so its size has to follow the number of allocated channels.
    m_channelEffects.resize(kInitialEffectChannels);
    s_reportingEngine = this;
    Mix_ChannelFinished(&AudioEngine::onChannelFinished);
    return true;
}

// The callback goes first, so effects cut off here report no finish. Chunks and music are freed
// after playback halts and before the mixer closes, because they belong to the open mixer.
void AudioEngine::closeDevice()
{
    if (!m_deviceOpen)
        return;
    // Once this returns the mixer's thread neither runs nor will run the callback.
    Mix_ChannelFinished(nullptr);
    s_reportingEngine = nullptr;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    m_effects.clear();
    m_music.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Mix_Quit();
    m_deviceOpen = false;
}

QString AudioEngine::driverName() const
{
    return QString::fromUtf8(SDL_GetCurrentAudioDriver());
}

// The returned chunk stays owned by the cache. Failed loads are not remembered, so the next call
// reads the file again.
Mix_Chunk* AudioEngine::loadedEffect(const QString& path)
{
    const QString file = filePath(path);
    const auto found = m_effects.find(file);
    if (found != m_effects.end())
        return found->second.get();
    if (!m_deviceOpen)
        return nullptr;
    const QByteArray bytes = readSoundFile(file);
    if (bytes.isEmpty())
        return nullptr;
    // The chunk is decoded completely, so the bytes may go right after.
    ChunkPtr chunk(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.constData(), int(bytes.size())), 1));
    if (!chunk) {
        qWarning().noquote() << "AudioEngine: WARNING: cannot decode the sound file" << file << "-" << SDL_GetError();
        return nullptr;
    }
    return m_effects.emplace(file, std::move(chunk)).first->second.get();
}

bool AudioEngine::preloadEffect(const QString& path)
{
    return loadedEffect(path) != nullptr;
}

// Finds an idle channel or doubles their number: with 16 busy it allocates 32 and returns 16, the
// first new one. Paused channels count as busy. A loaded chunk implies an open device, so there
// are channels to double.
int AudioEngine::freeChannel()
{
    const int channels = int(m_channelEffects.size());
    for (int channel = 0; channel < channels; ++channel) {
        if (!Mix_Playing(channel))
            return channel;
    }
    Mix_AllocateChannels(channels * 2);
    m_channelEffects.resize(std::size_t(channels) * 2);
    return channels;
}

AudioEngine::EffectId AudioEngine::playEffect(const QString& path, int plays)
{
    Mix_Chunk* chunk = loadedEffect(path);
    if (!chunk)
        return InvalidEffect;
    const int channel = freeChannel();
    // Set for every play, because channels added after the last volume change have not received
    // it.
    Mix_Volume(channel, mixerVolume(m_effectsVolume));
    // The mixer counts repeats after the first play: 3 plays become 2, and 0 is treated as a
    // single play.
    const int extraLoops = plays == PlayForever ? -1 : std::max(plays, 1) - 1;
    if (Mix_PlayChannel(channel, chunk, extraLoops) < 0) {
        qWarning().noquote() << "AudioEngine: WARNING: cannot play" << path << "-" << SDL_GetError();
        return InvalidEffect;
    }
    const EffectId id = s_nextEffectId;
    // Skips InvalidEffect and starts over at 0.
    s_nextEffectId = s_nextEffectId + 1 == InvalidEffect ? 0 : s_nextEffectId + 1;
    // A finish is handled by a queued call, so on the engine's own thread even a very short effect
    // has its id listed before the poll runs.
    m_channelEffects[std::size_t(channel)].push_back(id);
    return id;
}

// Halting runs the finish callback, so a stopped effect is also reported through effectFinished.
// An unknown or replaced id does nothing.
void AudioEngine::stopEffect(EffectId id)
{
    for (std::size_t channel = 0; channel < m_channelEffects.size(); ++channel) {
        const auto& started = m_channelEffects[channel];
        // Only the latest play of a channel can still sound.
        if (!started.empty() && started.back() == id) {
            Mix_HaltChannel(int(channel));
            return;
        }
    }
}

// An ended effect stays listed until the poll, so the mixer has the last word. A paused effect
// counts as playing.
bool AudioEngine::isEffectPlaying(EffectId id) const
{
    for (std::size_t channel = 0; channel < m_channelEffects.size(); ++channel) {
        const auto& started = m_channelEffects[channel];
        if (!started.empty() && started.back() == id)
            return Mix_Playing(int(channel)) != 0;
    }
    return false;
}

void AudioEngine::pauseAllEffects()
{
    if (m_deviceOpen)
        Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects()
{
    if (m_deviceOpen)
        Mix_Resume(-1);
}

// Compares after clamping: 1.5 while the volume is 1 changes nothing and emits nothing. Effects
// already sounding change too.
void AudioEngine::setEffectsVolume(float volume)
{
    volume = clampedVolume(volume);
    if (volume == m_effectsVolume)
        return;
    m_effectsVolume = volume;
    if (m_deviceOpen)
        Mix_Volume(-1, mixerVolume(volume));
    Q_EMIT effectsVolumeChanged();
}

float AudioEngine::effectsVolume() const
{
    return m_effectsVolume;
}

// Can run on the mixer's thread, where calling the mixer is not allowed, so it just records the
// channel and posts. The flag lets several finishes share one poll.
void AudioEngine::onChannelFinished(int channel)
{
    AudioEngine* engine = s_reportingEngine;
    if (!engine)
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(engine->m_finishedMutex);
        engine->m_finishedChannels.push_back(channel);
        post = !engine->m_pollPosted;
        engine->m_pollPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(engine, &AudioEngine::pollFinishedEffects, Qt::QueuedConnection);
}

// Swapping keeps the lock short, and clearing the flag under it makes the next finish post again.
void AudioEngine::pollFinishedEffects()
{
    std::vector<int> channels;
    {
        std::lock_guard<std::mutex> lock(m_finishedMutex);
        channels.swap(m_finishedChannels);
        m_pollPosted = false;
    }
    std::vector<EffectId> finished;
    for (const int channel : channels) {
        auto& started = m_channelEffects[std::size_t(channel)];
        if (started.empty())
            continue;
        // Plays on one channel end in the order they started: with ids 7 and 9 queued, the first
        // finish is 7.
        finished.push_back(started.front());
        started.pop_front();
    }
    // Emitted after the lists are updated, since a slot may play another effect and so change or
    // resize them.
    for (const EffectId id : finished)
        Q_EMIT effectFinished(id);
}

AudioEngine::MusicTrack* AudioEngine::loadedMusic(const QString& path)
{
    const QString file = filePath(path);
    const auto found = m_music.find(file);
    if (found != m_music.end())
        return found->second.get();
    if (!m_deviceOpen)
        return nullptr;
    auto track = std::make_unique<MusicTrack>();
    // Music is decoded while it plays, so the track keeps the bytes for as long as the music
    // exists.
    track->bytes = readSoundFile(file);
    if (track->bytes.isEmpty())
        return nullptr;
    track->music.reset(Mix_LoadMUS_RW(SDL_RWFromConstMem(track->bytes.constData(), int(track->bytes.size())), 1));
    if (!track->music) {
        qWarning().noquote() << "AudioEngine: WARNING: cannot decode the music file" << file << "-" << SDL_GetError();
        return nullptr;
    }
    return m_music.emplace(file, std::move(track)).first->second.get();
}

bool AudioEngine::preloadBackgroundMusic(const QString& path)
{
    return loadedMusic(path) != nullptr;
}

// Loads before stopping, so a file that fails to load leaves the current music playing. A
// different current track is then released, while the same file restarts from its cached data.
bool AudioEngine::playBackgroundMusic(const QString& path, bool loop)
{
    MusicTrack* track = loadedMusic(path);
    if (!track)
        return false;
    const QString file = filePath(path);
    if (file != m_currentMusicPath)
        stopBackgroundMusic(true);
    // This count is the total number of plays, unlike the repeats given to Mix_PlayChannel().
    if (Mix_PlayMusic(track->music.get(), loop ? -1 : 1) != 0) {
        qWarning().noquote() << "AudioEngine: WARNING: cannot play the music" << path << "-" << SDL_GetError();
        return false;
    }
    Mix_VolumeMusic(mixerVolume(m_musicVolume));
    m_currentMusicPath = file;
    return true;
}

// Halts before erasing, because the mixer streams from the track's bytes. Without `releaseData`
// the track stays cached and current, ready to play again.
void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    if (!m_deviceOpen)
        return;
    Mix_HaltMusic();
    if (releaseData && !m_currentMusicPath.isEmpty()) {
        m_music.erase(m_currentMusicPath);
        m_currentMusicPath.clear();
    }
}

void AudioEngine::unloadBackgroundMusic(const QString& path)
{
    const QString file = filePath(path);
    // The current track is kept, even when stopped, as the mixer may still be reading it.
    if (file != m_currentMusicPath)
        m_music.erase(file);
}

void AudioEngine::pauseBackgroundMusic()
{
    if (m_deviceOpen)
        Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic()
{
    if (m_deviceOpen)
        Mix_ResumeMusic();
}

// Also true while paused, since the mixer reports paused music as playing.
bool AudioEngine::isBackgroundMusicPlaying() const
{
    return m_deviceOpen && Mix_PlayingMusic() != 0;
}

bool AudioEngine::isBackgroundMusicPaused() const
{
    return isBackgroundMusicPlaying() && Mix_PausedMusic() != 0;
}

// Stored and signalled without a device as well.
void AudioEngine::setBackgroundMusicVolume(float volume)
{
    volume = clampedVolume(volume);
    if (volume == m_musicVolume)
        return;
    m_musicVolume = volume;
    if (m_deviceOpen)
        Mix_VolumeMusic(mixerVolume(volume));
    Q_EMIT backgroundMusicVolumeChanged();
}

float AudioEngine::backgroundMusicVolume() const
{
    return m_musicVolume;
}

} // namespace engine
