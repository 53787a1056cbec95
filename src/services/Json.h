#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace QtJson {

// JSON text to variants and back. Besides plain JSON the writer turns points into "x, y" text,
// colours into #rrggbb text and URLs into paths relative to a base path, so that stored data
// does not depend on where the game is installed.
class Json
{
public:
    static QVariant parse(const QString &json);
    // errorPosition receives the character index where reading failed (-1 on success).
    static QVariant parse(const QString &json, bool *success, int *errorPosition = nullptr);

    static QByteArray serialize(const QVariant &data, const QString &basePath = QString());
    // On failure the result is a null byte array and success is false.
    static QByteArray serialize(const QVariant &data, bool *success, const QString &basePath = QString());
};

} // namespace QtJson
