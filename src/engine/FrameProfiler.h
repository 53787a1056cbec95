#pragma once

#include "Sprite.h"

#include <QString>
#include <array>
#include <chrono>
#include <deque>
#include <vector>

namespace engine {

class Renderer;

// The parts a frame's time is split into.
enum class FramePart { Events, ScriptsAndTimers, ScheduledObjects, Physics, Mirroring, Drawing };
constexpr int FramePartCount = 6;
const char *framePartName(FramePart part);

// One frame as the profiler saw it. Times in milliseconds; each part's time excludes the parts
// measured inside it, so the parts add up to the measured share of the frame.
struct FrameSample
{
    double startMs = 0; // since the profiler was switched on
    double totalMs = 0;
    std::array<double, FramePartCount> partMs{};
    int drawCalls = 0;
    int quads = 0;
    int textures = 0;
    int nodes = 0;
    qint64 residentBytes = 0;

    double partsMs() const;
};

// Measures each frame's parts while it is switched on: the host brackets every frame with
// beginFrame()/endFrame(), and the code of each part opens a ProfileScope. Keeps the last seconds for
// the overlay, and, while tracing, every frame for a Chrome trace-event file.
class FrameProfiler
{
public:
    static constexpr int HistoryFrames = 300; // five seconds at 60 frames per second

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // The overlay drawn over the game; showing it switches measuring on.
    bool isOverlayVisible() const { return m_overlayVisible; }
    void setOverlayVisible(bool visible);
    void toggleOverlay() { setOverlayVisible(!m_overlayVisible); }
    // Every frame from now on is kept for writeTrace().
    void setTracing(bool tracing);

    void beginFrame();
    // `renderer` gives the frame's draw calls and quads; `runningScene` its live nodes.
    void endFrame(const Renderer *renderer, const Node *runningScene, int textures);

    void beginPart(FramePart part);
    void endPart();

    const std::deque<FrameSample> &history() const { return m_history; }
    // The Chrome trace-event JSON of every traced frame (chrome://tracing and Perfetto open it).
    QByteArray traceJson() const;
    bool writeTrace(const QString &path, QString *error) const;

    // Draws the overlay (the last frame's split, the counters, a graph of the history); null while hidden.
    Node *overlay(const QSizeF &windowSize);

private:
    using Clock = std::chrono::steady_clock;
    struct OpenPart
    {
        FramePart part;
        Clock::time_point start;
        double childMs;
    };
    struct TracedPart
    {
        FramePart part;
        double startMs;
        double durationMs;
    };
    struct TracedFrame
    {
        FrameSample sample;
        std::vector<TracedPart> parts;
    };

    double msSinceStart(Clock::time_point time) const;
    void paintOverlay(const QSizeF &windowSize);

    bool m_enabled = false;
    bool m_overlayVisible = false;
    bool m_tracing = false;
    bool m_inFrame = false;
    Clock::time_point m_origin;
    Clock::time_point m_frameStart;
    FrameSample m_current;
    std::vector<OpenPart> m_open;
    std::vector<TracedPart> m_currentParts;
    std::deque<FrameSample> m_history;
    std::vector<TracedFrame> m_trace;
    SpritePtr m_overlay;
    int m_paintedFrames = 0;
};

// Measures the enclosing block as one part of the frame, when the director's profiler is on.
class ProfileScope
{
public:
    explicit ProfileScope(FramePart part);
    ~ProfileScope();
    ProfileScope(const ProfileScope &) = delete;
    ProfileScope &operator=(const ProfileScope &) = delete;

private:
    FrameProfiler *m_profiler;
};

} // namespace engine
