// Downloaded packages on arbitrary bytes: unpacking must never crash, and nothing it writes may land outside
// the target directory, whatever names the archive's entries carry.
#include "services/PackageExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

// Walks everything below root, hidden and system entries too, and fails on the first path that is
// neither the archive, the target nor something below the target. An entry named ../a would land
// beside the target, still in root, where this walk finds it.
bool writesOnlyInside(const QString &root, const QString &target)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The closing slash matters: without it a sibling such as out2 would pass as a path inside
    // out.
    const QString inside = QDir(target).absolutePath() + QLatin1Char('/');
    while (it.hasNext()) {
        const QString path = QDir(it.next()).absolutePath();
        if (path == QDir(target).absolutePath() || path == QDir(root).absolutePath() + QStringLiteral("/package.zip"))
            continue;
        if (!path.startsWith(inside))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The raw input also serves as an entry name, so names are exercised even when the bytes form
    // no archive.
    PackageExtractor::safeEntryName(bytes, true);
    PackageExtractor::safeEntryName(bytes, false);

    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("package.zip"));
    const QString target = root.filePath(QStringLiteral("out"));
    QDir().mkpath(target);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 0;
    // Closing flushes the buffered bytes before extract() opens the archive by its path.
    file.close();
    const std::atomic<bool> cancelled{false};
    QString error;
    PackageExtractor::extract(archive, target, [](int) {}, cancelled, &error);
    if (!writesOnlyInside(root.path(), target))
        __builtin_trap();
    return 0;
}
