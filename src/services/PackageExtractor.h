#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

// Unpacks a ZIP archive into a directory. Every entry is checked before anything is written: a name
// that would land outside the directory (a ".." step, an absolute name, a drive, a backslash) or a
// symbolic link refuses the whole archive. Entry names are UTF-8 when the archive says so, else Latin-1.
class PackageExtractor
{
public:
    using Progress = std::function<void(int percent)>;

    // Runs on any thread. `progress` gets 0, then a percentage after each entry, ending with 100.
    // False with `error` set on any failure; what was written then is the caller's to remove.
    static bool extract(const QString &archivePath, const QString &directory, const Progress &progress,
                        const std::atomic<bool> &cancelled, QString *error);

    // The entry name as a relative path below the directory, or empty when it is not a safe one.
    static QString safeEntryName(const QByteArray &rawName, bool utf8);
};
