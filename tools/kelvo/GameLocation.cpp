/*
 * Sorts a path into a game directory, a single document or an error and fills just one of the
 * three strings; the paths are made absolute, so they still hold after KelvoRunner changes the
 * working directory.
 */
#include "GameLocation.h"

#include <QDir>
#include <QFileInfo>

GameLocation GameLocation::locate(const QString &target)
{
    GameLocation location;
    const QFileInfo info(target);
    if (!info.exists()) {
        location.m_error = QStringLiteral("%1: no such file or directory").arg(target);
    } else if (info.isDir()) {
        if (QFileInfo(QDir(info.absoluteFilePath()).filePath(QStringLiteral("qml/main.qml"))).isFile())
            location.m_gameDirectory = info.absoluteFilePath();
        else
            location.m_error = QStringLiteral("%1: not a game directory (it has no qml/main.qml)").arg(target);
    } else if (!info.isReadable()) {
        location.m_error = QStringLiteral("%1: cannot be read").arg(target);
    } else {
        location.m_mainDocument = info.absoluteFilePath();
    }
    return location;
}
