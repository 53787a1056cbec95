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
    static QJsonObject json(const QList<SceneResult> &results, const QVariantMap &environment);

    // Writes results.json and results.txt into `directory`, creating it if needed.
    static bool write(const QString &directory, const QList<SceneResult> &results, const QVariantMap &environment,
                      QString *error);

private:
    static QJsonObject sideJson(const SideResult &side);
};
