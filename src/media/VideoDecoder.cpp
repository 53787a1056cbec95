/*
 * Decodes the first video stream of a local file into RGBA images, fetched by playback position.
 * open() builds a pipeline that ends in an appsink, and padAdded() completes it once the source
 * knows its streams. frameAt() takes decoded samples in order through pullNext(), which holds one
 * sample in m_next until its time has come. Positions should therefore rise until rewind() starts
 * over. Errors that come up after open() wait on the pipeline's bus until takeError() collects
 * them.
 */
#include "media/VideoDecoder.h"

#include <QFileInfo>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace {

// How long a due frame is waited for; a decoder that needs longer leaves the old frame up.
constexpr GstClockTime pullTimeout = 500 * GST_MSECOND;

bool initialiseGStreamer(QString *error)
{
    static GError *failure = nullptr;
    static const bool ready = gst_init_check(nullptr, nullptr, &failure);
    if (!ready && error)
        *error = QStringLiteral("GStreamer cannot start: ") + QString::fromUtf8(failure ? failure->message : "unknown");
    return ready;
}

double seconds(GstClockTime time)
{
    return GST_CLOCK_TIME_IS_VALID(time) ? double(time) / GST_SECOND : 0.0;
}

} // namespace

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder()
{
    close();
}

bool VideoDecoder::open(const QString &filePath, QString *error)
{
    close();
    if (!initialiseGStreamer(error))
        return false;
    m_pipeline = gst_pipeline_new(nullptr);
    GstElement *source = gst_element_factory_make("uridecodebin", nullptr);
    m_convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    m_sink = gst_element_factory_make("appsink", nullptr);
    // Nothing is in the pipeline yet, so the elements that were made are released singly. After
    // gst_bin_add_many() the pipeline owns them, and m_convert and m_sink are borrowed pointers
    // that end with it.
    if (!source || !m_convert || !filter || !m_sink) {
        for (GstElement *element : {source, m_convert, filter, m_sink}) {
            if (element)
                gst_object_unref(element);
        }
        gst_object_unref(m_pipeline);
        m_pipeline = m_convert = m_sink = nullptr;
        if (error)
            *error = QStringLiteral("the GStreamer elements for video (uridecodebin, videoconvert, appsink) are missing");
        return false;
    }
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toEncoded();
    g_object_set(source, "uri", uri.constData(), nullptr);
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Frames are handed out without waiting for the clock. With four queued, decoding blocks
    // instead of dropping one, which bounds the memory used.
    g_object_set(m_sink, "sync", FALSE, "max-buffers", 4, "drop", FALSE, "emit-signals", FALSE, nullptr);

    gst_bin_add_many(GST_BIN(m_pipeline), source, m_convert, filter, m_sink, nullptr);
    gst_element_link_many(m_convert, filter, m_sink, nullptr);
    // The source has no pads until it has examined the file, so it is linked in this callback,
    // which runs on a GStreamer streaming thread.
    g_signal_connect(source, "pad-added", G_CALLBACK(&VideoDecoder::padAdded), this);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const QString reported = takeError();
        if (error)
            *error = reported.isEmpty() ? QStringLiteral("the video cannot be opened") : reported;
        close();
        return false;
    }
    return true;
}

void VideoDecoder::padAdded(GstElement *, GstPad *pad, VideoDecoder *self)
{
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const gchar *name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    const bool video = g_str_has_prefix(name, "video/");
    gst_caps_unref(caps);

    GstPad *target = nullptr;
    if (video) {
        target = gst_element_get_static_pad(self->m_convert, "sink");
        if (gst_pad_is_linked(target)) {
            gst_object_unref(target);
            target = nullptr;
        }
    }
    if (!target) {
        // Streams other than the first video one are decoded into nothing.
        GstElement *drain = gst_element_factory_make("fakesink", nullptr);
        // With async on, the new sink would have to receive data before the pipeline's state
        // change could complete.
        g_object_set(drain, "sync", FALSE, "async", FALSE, nullptr);
        gst_bin_add(GST_BIN(self->m_pipeline), drain);
        // An element added to a running pipeline does not take over its state by itself.
        gst_element_sync_state_with_parent(drain);
        target = gst_element_get_static_pad(drain, "sink");
    }
    gst_pad_link(pad, target);
    gst_object_unref(target);
}

void VideoDecoder::close()
{
    if (m_next) {
        gst_sample_unref(m_next);
        m_next = nullptr;
    }
    if (m_pipeline) {
        // Stopping comes first, because it ends the streaming threads that may still use this
        // object through padAdded().
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    m_pipeline = m_convert = m_sink = nullptr;
    m_endOfStream = false;
    m_lastFrameEnd = 0;
}

bool VideoDecoder::pullNext()
{
    if (m_next)
        return true;
    if (!m_sink || m_endOfStream)
        return false;
    m_next = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), pullTimeout);
    // No sample means the end or a timeout; after a timeout m_endOfStream stays false and the next
    // call tries again.
    if (!m_next) {
        m_endOfStream = gst_app_sink_is_eos(GST_APP_SINK(m_sink));
        return false;
    }
    GstBuffer *buffer = gst_sample_get_buffer(m_next);
    m_nextTime = seconds(GST_BUFFER_PTS(buffer));
    m_lastFrameEnd = qMax(m_lastFrameEnd, m_nextTime + seconds(GST_BUFFER_DURATION(buffer)));
    return true;
}

// With frames at 0, 0.04, 0.08 and 0.12, position 0.1 takes the first three, returns the one at
// 0.08 and leaves 0.12 in m_next. Asking for 0.11 next returns false and leaves the image
// untouched.
bool VideoDecoder::frameAt(double position, QImage *image)
{
    GstSample *due = nullptr;
    while (pullNext() && m_nextTime <= position) {
        if (due)
            gst_sample_unref(due);
        due = m_next;
        m_next = nullptr;
    }
    if (!due)
        return false;
    *image = toImage(due);
    gst_sample_unref(due);
    return !image->isNull();
}

// The last frame keeps its full duration: one that starts at 2.00 and lasts 0.04 is finished at
// 2.04.
bool VideoDecoder::isFinished(double position) const
{
    return m_endOfStream && !m_next && position >= m_lastFrameEnd;
}

bool VideoDecoder::rewind()
{
    if (!m_pipeline)
        return false;
    // The flushing seek discards what the pipeline has queued, but not a sample already pulled.
    // Left here, a late frame would hold back the early ones.
    if (m_next) {
        gst_sample_unref(m_next);
        m_next = nullptr;
    }
    m_endOfStream = false;
    return gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
}

QString VideoDecoder::takeError()
{
    if (!m_pipeline)
        return QString();
    GstBus *bus = gst_element_get_bus(m_pipeline);
    QString text;
    // Empties the bus of errors and returns the first one's text.
    while (GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (text.isEmpty() && error)
            text = QString::fromUtf8(error->message);
        if (error)
            g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return text;
}

QImage VideoDecoder::toImage(GstSample *sample)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return QImage();
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return QImage();
    const QImage frame(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                       GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGBA8888);
    // The frame only borrows the mapped memory, so its pixels are copied before the buffer is
    // unmapped.
    QImage copy = frame.copy();
    gst_buffer_unmap(buffer, &map);
    return copy;
}
