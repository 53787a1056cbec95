#include "ResultReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

namespace {
const int nameWidth = 18;
const int timeWidth = 23;
const int ratioWidth = 8;
const int goalWidth = 16;
const int callsWidth = 7;
const int memoryWidth = 13;

QString milliseconds(const SideResult &side)
{
    if (side.frameTimes.count() == 0)
        return QStringLiteral("-");
    return QStringLiteral("%1 ±%2").arg(side.frameTimes.median(), 0, 'f', 3).arg(side.frameTimes.spread() / 2, 0, 'f', 3);
}

QString megabytes(qint64 kib)
{
    return kib < 0 ? QStringLiteral("-") : QString::number(double(kib) / 1024, 'f', 1);
}

QString goalText(const SceneResult &result)
{
    const BenchScene &scene = result.scene;
    QStringList parts;
    if (scene.goalRatio >= 0)
        parts.append(QStringLiteral("≤%1").arg(scene.goalRatio, 0, 'f', 2));
    if (scene.goalDrawCalls >= 0)
        parts.append(QStringLiteral("%1dc").arg(scene.goalDrawCalls));
    if (parts.isEmpty())
        return QStringLiteral("-");
    if (!result.hasRatio())
        return parts.join(QLatin1Char(' '));
    return parts.join(QLatin1Char(' ')) + (result.goalMet() ? QStringLiteral(" met") : QStringLiteral(" MISS"));
}
} // namespace

QString ResultReport::tableHeader()
{
    return QStringLiteral("scene").leftJustified(nameWidth) + QStringLiteral("kelvo ms").leftJustified(timeWidth)
        + QStringLiteral("peer ms").leftJustified(timeWidth) + QStringLiteral("ratio").leftJustified(ratioWidth)
        + QStringLiteral("goal").leftJustified(goalWidth) + QStringLiteral("calls").leftJustified(callsWidth)
        + QStringLiteral("peak MB k/p").leftJustified(memoryWidth) + QStringLiteral("peer");
}

QString ResultReport::tableLine(const SceneResult &result)
{
    QString line = result.scene.name.leftJustified(nameWidth - 1) + QLatin1Char(' ');
    if (result.status == SceneResult::Failed)
        return line + QStringLiteral("failed: ") + result.message;
    QString kelvoTime = milliseconds(result.kelvo);
    if (result.status == SceneResult::NotDrawnByKelvo)
        kelvoTime = QStringLiteral("not drawn by Kelvo yet");
    else if (result.status == SceneResult::KelvoTooSlow)
        kelvoTime = QStringLiteral("too slow to measure");
    line += kelvoTime.leftJustified(timeWidth - 1) + QLatin1Char(' ');
    line += milliseconds(result.peer).leftJustified(timeWidth);
    line += (result.hasRatio() ? QString::number(result.ratio(), 'f', 2) : QStringLiteral("-")).leftJustified(ratioWidth);
    line += goalText(result).leftJustified(goalWidth);
    line += (result.kelvo.drawCalls < 0 ? QStringLiteral("-") : QString::number(result.kelvo.drawCalls)).leftJustified(callsWidth);
    line += (megabytes(result.kelvo.peakMemoryKiB) + QLatin1Char('/') + megabytes(result.peer.peakMemoryKiB)).leftJustified(memoryWidth);
    line += result.scene.peer();
    if (result.status == SceneResult::KelvoTooSlow)
        line += QStringLiteral("  [") + result.message + QLatin1Char(']');
    for (const char *side : {"kelvo", "peer"}) {
        const QString key = QLatin1String(side) + QStringLiteral("_cut_short_after_frames");
        if (result.details.contains(key))
            line += QStringLiteral("  [%1 cut short by the budget: %2 frames]").arg(QLatin1String(side)).arg(result.details.value(key).toInt());
    }
    return line;
}

QString ResultReport::table(const QList<SceneResult> &results)
{
    QStringList lines{tableHeader()};
    for (const SceneResult &result : results)
        lines.append(tableLine(result));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + scalingLines(results);
}

QList<ResultReport::Scaling> ResultReport::scaling(const QList<SceneResult> &results)
{
    // Measured scenes named <family>-<items>, smallest and largest of each family.
    QMap<QString, QMap<int, const SceneResult *>> families;
    for (const SceneResult &result : results) {
        const qsizetype dash = result.scene.name.lastIndexOf(QLatin1Char('-'));
        bool isCount = false;
        const int items = dash > 0 ? result.scene.name.mid(dash + 1).toInt(&isCount) : 0;
        if (isCount && result.hasRatio())
            families[result.scene.name.left(dash)].insert(items, &result);
    }
    QList<Scaling> lines;
    for (auto family = families.cbegin(); family != families.cend(); ++family) {
        if (family->size() < 2)
            continue;
        const SceneResult &small = *family->first();
        const SceneResult &large = *family->last();
        const double items = double(family->lastKey() - family->firstKey()) / 1000;
        lines.append({family.key(), family->firstKey(), family->lastKey(),
                      (large.kelvo.frameTimes.median() - small.kelvo.frameTimes.median()) / items,
                      (large.peer.frameTimes.median() - small.peer.frameTimes.median()) / items});
    }
    return lines;
}

QString ResultReport::scalingLines(const QList<SceneResult> &results)
{
    QString text;
    for (const Scaling &line : scaling(results))
        text += QStringLiteral("per 1000 items, %1 %2 to %3: kelvo %4 ms, peer %5 ms\n")
                    .arg(line.family).arg(line.fromItems).arg(line.toItems)
                    .arg(line.kelvoPer1000, 0, 'f', 3).arg(line.peerPer1000, 0, 'f', 3);
    return text;
}

QJsonObject ResultReport::sideJson(const SideResult &side)
{
    QJsonObject object{
        {QStringLiteral("samples"), side.frameTimes.count()},
        {QStringLiteral("median_ms"), side.frameTimes.median()},
        {QStringLiteral("p25_ms"), side.frameTimes.lowerQuartile()},
        {QStringLiteral("p75_ms"), side.frameTimes.upperQuartile()},
        {QStringLiteral("spread_ms"), side.frameTimes.spread()},
    };
    object.insert(QStringLiteral("peak_memory_kib"), side.peakMemoryKiB < 0 ? QJsonValue() : QJsonValue(double(side.peakMemoryKiB)));
    if (side.drawCalls >= 0) {
        object.insert(QStringLiteral("draw_calls"), side.drawCalls);
        object.insert(QStringLiteral("draw_calls_max"), side.drawCallsMax);
    }
    return object;
}

QJsonObject ResultReport::json(const QList<SceneResult> &results, const QVariantMap &environment)
{
    QJsonArray scenes;
    for (const SceneResult &result : results) {
        QJsonObject scene{
            {QStringLiteral("name"), result.scene.name},
            {QStringLiteral("document"), result.scene.document},
            {QStringLiteral("peer"), result.scene.peer()},
            {QStringLiteral("status"), SceneResult::statusText(result.status)},
            {QStringLiteral("kelvo"), sideJson(result.kelvo)},
            {QStringLiteral("peer_result"), sideJson(result.peer)},
            {QStringLiteral("ratio"), result.hasRatio() ? QJsonValue(result.ratio()) : QJsonValue()},
        };
        if (!result.message.isEmpty())
            scene.insert(QStringLiteral("message"), result.message);
        if (result.hasGoal()) {
            QJsonObject goal;
            if (result.scene.goalRatio >= 0)
                goal.insert(QStringLiteral("ratio_at_most"), result.scene.goalRatio);
            if (result.scene.goalDrawCalls >= 0)
                goal.insert(QStringLiteral("draw_calls"), result.scene.goalDrawCalls);
            goal.insert(QStringLiteral("met"), result.hasRatio() ? QJsonValue(result.goalMet()) : QJsonValue());
            scene.insert(QStringLiteral("goal"), goal);
        }
        if (!result.details.isEmpty())
            scene.insert(QStringLiteral("details"), QJsonObject::fromVariantMap(result.details));
        scenes.append(scene);
    }
    QJsonArray perThousand;
    for (const Scaling &line : scaling(results))
        perThousand.append(QJsonObject{{QStringLiteral("family"), line.family},
                                       {QStringLiteral("from_items"), line.fromItems},
                                       {QStringLiteral("to_items"), line.toItems},
                                       {QStringLiteral("kelvo_ms_per_1000"), line.kelvoPer1000},
                                       {QStringLiteral("peer_ms_per_1000"), line.peerPer1000}});
    return QJsonObject{
        {QStringLiteral("generated"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("environment"), QJsonObject::fromVariantMap(environment)},
        {QStringLiteral("scenes"), scenes},
        {QStringLiteral("scaling"), perThousand},
    };
}

bool ResultReport::write(const QString &directory, const QList<SceneResult> &results, const QVariantMap &environment,
                         QString *error)
{
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("%1 cannot be created").arg(directory);
        return false;
    }
    const QDir target(directory);
    QFile json(target.filePath(QStringLiteral("results.json")));
    QFile text(target.filePath(QStringLiteral("results.txt")));
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate) || !text.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("the results cannot be written into %1").arg(directory);
        return false;
    }
    json.write(QJsonDocument(ResultReport::json(results, environment)).toJson());
    text.write(table(results).toUtf8());
    return true;
}
