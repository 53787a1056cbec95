#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

// Files by path: plain paths, Qt resource paths (":/..." and "qrc:/...") and "file:" URLs.
class FileAccess
{
public:
    // The path QFile opens: "qrc:/a" becomes ":/a", a "file:" URL its local path; a relative path
    // resolves against the working directory, or against the resource root when only that holds it.
    static QString fullPath(const QString &path);
    static bool exists(const QString &path);
    // Larger files are refused rather than read into memory whole.
    static constexpr qint64 maximumFileBytes = qint64(256) << 20;

    // The file's bytes; empty with *ok false (and a warning) when it cannot be read, is larger than
    // `maxBytes`, or is no regular file (a pipe, socket or device never makes the read wait or run on).
    static QByteArray readAll(const QString &path, bool *ok = nullptr, qint64 maxBytes = maximumFileBytes);
};

} // namespace engine
