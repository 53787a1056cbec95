#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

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

QByteArray FileAccess::readAll(const QString &path, bool *ok)
{
    QFile file(fullPath(path));
    const bool opened = !path.isEmpty() && file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    if (!opened) {
        qWarning() << "FileAccess: cannot read file" << path;
        return {};
    }
    return file.readAll();
}

} // namespace engine
