/*
 * Splits each frame's time among its parts and presents the result as an on-screen picture or a
 * trace file. Between beginFrame() and endFrame(), ProfileScope objects push and pop entries on a
 * stack of open parts, and a closing part adds its time, less that of the parts inside it, to the
 * current sample. endFrame() completes the sample with counters and appends it to a bounded
 * history, which the overlay paints, and while tracing also to a list that traceJson() turns into
 * events. Beginning or ending a part outside a frame does nothing.
 */
#include "FrameProfiler.h"

#include "Director.h"
#include "Renderer.h"
#include "Texture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>

#include <unistd.h>

namespace engine {

namespace {

// Indexed by FramePart's value, as partColours is, so the order must follow the enum. An entry
// left out would still compile and leave a null name.
constexpr std::array<const char *, FramePartCount> partNames{"events", "scripts and timers", "scheduled objects",
                                                             "physics", "mirroring", "drawing"};
constexpr std::array<QRgb, FramePartCount> partColours{0xff4e79a7, 0xfff28e2b, 0xff76b7b2, 0xffe15759, 0xff59a14f,
                                                       0xffedc948};
constexpr QSize overlaySize(330, 178);
constexpr int graphHeight = 60;
constexpr double graphScaleMs = 33.3; // the graph's top: two frames at 60 per second

// The second field of statm is the resident size in pages: 25000 pages of 4096 bytes give
// 102400000 bytes. The result is 0 where the file cannot be opened.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Counts the node itself and everything below it by recursion, so a lone node gives 1 and a null
// scene 0.
int countNodes(const Node *node)
{
    if (!node)
        return 0;
    int count = 1;
    for (const NodePtr &child : node->children())
        count += countNodes(child.get());
    return count;
}

} // namespace

const char *framePartName(FramePart part)
{
    return partNames[size_t(part)];
}

double FrameSample::partsMs() const
{
    double sum = 0;
    for (double ms : partMs)
        sum += ms;
    return sum;
}

void FrameProfiler::setEnabled(bool enabled)
{
    // Only a change from off to on restarts the time origin; a repeated call must not shift the
    // start times of frames still being collected.
    if (enabled && !m_enabled)
        m_origin = Clock::now();
    // A visible overlay or running trace keeps measuring on, even when the caller asks for it to
    // stop.
    m_enabled = enabled || m_overlayVisible || m_tracing;
}

// Hiding drops the sprite, so the next showing paints a new one, but measuring stays on until
// setEnabled(false).
void FrameProfiler::setOverlayVisible(bool visible)
{
    m_overlayVisible = visible;
    if (visible)
        setEnabled(true);
    else
        m_overlay.reset();
}

// Switching tracing off keeps the frames gathered so far, so they can still be written.
void FrameProfiler::setTracing(bool tracing)
{
    m_tracing = tracing;
    if (tracing)
        setEnabled(true);
}

double FrameProfiler::msSinceStart(Clock::time_point time) const
{
    return std::chrono::duration<double, std::milli>(time - m_origin).count();
}

void FrameProfiler::beginFrame()
{
    // Switched on in mid-frame, measuring waits for the next call here; switched off in mid-frame,
    // the frame under way is still completed, since the other methods check m_inFrame.
    if (!m_enabled)
        return;
    m_inFrame = true;
    m_open.clear();
    m_currentParts.clear();
    m_current = FrameSample();
    m_frameStart = Clock::now();
    m_current.startMs = msSinceStart(m_frameStart);
}

void FrameProfiler::beginPart(FramePart part)
{
    if (m_inFrame)
        m_open.push_back({part, Clock::now(), 0});
}

void FrameProfiler::endPart()
{
    if (!m_inFrame || m_open.empty())
        return;
    const OpenPart open = m_open.back();
    m_open.pop_back();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - open.start).count();
    // A part open for 10 ms with a 4 ms part inside it is credited with 6 ms, the inner one with
    // 4. Adding rather than assigning lets a part run several times in a frame.
    m_current.partMs[size_t(open.part)] += ms - open.childMs;
    // The parent is charged the full 10 ms, not 6: the inner 4 ms must be taken off its own share
    // too.
    if (!m_open.empty())
        m_open.back().childMs += ms;
    if (m_tracing)
        m_currentParts.push_back({open.part, msSinceStart(open.start), ms});
}

void FrameProfiler::endFrame(const Renderer *renderer, const Node *runningScene, int textures)
{
    if (!m_inFrame)
        return;
    m_inFrame = false;
    // Read before the node count and the memory lookup, so their cost stays out of the frame's
    // total.
    m_current.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - m_frameStart).count();
    if (renderer) {
        m_current.drawCalls = renderer->drawCallsLastFrame();
        m_current.quads = renderer->quadsLastFrame();
    }
    m_current.textures = textures;
    m_current.nodes = countNodes(runningScene);
    m_current.residentBytes = residentBytes();
    m_history.push_back(m_current);
    if (int(m_history.size()) > HistoryFrames)
        m_history.pop_front();
    if (m_tracing)
        m_trace.push_back({m_current, m_currentParts});
}

QByteArray FrameProfiler::traceJson() const
{
    QJsonArray events;
    // Trace times are in microseconds, rounded here to three decimals: 1.2345678 ms becomes
    // 1234.568.
    const auto microseconds = [](double ms) { return qRound64(ms * 1000.0 * 1000.0) / 1000.0; };
    events.append(QJsonObject{{"name", "process_name"}, {"ph", "M"}, {"pid", 1}, {"tid", 1},
                              {"args", QJsonObject{{"name", "kelvo"}}}});
    events.append(QJsonObject{{"name", "thread_name"}, {"ph", "M"}, {"pid", 1}, {"tid", 1},
                              {"args", QJsonObject{{"name", "frame loop"}}}});
    int number = 0;
    for (const TracedFrame &frame : m_trace) {
        const FrameSample &sample = frame.sample;
        QJsonObject parts;
        for (int i = 0; i < FramePartCount; ++i)
            parts.insert(QLatin1String(partNames[size_t(i)]), sample.partMs[size_t(i)]);
        events.append(QJsonObject{{"name", "frame"}, {"cat", "frame"}, {"ph", "X"}, {"pid", 1}, {"tid", 1},
                                  {"ts", microseconds(sample.startMs)}, {"dur", microseconds(sample.totalMs)},
                                  {"args", QJsonObject{{"frame", number}, {"parts (ms, exclusive)", parts}}}});
        // These durations include inner parts, unlike the exclusive times in the frame's
        // arguments, because a trace viewer nests events by their overlap in time.
        for (const TracedPart &part : frame.parts) {
            events.append(QJsonObject{{"name", QLatin1String(partNames[size_t(part.part)])}, {"cat", "part"}, {"ph", "X"},
                                      {"pid", 1}, {"tid", 1}, {"ts", microseconds(part.startMs)},
                                      {"dur", microseconds(part.durationMs)}});
        }
        events.append(QJsonObject{{"name", "counters"}, {"ph", "C"}, {"pid", 1}, {"tid", 1},
                                  {"ts", microseconds(sample.startMs)},
                                  {"args", QJsonObject{{"draw calls", sample.drawCalls}, {"quads", sample.quads},
                                                       {"textures", sample.textures}, {"nodes", sample.nodes}}}});
        events.append(QJsonObject{{"name", "memory (MB)"}, {"ph", "C"}, {"pid", 1}, {"tid", 1},
                                  {"ts", microseconds(sample.startMs)},
                                  {"args", QJsonObject{{"resident", double(sample.residentBytes) / (1024 * 1024)}}}});
        ++number;
    }
    return QJsonDocument(QJsonObject{{"traceEvents", events}, {"displayTimeUnit", "ms"}}).toJson(QJsonDocument::Compact);
}

bool FrameProfiler::writeTrace(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier trace intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(traceJson()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

Node *FrameProfiler::overlay(const QSizeF &windowSize)
{
    if (!m_overlayVisible)
        return nullptr;
    // Repainted a few times a second: numbers that change every frame cannot be read.
    if (!m_overlay || m_paintedFrames++ % 10 == 0)
        paintOverlay(windowSize);
    // Set on each call, so the overlay follows a resized window even between repaints. With the
    // anchor at the picture's top left, it sits 8 units in from that corner.
    m_overlay->setPosition(QPointF(8, windowSize.height() - 8));
    return m_overlay.get();
}

void FrameProfiler::paintOverlay(const QSizeF &)
{
    QImage image(overlaySize, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(0, 0, 0, 200));
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(11);
    painter.setFont(font);
    // Before the first finished frame the overlay shows zeros.
    const FrameSample last = m_history.empty() ? FrameSample() : m_history.back();
    painter.setPen(Qt::white);
    painter.drawText(6, 14, QStringLiteral("frame %1 ms").arg(last.totalMs, 0, 'f', 2));
    int y = 28;
    for (int i = 0; i < FramePartCount; ++i) {
        painter.fillRect(6, y - 8, 8, 8, QColor::fromRgba(partColours[size_t(i)]));
        painter.setPen(Qt::white);
        painter.drawText(18, y, QStringLiteral("%1  %2 ms").arg(QLatin1String(partNames[size_t(i)])).arg(last.partMs[size_t(i)], 0, 'f', 2));
        y += 13;
    }
    painter.drawText(210, 28, QStringLiteral("draw calls %1").arg(last.drawCalls));
    painter.drawText(210, 41, QStringLiteral("quads %1").arg(last.quads));
    painter.drawText(210, 54, QStringLiteral("textures %1").arg(last.textures));
    painter.drawText(210, 67, QStringLiteral("nodes %1").arg(last.nodes));
    painter.drawText(210, 80, QStringLiteral("memory %1 MB").arg(double(last.residentBytes) / (1024 * 1024), 0, 'f', 1));

    // The history: one stacked bar per frame, the parts in their colours.
    const int graphTop = overlaySize.height() - graphHeight - 6;
    painter.fillRect(6, graphTop, overlaySize.width() - 12, graphHeight, QColor(40, 40, 40, 220));
    const qreal barWidth = qreal(overlaySize.width() - 12) / HistoryFrames;
    // Right-aligns a history that is not yet full: with 100 samples the first bar takes slot 200,
    // and the newest is at the right edge.
    int index = HistoryFrames - int(m_history.size());
    for (const FrameSample &sample : m_history) {
        qreal bottom = graphTop + graphHeight;
        for (int i = 0; i < FramePartCount; ++i) {
            // A part of 10 ms is about 18 pixels high. The cap is the room left above the parts
            // already stacked, so a slow frame fills the graph without leaving it.
            const qreal height = qMin<qreal>(sample.partMs[size_t(i)] / graphScaleMs * graphHeight, bottom - graphTop);
            painter.fillRect(QRectF(6 + index * barWidth, bottom - height, qMax<qreal>(barWidth, 1), height),
                             QColor::fromRgba(partColours[size_t(i)]));
            bottom -= height;
        }
        ++index;
    }
    painter.setPen(QColor(255, 255, 255, 120));
    // Marks one frame at 60 per second: 16.7 ms comes to 30 pixels above the graph's bottom.
    const int sixtyLine = graphTop + graphHeight - int(16.7 / graphScaleMs * graphHeight);
    painter.drawLine(6, sixtyLine, overlaySize.width() - 6, sixtyLine);
    painter.end();

    // Later repaints swap the image inside the same texture, so the sprite handed out by overlay()
    // stays valid.
    if (!m_overlay) {
        m_overlay = Sprite::create(Texture::fromImage(image));
        m_overlay->setAnchorPoint(QPointF(0, 1));
    } else {
        m_overlay->texture()->setImage(image);
    }
}

ProfileScope::ProfileScope(FramePart part)
{
    Director *director = Director::existingInstance();
    // The choice is kept for the scope's lifetime, so a part begun here is also ended if measuring
    // is switched off meanwhile, and none is ended that was not begun.
    m_profiler = director && director->profiler().isEnabled() ? &director->profiler() : nullptr;
    if (m_profiler)
        m_profiler->beginPart(part);
}

ProfileScope::~ProfileScope()
{
    if (m_profiler)
        m_profiler->endPart();
}

} // namespace engine
