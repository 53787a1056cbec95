#pragma once

#include "SceneAnimator.h"

#include <QList>
#include <QString>

// One line of the benchmark: a document under bench/scenes, what is timed, against which peer, and the
// goal the ratio Kelvo / peer is read against (reported, never enforced).
class BenchScene
{
public:
    enum Kind {
        Drawing,         // whole frames drawn, against Qt Quick's OpenGL renderer
        Synchronisation, // the frame tick without drawing, against Qt Quick's polish and sync
        Physics,         // world steps with item synchronisation, against raw Box2D
        Startup          // process start to the first drawn frame, against Qt Quick
    };

    static QList<BenchScene> catalog();

    QString name;
    QString document; // file name in the scenes folder
    QString peerDocument; // the peer's own document where the two cannot share one; empty: `document`
    Kind kind = Drawing;
    SceneAnimator::Motion motion = SceneAnimator::Still;
    int frames = 300;          // measured frames (steps, process starts) per side
    int warmupFrames = 0;      // at least this many warm-up frames, whatever the options say
    int drawnItems = 0;        // quads a frame needs at least for the scene to count as drawn by Kelvo
    double goalRatio = 1.0;    // at most; negative: no goal
    int goalDrawCalls = -1;    // exactly, where there is a goal
    // Kelvo measured in a process of its own, whose Qt Quick keeps its software scene graph: what the
    // engine does not draw natively Qt Quick renders for it there (still scenes only).
    bool kelvoInOwnProcess = false;
    QString peer() const;
};
