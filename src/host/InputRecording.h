#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <vector>

// Every input a game's engine received, each with the number of the frame it arrived before, in the
// file format of docs/input-recording.md. A recording is made by one run and played back by another:
// with the same frame dt and the same inputs at the same frames, the frames are the same.
class InputRecording
{
public:
    static constexpr int FormatVersion = 1;

    struct Event
    {
        int frame = 0;
        QJsonObject data; // "type" and the event's fields
    };

    void setWindowSize(const QSize &size) { m_windowSize = size; }
    QSize windowSize() const { return m_windowSize; }
    void setFrameDt(double dt) { m_frameDt = dt; }
    double frameDt() const { return m_frameDt; }
    // Frames the recorded run lasted.
    void setFrames(int frames) { m_frames = frames; }
    int frames() const { return m_frames; }

    // The seed of the module's random source in the recorded run.
    void setRandomSeed(quint32 seed) { m_randomSeed = seed; }
    quint32 randomSeed() const { return m_randomSeed; }

    void append(int frame, const QJsonObject &data) { m_events.push_back({frame, data}); }
    const std::vector<Event> &events() const { return m_events; }

    QByteArray toJson() const;
    bool save(const QString &path, QString *error) const;
    // False with `error` for a file that is not a recording of a version this build reads.
    static bool load(const QString &path, InputRecording *recording, QString *error);
    static bool fromJson(const QByteArray &json, InputRecording *recording, QString *error);

private:
    QSize m_windowSize;
    double m_frameDt = 1.0 / 60;
    int m_frames = 0;
    quint32 m_randomSeed = 0;
    std::vector<Event> m_events;
};
