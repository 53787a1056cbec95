#pragma once

#include "BenchScene.h"
#include "FrameStatistics.h"

#include <QString>
#include <QVariantMap>

// What one side of a scene measured.
struct SideResult {
    FrameStatistics frameTimes; // milliseconds per frame (per step, per start)
    qint64 peakMemoryKiB = -1;  // growth of the resident peak while the side set up and warmed up
    int drawCalls = -1;         // median per frame; -1 where the side does not tell
    int drawCallsMax = -1;
};

// One line of the results.
class SceneResult
{
public:
    enum Status { Measured, NotDrawnByKelvo, KelvoTooSlow, Failed };

    explicit SceneResult(const BenchScene &scene) : scene(scene) {}

    static QString statusText(Status status);

    bool hasRatio() const;
    // Kelvo's median over the peer's; only meaningful where hasRatio().
    double ratio() const;
    bool hasGoal() const { return scene.goalRatio >= 0 || scene.goalDrawCalls >= 0; }
    bool goalMet() const;

    BenchScene scene;
    Status status = Measured;
    QString message;
    SideResult kelvo;
    SideResult peer;
    QVariantMap details; // what else the scene found out (bodies awake at the end, steps)
};
