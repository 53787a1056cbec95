#pragma once

#include <QtGlobal>

// The process's resident memory from /proc/self/status. The peak (VmHWM) can be reset, so the peak of
// one side of a scene can be told from what ran before it.
class MemoryProbe
{
public:
    // Starts a new peak at the current resident size; false where the kernel does not allow it, in
    // which case peaks include everything since the process started.
    static bool resetPeak();
    static qint64 residentKiB();
    static qint64 peakKiB();
    // Gives freed heap memory back to the system, so a side that ran before does not lend its pages.
    static void releaseFreeHeap();
};
