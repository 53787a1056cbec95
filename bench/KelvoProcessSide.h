#pragma once

#include <QSize>
#include <QString>
#include <vector>

// The Kelvo side of a scene run in a process of its own: items the engine does not draw natively are
// rendered by Qt Quick's software scene graph, which a process whose Qt Quick draws the peer with
// OpenGL cannot have (the scene graph's backend is chosen once per process). The child warms up, then
// measures its frames and reports them on one line.
class KelvoProcessSide
{
public:
    struct Run
    {
        std::vector<double> milliseconds;
        std::vector<int> drawCalls;
        int quadsLastFrame = 0;
        qint64 peakKiB = 0;
        QString error;
    };

    static bool isChildInvocation(int argc, char **argv);
    static int runChild(int argc, char **argv);

    static Run measure(const QString &document, const QSize &size, int warmupFrames, int frames);
};
