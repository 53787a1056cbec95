/*
 * Parses configuration text into a settings map, with an empty map for each failure, and makes a
 * title fit for use as a folder name.
 */
#include "ConfigurationText.h"

#include "services/JsonReader.h"

#include <algorithm>

QVariantMap ConfigurationText::read(const QByteArray &text)
{
    if (text.trimmed().isEmpty()) {
        qWarning("WARNING: cant find config.json file");
        return {};
    }
    QtJson::JsonReader reader(QString::fromUtf8(text));
    const QVariant configuration = reader.read();
    if (!reader.succeeded()) {
        qWarning("WARNING: config.json is not valid JSON (error at character %d), the default settings are used",
                 reader.errorPosition());
        return {};
    }
    // A bare number or array is valid JSON as well, so a parse that succeeded still has to be
    // checked for an object.
    if (configuration.typeId() != QMetaType::QVariantMap) {
        qWarning("WARNING: config.json does not hold a JSON object, the default settings are used");
        return {};
    }
    return configuration.toMap();
}

QString ConfigurationText::folderNameForTitle(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    // Only names made wholly of dots change here: ".." becomes "__", while "a..b" stays as it is.
    if (!name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.'; }))
        name.fill(u'_');
    return name;
}
