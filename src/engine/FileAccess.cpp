#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const QLatin1String QrcScheme("qrc:");
const QLatin1String FileScheme("file:");

QString resourcePathOfQrcUrl(const QString &url)
{
    QString path = url.mid(QrcScheme.size());
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return QLatin1Char(':') + path;
}

} // namespace

QString FileAccess::fullPath(const QString &path)
{
    if (path.startsWith(QrcScheme))
        return resourcePathOfQrcUrl(path);
    if (path.startsWith(QLatin1Char(':')))
        return path;
    if (path.startsWith(FileScheme))
        return QUrl(path).toLocalFile();
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    if (QFileInfo::exists(path))
        return QFileInfo(path).absoluteFilePath();
    const QString resource = QStringLiteral(":/") + path;
    if (QFileInfo::exists(resource))
        return resource;
    return QFileInfo(path).absoluteFilePath();
}

bool FileAccess::exists(const QString &path)
{
    const QFileInfo info(fullPath(path));
    return info.exists() && info.isFile();
}

namespace {

// Opens without waiting (a pipe with no writer would block a plain open) and keeps the descriptor only
// for a regular file, checked on the opened file itself so that nothing can be swapped in between.
bool openRegularFile(QFile &file, const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char(':'))) {
        file.setFileName(fileName);
        return file.open(QIODevice::ReadOnly);
    }
    const int descriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    return file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

} // namespace

QByteArray FileAccess::readAll(const QString &path, bool *ok, qint64 maxBytes)
{
    if (ok)
        *ok = false;
    QFile file;
    if (path.isEmpty() || !openRegularFile(file, fullPath(path))) {
        qWarning() << "FileAccess: cannot read file" << path;
        return {};
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        qWarning() << "FileAccess: cannot read file" << path << "larger than" << maxBytes << "bytes";
        return {};
    }
    // In pieces: reading up to the limit at once would allocate the whole limit for every small file.
    constexpr qint64 pieceBytes = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    while (true) {
        const QByteArray piece = file.read(qMin(pieceBytes, maxBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > maxBytes) {
            qWarning() << "FileAccess: cannot read file" << path << "larger than" << maxBytes << "bytes";
            return {};
        }
    }
    if (ok)
        *ok = true;
    return bytes;
}

} // namespace engine
