#pragma once

// Helpers shared by the audio tests: sine WAV files written on the fly, and a reader for the
// raw samples SDL's "disk" audio driver writes (set SDL_DISKAUDIOFILE before the device opens).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace audiotest {

// The tiny files shipped beside the tests: a 100 ms 440 Hz sine, as WAV and as Ogg Vorbis;
// the same two are in the resource tree under ":/sounds/".
inline QString dataFile(const char* name)
{
    return QStringLiteral(KELVO_TEST_DATA_DIR "/../audio/data/") + QLatin1String(name);
}

inline bool writeSineWav(const QString& path, int milliseconds, int amplitude = 12000)
{
    constexpr int rate = 22050;
    const int frames = rate * milliseconds / 1000;
    QByteArray wav;
    auto put32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto put16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    put32(quint32(36 + frames * 2));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(quint32(frames * 2));
    for (int i = 0; i < frames; ++i)
        put16(quint16(qint16(amplitude * std::sin(2 * M_PI * 440 * i / rate))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

// The mixed output, as written by the disk driver, in the format the mixer opened.
class DiskOutput
{
public:
    static constexpr int kLoud = 600;

    explicit DiskOutput(const QString& path, int frequency, int channels)
        : m_frequency(frequency), m_channels(channels)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray raw = file.readAll();
        m_samples.resize(std::size_t(raw.size()) / sizeof(qint16));
        std::memcpy(m_samples.data(), raw.constData(), m_samples.size() * sizeof(qint16));
    }

    double totalMilliseconds() const { return frameMs(frames()); }
    bool anySound() const { return firstLoudFrame() >= 0; }
    // From the first to the last loud frame: a sine crosses zero, so counting loud frames
    // would undercount.
    double soundMilliseconds() const
    {
        const long first = firstLoudFrame();
        return first < 0 ? 0.0 : frameMs(lastLoudFrame() - first + 1);
    }
    double trailingSilenceMilliseconds() const
    {
        const long last = lastLoudFrame();
        return frameMs(frames() - (last < 0 ? 0 : last + 1));
    }

private:
    long frames() const { return long(m_samples.size()) / m_channels; }
    double frameMs(long frames) const { return 1000.0 * double(frames) / m_frequency; }
    bool loud(long frame) const
    {
        for (int c = 0; c < m_channels; ++c) {
            if (std::abs(int(m_samples[std::size_t(frame * m_channels + c)])) > kLoud)
                return true;
        }
        return false;
    }
    long firstLoudFrame() const
    {
        for (long f = 0; f < frames(); ++f) {
            if (loud(f))
                return f;
        }
        return -1;
    }
    long lastLoudFrame() const
    {
        for (long f = frames() - 1; f >= 0; --f) {
            if (loud(f))
                return f;
        }
        return -1;
    }

    int m_frequency;
    int m_channels;
    std::vector<qint16> m_samples;
};

// The output format of the open mixer; the disk tests rely on 16-bit samples.
struct MixerFormat
{
    int frequency = 0;
    int channels = 0;
    bool sixteenBit = false;
};

inline MixerFormat openMixerFormat()
{
    MixerFormat format;
    Uint16 sampleFormat = 0;
    if (Mix_QuerySpec(&format.frequency, &sampleFormat, &format.channels))
        format.sixteenBit = sampleFormat == AUDIO_S16SYS;
    return format;
}

} // namespace audiotest
