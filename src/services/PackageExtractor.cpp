/*
 * Unpacks a ZIP archive in two passes over its entries. The first collects a checked relative name
 * for each entry and writes nothing; the second walks the archive again in the same order, pairing
 * each position with the collected name, and creates the directories and files. Failures return
 * false through one helper that also stores the message. The archive keeps a current position that
 * both passes move, so the second has to start again at the first entry.
 */
#include "services/PackageExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <minizip/unzip.h>

#include <memory>
#include <vector>

namespace {

constexpr int maxNameLength = 512;
constexpr int chunkSize = 8192;
// Bit 11 of a ZIP entry's flags marks its name as UTF-8.
constexpr unsigned long utf8NameFlag = 1u << 11;
constexpr unsigned long madeByUnix = 3;
// The file type bits of a Unix mode, in octal like the mode itself.
constexpr unsigned long fileTypeMask = 0170000;
constexpr unsigned long symbolicLinkType = 0120000;

// Lets unique_ptr close the archive on every return path of extract.
struct ArchiveCloser
{
    void operator()(void *archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

struct Entry
{
    QString name;
    bool directory;
};

bool isSymbolicLink(const unz_file_info64 &info)
{
    // The upper byte of the version tells which system made the entry; only for Unix do the upper
    // 16 bits of the attributes hold a file mode. Attributes 0xA1FF0000 give mode 0120777, whose
    // type bits are 0120000, a link.
    return (info.version >> 8) == madeByUnix && ((info.external_fa >> 16) & fileTypeMask) == symbolicLinkType;
}

// Returns false so that a caller can report and leave in one statement. A null error pointer drops
// the message.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Reads and checks every entry's name before anything is written.
bool listEntries(void *archive, std::vector<Entry> *entries, QString *error)
{
    int result = unzGoToFirstFile(archive);
    while (result == UNZ_OK) {
        unz_file_info64 info;
        // One byte longer than the size given to minizip and zeroed, so the name ends with a
        // terminator even when it fills all 512 bytes.
        char name[maxNameLength + 1] = {};
        if (unzGetCurrentFileInfo64(archive, &info, name, maxNameLength, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, QStringLiteral("an entry of the archive cannot be read"));
        const QByteArray rawName(name);
        const QString safeName = PackageExtractor::safeEntryName(rawName, info.flag & utf8NameFlag);
        if (safeName.isEmpty())
            return fail(error, QStringLiteral("the archive names a file outside its folder: ") + QString::fromLatin1(rawName));
        if (isSymbolicLink(info))
            return fail(error, QStringLiteral("the archive holds a symbolic link: ") + safeName);
        // The closing slash that marks a directory is read from the raw name, because the checked
        // name has lost it.
        entries->push_back({safeName, rawName.endsWith('/')});
        result = unzGoToNextFile(archive);
    }
    // Reaching the end of the list is the one good way out of the loop; any other result means the
    // walk broke off.
    if (result != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, QStringLiteral("the archive's list of entries is broken"));
    return true;
}

bool writeEntry(void *archive, const QString &destination, const std::atomic<bool> &cancelled, QString *error)
{
    // An archive need not list the folders of its files, so the parent is created here.
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        return fail(error, QStringLiteral("cannot create the folder of ") + destination);
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return fail(error, QStringLiteral("cannot open the archive entry for ") + destination);
    QFile file(destination);
    bool ok = file.open(QIODevice::WriteOnly);
    // No return here: the archive entry is already open and has to be closed below.
    if (!ok)
        fail(error, QStringLiteral("cannot create ") + destination);
    char buffer[chunkSize];
    while (ok) {
        // Asked before each chunk, so a cancellation takes effect after at most 8192 further bytes
        // of a large file.
        if (cancelled) {
            ok = fail(error, QStringLiteral("cancelled"));
            break;
        }
        const int read = unzReadCurrentFile(archive, buffer, chunkSize);
        if (read < 0)
            ok = fail(error, QStringLiteral("the archive entry for %1 is corrupt").arg(destination));
        else if (read == 0)
            break;
        else if (file.write(buffer, read) != read)
            ok = fail(error, QStringLiteral("cannot write ") + destination);
    }
    // A bad checksum shows only at closing.
    if (unzCloseCurrentFile(archive) != UNZ_OK && ok)
        ok = fail(error, QStringLiteral("the archive entry for %1 is corrupt").arg(destination));
    // An earlier error keeps its own message; the closing step reports only when all went well
    // before it.
    return ok;
}

} // namespace

QString PackageExtractor::safeEntryName(const QByteArray &rawName, bool utf8)
{
    // Decoded first, so that the checks see the same characters that go into the path.
    const QString name = utf8 ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return QString();
    if (name.size() >= 2 && name.at(1) == u':')
        return QString();
    // Empty and "." steps are dropped, while ".." refuses the name instead of being resolved:
    // "a//./b/" becomes "a/b", but "a/../b" becomes empty. A name with nothing left, such as "./",
    // is empty too and so counts as refused.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            kept.append(part);
    }
    return kept.join(u'/');
}

bool PackageExtractor::extract(const QString &archivePath, const QString &directory, const Progress &progress,
                               const std::atomic<bool> &cancelled, QString *error)
{
    Archive archive(unzOpen64(QFile::encodeName(archivePath).constData()));
    if (!archive)
        return fail(error, QStringLiteral("not a ZIP archive"));
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK)
        return fail(error, QStringLiteral("the archive's directory cannot be read"));

    std::vector<Entry> entries;
    if (!listEntries(archive.get(), &entries, error))
        return false;

    const QString root = QDir::cleanPath(QDir(directory).absolutePath());
    if (!QDir().mkpath(root))
        return fail(error, QStringLiteral("cannot create ") + root);
    progress(0);
    int lastPercent = 0;
    int index = 0;
    // From here the archive's position and the loop over the collected entries advance together.
    int result = unzGoToFirstFile(archive.get());
    for (const Entry &entry : entries) {
        if (result != UNZ_OK)
            return fail(error, QStringLiteral("the archive's list of entries is broken"));
        const QString destination = root + u'/' + entry.name;
        const bool written = entry.directory ? QDir().mkpath(destination)
                                             : writeEntry(archive.get(), destination, cancelled, error);
        // writeEntry has set its own message by now, whereas mkpath sets none and gets a general
        // one.
        if (!written)
            return error && !error->isEmpty() ? false : fail(error, QStringLiteral("cannot create ") + destination);
        ++index;
        // Three entries give 33, 66 and 100. With 1000 entries the first nine still compute 0 and
        // are not reported; the tenth reports 1. The 64-bit product keeps a large count from
        // overflowing.
        const int percent = int(qint64(index) * 100 / qint64(entries.size()));
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
        result = unzGoToNextFile(archive.get());
    }
    // The last entry computes exactly 100, so only an empty list gets its final report here.
    if (lastPercent != 100)
        progress(100);
    return true;
}
