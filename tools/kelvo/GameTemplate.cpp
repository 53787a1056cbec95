/*
 * Copies the template tree out of the Qt resources into a new folder and replaces two markers with
 * the game's name and identifier. create() refuses a bad or existing target before it writes
 * anything. A failure later on ends the copy with a message and leaves the files written so far.
 */
#include "GameTemplate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString templateRoot = QStringLiteral(":/kelvo/template");
}

QString GameTemplate::identifierFor(const QString &name)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_-]+"));
    // "My Game!" becomes "my-game-": each run of other characters gives one dash, and only leading
    // dashes are removed. A name with no usable character shrinks to nothing and becomes "game".
    QString identifier = name.toLower().replace(notAllowed, QStringLiteral("-"));
    while (identifier.startsWith(QLatin1Char('-')))
        identifier.remove(0, 1);
    return identifier.isEmpty() ? QStringLiteral("game") : identifier;
}

QString GameTemplate::create(const QString &directory)
{
    // The template's resources live in a static library, whose initialiser no linker keeps on its own.
    Q_INIT_RESOURCE(game_template);
    const QFileInfo target(directory);
    const QString name = target.fileName();
    // The name is the part after the last slash, so "games/" has none and is refused too.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("'%1' does not name a new folder").arg(directory);
    if (target.exists())
        return QStringLiteral("%1 exists already; choose a new name").arg(directory);
    const QString identifier = identifierFor(name);
    QDir root(target.absoluteFilePath());
    QDirIterator it(templateRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The extra 1 skips the slash after the root: ":/kelvo/template/qml/main.qml" gives
        // "qml/main.qml".
        const QString relative = source.mid(templateRoot.size() + 1);
        const QString destination = root.filePath(relative);
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(destination).absolutePath()))
            return QStringLiteral("cannot create %1").arg(destination);
        // Every file passes through UTF-8 text, so a binary file in the template would be altered.
        QString text = QString::fromUtf8(in.readAll());
        text.replace(QStringLiteral("@GAME_NAME@"), name).replace(QStringLiteral("@GAME_ID@"), identifier);
        QFile out(destination);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(text.toUtf8()) < 0)
            return QStringLiteral("cannot write %1: %2").arg(destination, out.errorString());
    }
    return QString();
}
