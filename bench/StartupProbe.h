#pragma once

#include <QSize>
#include <QString>

// Times a whole process from its start to its first drawn frame. The bench starts itself again as
// that process ("--startup-child"), so both sides load the same executable and libraries.
class StartupProbe
{
public:
    enum Side { Kelvo, QtQuick };

    struct Start {
        double milliseconds = 0;
        qint64 peakKiB = 0;
        int drawCalls = -1;
        QString error;
    };

    static bool isChildInvocation(int argc, char **argv);
    // The child's whole life: start the side, draw one frame, report, quit.
    static int runChild(int argc, char **argv);

    static Start measure(Side side, const QString &document, const QSize &size);

private:
    static void reportFirstFrame(int drawCalls);
};
