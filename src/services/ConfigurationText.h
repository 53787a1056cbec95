#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// A game's "qml/config.json", from its text. The file is the game's, but it is edited by hand and shipped
// with downloads, so a broken one gets a warning and the default settings, never a half-read map.
class ConfigurationText
{
public:
    // The settings, or an empty map (with a warning) when the text is empty, not JSON or not an object.
    static QVariantMap read(const QByteArray &text);

    // The application name for a game title: it names the game's data and cache folders, so a
    // title cannot lead them out of the user's data location ("/", "\\", a name of dots).
    static QString folderNameForTitle(const QString &title);
};
