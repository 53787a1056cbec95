#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// The game's sound: any number of short effects at once, each on a mixer channel of its own
// (more channels are allocated when all are busy), and one background music stream.
// Files are read through Qt, so resource paths (":/..." and "qrc:/...") play like local files.
//
// Use it from the main thread only. The mixer reports finished effects on its own thread; they
// reach the main thread as effectFinished() when the event queue is next pumped, or at once
// through pollFinishedEffects().
//
// Without a usable audio device the engine opens SDL's dummy driver instead (one warning):
// nothing is heard, but every operation works and reports its state as usual.
class AudioEngine : public QObject
{
    Q_OBJECT

public:
    using EffectId = unsigned int;
    static constexpr EffectId InvalidEffect = ~EffectId(0);
    // A play count for playEffect(): repeat until stopped.
    static constexpr int PlayForever = -1;

    static AudioEngine& instance();
    // Stops all sound, closes the device and frees every loaded sound; the next instance()
    // opens the device afresh.
    static void end();

    ~AudioEngine() override;

    // The SDL audio driver in use ("dummy" when no device could be opened).
    QString driverName() const;

    bool preloadEffect(const QString& path);
    // Plays the effect `plays` times (at least once) or, with PlayForever, until stopped.
    // Returns InvalidEffect when the file cannot be played.
    EffectId playEffect(const QString& path, int plays = 1);
    void stopEffect(EffectId id);
    bool isEffectPlaying(EffectId id) const;
    void pauseAllEffects();
    void resumeAllEffects();
    // Shared by all effects, 0 to 1.
    void setEffectsVolume(float volume);
    float effectsVolume() const;

    bool preloadBackgroundMusic(const QString& path);
    bool playBackgroundMusic(const QString& path, bool loop);
    void stopBackgroundMusic(bool releaseData);
    // Frees a preloaded track unless it is the current one.
    void unloadBackgroundMusic(const QString& path);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while a track occupies the music stream, paused or not.
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const;
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const;

public Q_SLOTS:
    // Emits effectFinished() for every effect that ended since the last call.
    void pollFinishedEffects();

Q_SIGNALS:
    // Once for every effect that ended, by itself or stopped.
    void effectFinished(engine::AudioEngine::EffectId id);
    void effectsVolumeChanged();
    void backgroundMusicVolumeChanged();

private:
    struct ChunkDeleter { void operator()(Mix_Chunk* chunk) const; };
    struct MusicDeleter { void operator()(_Mix_Music* music) const; };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    // The mixer streams music from memory, so the file's bytes live as long as the track.
    struct MusicTrack
    {
        QByteArray bytes;
        std::unique_ptr<_Mix_Music, MusicDeleter> music;
    };

    AudioEngine();
    bool openDevice();
    void closeDevice();
    Mix_Chunk* loadedEffect(const QString& path);
    MusicTrack* loadedMusic(const QString& path);
    int freeChannel();
    static void onChannelFinished(int channel);

    bool m_deviceOpen = false;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;

    std::unordered_map<QString, ChunkPtr> m_effects;
    // Effects started on each channel and not yet reported finished, oldest first: the mixer
    // reports one finish per play, in order, whatever the timing of the two threads.
    std::vector<std::deque<EffectId>> m_channelEffects;

    std::unordered_map<QString, std::unique_ptr<MusicTrack>> m_music;
    QString m_currentMusicPath;

    // Filled by the mixer's thread.
    std::mutex m_finishedMutex;
    std::vector<int> m_finishedChannels;
    bool m_pollPosted = false;
};

} // namespace engine
