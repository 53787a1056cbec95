#pragma once

#include "SceneResult.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

// The results as a table, one line per scene, and as JSON.
class ResultReport
{
public:
    static QString tableHeader();
    static QString tableLine(const SceneResult &result);
    static QString table(const QList<SceneResult> &results);
    // Each side's cost per 1000 items between the smallest and the largest measured scene of a family
    // (sprites-N, bridge-N, particles-N): a cost that grows faster than the items shows at once.
    static QString scalingLines(const QList<SceneResult> &results);
    static QJsonObject json(const QList<SceneResult> &results, const QVariantMap &environment);

    // Writes results.json and results.txt into `directory`, creating it if needed.
    static bool write(const QString &directory, const QList<SceneResult> &results, const QVariantMap &environment,
                      QString *error);

private:
    struct Scaling
    {
        QString family;
        int fromItems = 0, toItems = 0;
        double kelvoPer1000 = 0, peerPer1000 = 0;
    };
    static QList<Scaling> scaling(const QList<SceneResult> &results);
    static QJsonObject sideJson(const SideResult &side);
};
