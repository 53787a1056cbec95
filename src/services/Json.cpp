/*
 * Wraps JsonReader and JsonWriter in single calls, with a fresh reader or writer each time, so
 * that calls share no state.
 */
#include "services/Json.h"

#include "services/JsonReader.h"
#include "services/JsonWriter.h"

namespace QtJson {

QVariant Json::parse(const QString &json)
{
    // The nullptr selects the overload below; parse(json) alone would call this function again.
    return parse(json, nullptr);
}

QVariant Json::parse(const QString &json, bool *success, int *errorPosition)
{
    JsonReader reader(json);
    const QVariant value = reader.read();
    // Both out-parameters are optional, and the value is returned whether or not reading
    // succeeded.
    if (success)
        *success = reader.succeeded();
    if (errorPosition)
        *errorPosition = reader.errorPosition();
    return value;
}

QByteArray Json::serialize(const QVariant &data, const QString &basePath)
{
    return serialize(data, nullptr, basePath);
}

QByteArray Json::serialize(const QVariant &data, bool *success, const QString &basePath)
{
    JsonWriter writer(basePath);
    const QByteArray text = writer.write(data);
    if (success)
        *success = writer.succeeded();
    return text;
}

} // namespace QtJson
