/*
 * Converts a recording between its event list in memory and a versioned JSON document, and saves
 * or loads that as a file. save() writes what toJson() produces; load() reads the file and leaves
 * the checks to fromJson(). Failures come back as false, with a message if the caller passed
 * somewhere to put it.
 */
#include "InputRecording.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

const QString formatName = QStringLiteral("kelvo-input-recording");

} // namespace

QByteArray InputRecording::toJson() const
{
    QJsonArray events;
    for (const Event &event : m_events) {
        // Works on a copy, so adding the frame number does not change the stored event.
        QJsonObject entry = event.data;
        entry.insert(QStringLiteral("frame"), event.frame);
        events.append(entry);
    }
    const QJsonObject root{
        {QStringLiteral("format"), formatName},
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("frameDt"), m_frameDt},
        {QStringLiteral("window"), QJsonObject{{QStringLiteral("width"), m_windowSize.width()},
                                              {QStringLiteral("height"), m_windowSize.height()}}},
        {QStringLiteral("frames"), m_frames},
        {QStringLiteral("randomSeed"), qint64(m_randomSeed)},
        {QStringLiteral("events"), events},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool InputRecording::save(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed save
    // leaves an existing recording intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool InputRecording::load(const QString &path, InputRecording *recording, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return fromJson(file.readAll(), recording, error);
}

bool InputRecording::fromJson(const QByteArray &json, InputRecording *recording, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(QStringLiteral("not JSON: ") + parseError.errorString());
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != formatName)
        return fail(QStringLiteral("not an input recording (\"format\" is not \"%1\")").arg(formatName));
    const int version = root.value(QStringLiteral("version")).toInt();
    // A missing or non-numeric version reads as 0 and is refused here too.
    if (version < 1 || version > FormatVersion)
        return fail(QStringLiteral("recording version %1 is not one this build reads (up to %2)").arg(version).arg(FormatVersion));
    const double dt = root.value(QStringLiteral("frameDt")).toDouble();
    // A missing "frameDt" reads as 0 and fails; exactly 1 second still passes.
    if (!(dt > 0 && dt <= 1))
        return fail(QStringLiteral("\"frameDt\" must be a number of seconds above 0 and at most 1"));

    InputRecording result;
    // Everything is read into a local recording and moved out at the end, so the caller's object
    // is unchanged when parsing fails.
    result.m_frameDt = dt;
    const QJsonObject window = root.value(QStringLiteral("window")).toObject();
    result.m_windowSize = QSize(window.value(QStringLiteral("width")).toInt(), window.value(QStringLiteral("height")).toInt());
    result.m_frames = root.value(QStringLiteral("frames")).toInt();
    result.m_randomSeed = quint32(root.value(QStringLiteral("randomSeed")).toInteger());
    // Starting at 0 rules out negative frames, including the -1 that stands in for a missing
    // number below.
    int previousFrame = 0;
    for (const QJsonValue &value : root.value(QStringLiteral("events")).toArray()) {
        QJsonObject event = value.toObject();
        const int frame = event.value(QStringLiteral("frame")).toInt(-1);
        // Equal frames are allowed, as several inputs can fall in one frame: 0, 4, 4 passes, while
        // 4 followed by 3 fails. HostInput::replayFrame() depends on this order.
        if (frame < previousFrame || event.value(QStringLiteral("type")).toString().isEmpty())
            return fail(QStringLiteral("events need a \"type\" and frame numbers that never go back"));
        previousFrame = frame;
        // The number now lives in Event::frame; toJson() puts it back into the entry when saving.
        event.remove(QStringLiteral("frame"));
        result.m_events.push_back({frame, event});
    }
    *recording = std::move(result);
    return true;
}
