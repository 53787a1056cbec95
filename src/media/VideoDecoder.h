#pragma once

#include <QImage>
#include <QString>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

// Decodes a video file frame by frame on demand, through GStreamer: uridecodebin into an RGBA appsink
// that does not follow a clock, so the caller decides when each frame is due (game time). Sound streams
// are decoded and dropped: a game with no audio device plays its videos silent.
class VideoDecoder
{
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Starts decoding the file; false with `error` when GStreamer or its elements are missing.
    bool open(const QString &filePath, QString *error);
    void close();
    bool isOpen() const { return m_pipeline != nullptr; }

    // The newest frame due at `position` seconds, if it differs from the one given last time.
    bool frameAt(double position, QImage *image);
    // Every frame has been given and `position` is past the last one.
    bool isFinished(double position) const;
    // Back to the first frame.
    bool rewind();
    // A decoding error reported since the last call (a broken file, a missing decoder), or empty.
    QString takeError();

private:
    static void padAdded(GstElement *source, struct _GstPad *pad, VideoDecoder *self);
    bool pullNext();
    static QImage toImage(GstSample *sample);

    GstElement *m_pipeline = nullptr;
    GstElement *m_convert = nullptr;
    GstElement *m_sink = nullptr;
    GstSample *m_next = nullptr; // pulled, not yet due
    double m_nextTime = 0;
    double m_lastFrameEnd = 0;
    bool m_endOfStream = false;
};
