/*
 * Converts between QML urls and the paths the audio engine takes. Files and resources have a path;
 * other schemes give nullopt.
 */
#include "audio/AudioSourceUrl.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace AudioSourceUrl {

std::optional<QString> toEnginePath(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    // "qrc:/a.ogg" becomes ":/a.ogg", which fromEnginePath() reverses.
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return std::nullopt;
}

QUrl fromEnginePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (path.startsWith(QLatin1String(":/"))) {
        QUrl url;
        url.setScheme(QStringLiteral("qrc"));
        url.setPath(path.mid(1));
        return url;
    }
    return QUrl::fromLocalFile(path);
}

QUrl resolvedForDocument(const QObject* player, const QUrl& url)
{
    const QQmlContext* context = qmlContext(player);
    // Without a QML context a relative url stays as it is.
    return context && url.isRelative() ? context->resolvedUrl(url) : url;
}

} // namespace AudioSourceUrl
