#pragma once

#include "BenchOptions.h"
#include "SceneResult.h"

#include <QList>
#include <QVariantMap>
#include <functional>

// Runs the chosen scenes one after another. Within a scene both sides are set up and warmed up, then
// take turns of frames so that neither profits from a quieter moment of the machine.
struct MeasuredSide;

class BenchRunner
{
public:
    explicit BenchRunner(const BenchOptions &options);

    // `finished` is called with each scene's result as soon as it is known.
    QList<SceneResult> run(const std::function<void(const SceneResult &)> &finished);
    // Where the numbers were taken: Qt version, GL renderer, frame counts.
    QVariantMap environment() const { return m_environment; }

private:
    SceneResult runFrames(const BenchScene &scene);
    SceneResult runFramesWithKelvoApart(const BenchScene &scene);
    SceneResult runPhysics(const BenchScene &scene);
    SceneResult runStartup(const BenchScene &scene);
    QString documentPath(const BenchScene &scene) const;
    QString peerDocumentPath(const BenchScene &scene) const;
    int measuredFrames(const BenchScene &scene) const;
    // Frames a side runs in turn `round`: the measured frames split as evenly as they go.
    int share(int frames, int round) const;
    // Whether the side may measure another frame in turn `round`: each turn has its part of the
    // budget. Marks the side as cut short when not.
    bool withinBudget(MeasuredSide &side, int round) const;
    void warmUp(const std::function<void()> &frame, int minimumFrames) const;
    static void record(const MeasuredSide &side, SideResult *into, const QString &label, SceneResult *result);

    BenchOptions m_options;
    QVariantMap m_environment;
};
