#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryFile>
#include <vector>

// The Kelvo side of a scene run in a process of its own: items the engine does not draw natively are
// rendered by Qt Quick's software scene graph, which a process whose Qt Quick draws the peer with
// OpenGL cannot have (the scene graph's backend is chosen once per process). The child warms up, then
// measures its frames in turns the parent hands out one at a time, so that its turns and the peer's
// share the machine's busy and quiet moments as the in-process sides do.
class KelvoProcessSide
{
public:
    static bool isChildInvocation(int argc, char **argv);
    static int runChild(int argc, char **argv);

    KelvoProcessSide(const QString &document, const QSize &size, int warmupFrames);
    ~KelvoProcessSide();

    KelvoProcessSide(const KelvoProcessSide &) = delete;
    KelvoProcessSide &operator=(const KelvoProcessSide &) = delete;

    // Starts the child and waits for its warm-up. False with error() set when it does not get there.
    bool start();
    // One turn: `frames` frames measured in the child, their times appended to milliseconds().
    bool measureFrames(int frames);
    QString error() const { return m_error; }

    const std::vector<double> &milliseconds() const { return m_milliseconds; }
    const std::vector<int> &drawCalls() const { return m_drawCalls; }
    int quadsLastFrame() const { return m_quadsLastFrame; }
    // How far the scene raised the child's peak memory while it loaded and warmed up.
    qint64 peakKiB() const { return m_peakKiB; }

private:
    QByteArray readReport(const QByteArray &marker);
    void fail(const QString &what);

    QString m_document;
    QSize m_size;
    int m_warmupFrames;
    QString m_error;
    QTemporaryFile m_log;
    QProcess m_child;
    std::vector<double> m_milliseconds;
    std::vector<int> m_drawCalls;
    int m_quadsLastFrame = 0;
    qint64 m_peakKiB = 0;
};
