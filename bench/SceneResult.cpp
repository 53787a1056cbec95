#include "SceneResult.h"

QString SceneResult::statusText(Status status)
{
    switch (status) {
    case Measured:
        return QStringLiteral("measured");
    case NotDrawnByKelvo:
        return QStringLiteral("not drawn by Kelvo yet");
    case KelvoTooSlow:
        return QStringLiteral("Kelvo too slow to measure");
    case Failed:
        return QStringLiteral("failed");
    }
    return QString();
}

bool SceneResult::hasRatio() const
{
    return status == Measured && kelvo.frameTimes.count() > 0 && peer.frameTimes.median() > 0;
}

double SceneResult::ratio() const
{
    return hasRatio() ? kelvo.frameTimes.median() / peer.frameTimes.median() : 0;
}

bool SceneResult::goalMet() const
{
    if (!hasRatio() || !hasGoal())
        return false;
    const bool ratioMet = scene.goalRatio < 0 || ratio() <= scene.goalRatio;
    const bool drawCallsMet = scene.goalDrawCalls < 0 || kelvo.drawCallsMax == scene.goalDrawCalls;
    return ratioMet && drawCallsMet;
}
