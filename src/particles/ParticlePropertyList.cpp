/*
 * Converts between a particle effect and its XML property list. Writing takes most values from the
 * living engine system and the rotation, position and texture name from the item. Reading works in
 * two passes: it first collects the top dictionary into a flat map of raw keys, then translates
 * that map into item properties, joining coordinates and colour channels and turning the angle
 * around. A picture embedded as base64 text, compressed or not, is decoded on the way. Keys
 * missing from a list stay missing in the result, so a caller can tell "not given" from zero.
 */
#include "ParticlePropertyList.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QXmlStreamReader>
#include <QtDebug>
#include <cmath>
#include <zlib.h>

namespace {

// Decompressed pictures beyond this are refused: a few kilobytes of gzip can claim gigabytes.
constexpr qsizetype maximumEmbeddedPictureBytes = 32 * 1024 * 1024;

// Needed for text taken from outside: a name such as a&b.png must become a&amp;b.png, as a bare
// ampersand makes the XML malformed and `read()` discards a malformed list entirely.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A missing channel counts as 0, so a list that gives only Red 1 yields a red with alpha 0, which
// is fully transparent. Values are clamped to the range of an ordinary colour: 1.4 becomes 1 and
// -0.2 becomes 0.
QColor colorFrom(const QVariantMap &list, const QString &prefix)
{
    const auto component = [&](const char *name) {
        return std::clamp(list.value(prefix + QLatin1String(name)).toDouble(), 0.0, 1.0);
    };
    return QColor::fromRgbF(float(component("Red")), float(component("Green")), float(component("Blue")),
                            float(component("Alpha")));
}

// Returns whatever was unpacked even on failure, so the result may be a fragment; use it only when
// `ok` is true.
QByteArray inflated(const QByteArray &compressed, bool *ok)
{
    *ok = false;
    // The zeroed allocator fields make zlib use its default memory functions.
    z_stream stream{};
    // 32 + window bits: gzip and zlib headers are both recognised.
    if (inflateInit2(&stream, 32 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray output;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int result = Z_OK;
    // Unpacks one buffer at a time: 40000 bytes of output arrive as 16384, 16384 and 7232. The
    // loop leaves only by its condition or by `break`, so the `inflateEnd()` below is reached on
    // every path.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        output.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Checked after each piece, so the output exceeds the limit by at most one buffer before
        // it is refused. Replacing `result` makes `ok` false even if the stream had just ended.
        if (output.size() > maximumEmbeddedPictureBytes) {
            result = Z_MEM_ERROR;
            break;
        }
        // The input is used up, the end marker has not come and the buffer still had room, so the
        // data is cut short. With a full buffer, zlib may still hold output, and another round is
        // needed to fetch it.
        if (stream.avail_in == 0 && result == Z_OK && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    *ok = result == Z_STREAM_END;
    return output;
}

// Keys that carry one item property under the same name.
const QStringList &plainKeys()
{
    // Holds the keys whose values need no conversion. Angle, duration, gravity, colours and
    // texture are absent because `read()` translates them itself. A key added here is read at
    // once, but `write()` has its own entries and must be extended separately.
    static const QStringList keys{
        QStringLiteral("angleVariance"), QStringLiteral("blendFuncDestination"), QStringLiteral("blendFuncSource"),
        QStringLiteral("emitterType"), QStringLiteral("finishParticleSize"), QStringLiteral("finishParticleSizeVariance"),
        QStringLiteral("maxParticles"), QStringLiteral("maxRadius"), QStringLiteral("maxRadiusVariance"),
        QStringLiteral("minRadius"), QStringLiteral("minRadiusVariance"), QStringLiteral("particleLifespan"),
        QStringLiteral("particleLifespanVariance"), QStringLiteral("radialAccelVariance"),
        QStringLiteral("radialAcceleration"), QStringLiteral("rotatePerSecond"), QStringLiteral("rotatePerSecondVariance"),
        QStringLiteral("rotationStart"), QStringLiteral("rotationStartVariance"), QStringLiteral("rotationEnd"),
        QStringLiteral("rotationEndVariance"), QStringLiteral("speed"), QStringLiteral("speedVariance"),
        QStringLiteral("startParticleSize"), QStringLiteral("startParticleSizeVariance"),
        QStringLiteral("tangentialAccelVariance"), QStringLiteral("tangentialAcceleration")};
    return keys;
}

} // namespace

// Negative zero also equals 0 and is written as 0, where the format would give -0; this happens
// for the negated angle of an unrotated item. The format keeps six significant digits, so
// 0.123456789 is written as 0.123457.
QString ParticlePropertyList::number(double value)
{
    if (value == 0 || std::isnan(value))
        return QStringLiteral("0");
    return QString::asprintf("%g", value);
}

QString ParticlePropertyList::write(const engine::QuadParticleSystem &system, const ItemValues &item)
{
    const engine::Color4F start = system.startColor();
    const engine::Color4F startVariance = system.startColorVariance();
    const engine::Color4F finish = system.endColor();
    const engine::Color4F finishVariance = system.endColorVariance();
    QString text;
    text += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n<dict>\n");
    // Inserts the value as it is, so text has to be escaped by the caller; numbers contain nothing
    // that needs it.
    const auto entry = [&text](const char *key, const char *element, const QString &value) {
        text += QLatin1String("<key>") + QLatin1String(key) + QLatin1String("</key>\n<") + QLatin1String(element)
            + u'>' + value + QLatin1String("</") + QLatin1String(element) + QLatin1String(">\n");
    };
    const auto real = [&entry](const char *key, double value) { entry(key, "real", number(value)); };
    const auto integer = [&entry](const char *key, qint64 value) { entry(key, "integer", QString::number(value)); };
    // The list carries the emission direction, counter-clockwise: the opposite of the item's turn.
    real("angle", -item.rotation);
    real("angleVariance", system.angleVariance());
    integer("blendFuncDestination", system.blendFunc().destination);
    integer("blendFuncSource", system.blendFunc().source);
    // Written as the engine holds it. A negative duration comes back from `read()` as 0, the
    // item's value for an endless effect.
    real("duration", system.duration());
    real("emitterType", int(system.emitterMode()));
    real("finishColorAlpha", finish.a);
    real("finishColorBlue", finish.b);
    real("finishColorGreen", finish.g);
    real("finishColorRed", finish.r);
    real("finishColorVarianceAlpha", finishVariance.a);
    real("finishColorVarianceBlue", finishVariance.b);
    real("finishColorVarianceGreen", finishVariance.g);
    real("finishColorVarianceRed", finishVariance.r);
    real("finishParticleSize", system.endSize());
    real("finishParticleSizeVariance", system.endSizeVariance());
    real("gravityx", system.gravity().x());
    real("gravityy", system.gravity().y());
    real("maxParticles", system.totalParticles());
    real("maxRadius", system.endRadius());
    real("maxRadiusVariance", system.endRadiusVariance());
    real("minRadius", system.startRadius());
    real("particleLifespan", system.life());
    real("particleLifespanVariance", system.lifeVariance());
    real("radialAccelVariance", system.radialAccelerationVariance());
    real("radialAcceleration", system.radialAcceleration());
    real("rotatePerSecond", system.rotatePerSecond());
    real("rotatePerSecondVariance", system.rotatePerSecondVariance());
    real("sourcePositionVariancex", system.positionVariance().x());
    real("sourcePositionVariancey", system.positionVariance().y());
    // The position is the item's, not the system's. `read()` does not pass it on, so loading a
    // list leaves the item where the document placed it.
    real("sourcePositionx", item.position.x());
    real("sourcePositiony", item.position.y());
    real("speed", system.speed());
    real("speedVariance", system.speedVariance());
    real("startColorAlpha", start.a);
    real("startColorBlue", start.b);
    real("startColorGreen", start.g);
    real("startColorRed", start.r);
    real("startColorVarianceAlpha", startVariance.a);
    real("startColorVarianceBlue", startVariance.b);
    real("startColorVarianceGreen", startVariance.g);
    real("startColorVarianceRed", startVariance.r);
    real("startParticleSize", system.startSize());
    real("startParticleSizeVariance", system.startSizeVariance());
    real("tangentialAccelVariance", system.tangentialAccelerationVariance());
    real("tangentialAcceleration", system.tangentialAcceleration());
    entry("textureFileName", "string", escaped(item.textureFileName));
    entry("textureImageData", "string", QString());
    text += QLatin1String("</dict>\n</plist>\n");
    return text;
}

// A quick look at the first 256 characters, not a full check. Any XML with a declaration passes
// and is left for `read()` to judge, while JSON fails at its first character.
bool ParticlePropertyList::isPropertyList(const QString &text)
{
    const QString start = text.trimmed().left(256);
    return start.startsWith(u'<') && (start.contains(QLatin1String("<plist")) || start.startsWith(QLatin1String("<?xml")));
}

ParticlePropertyList::Description ParticlePropertyList::read(const QString &text)
{
    Description description;
    QVariantMap list;
    QXmlStreamReader xml(text);
    bool inDict = false;
    QString key;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("dict")) {
            // Only the top dictionary holds the effect; anything nested is skipped whole.
            if (inDict)
                xml.skipCurrentElement();
            inDict = true;
        } else if (name == QLatin1String("key")) {
            // A child element inside a key is an error to this call. The error ends the loop and,
            // further down, discards the whole list.
            key = xml.readElementText();
        } else if (inDict && !key.isEmpty()) {
            // A number that cannot be parsed is dropped as if its key were absent. The finite
            // check is needed because the conversion accepts nan and inf as valid text.
            if (name == QLatin1String("real") || name == QLatin1String("integer")) {
                bool ok = false;
                const double value = xml.readElementText().trimmed().toDouble(&ok);
                if (ok && std::isfinite(value))
                    list.insert(key, value);
            } else if (name == QLatin1String("string")) {
                list.insert(key, xml.readElementText());
            } else if (name == QLatin1String("true") || name == QLatin1String("false")) {
                // Here the element's name is the value; it is stored as a number like the others.
                list.insert(key, name == QLatin1String("true") ? 1.0 : 0.0);
            } else {
                // Arrays and other kinds are skipped with all their content, so that nothing
                // inside them is taken for a value of the effect.
                xml.skipCurrentElement();
            }
            // A key serves one value. A second value without a key of its own is then ignored
            // instead of overwriting the first.
            key.clear();
        }
    }
    // A parse error anywhere rejects the values already collected too, so half a description is
    // never applied. The return comes before `valid` is set.
    if (xml.hasError() || list.isEmpty()) {
        qWarning().noquote() << "ParticleItem: WARNING: the particle property list cannot be read:"
                             << (xml.hasError() ? xml.errorString() : QStringLiteral("no values"));
        return description;
    }

    QVariantMap &properties = description.properties;
    for (const QString &name : plainKeys()) {
        if (list.contains(name))
            properties.insert(name, list.value(name));
    }
    // Adding 0.0 turns the -0.0 that comes from negating an angle of 0 into a plain 0.
    if (list.contains(QStringLiteral("angle")))
        properties.insert(QStringLiteral("rotation"), -list.value(QStringLiteral("angle")).toDouble() + 0.0);
    if (list.contains(QStringLiteral("duration"))) {
        const double duration = list.value(QStringLiteral("duration")).toDouble();
        properties.insert(QStringLiteral("duration"), duration < 0 ? 0.0 : duration);
    }
    // One coordinate is enough and the other becomes 0: a list with only `gravityy` -200 gives the
    // point (0, -200).
    if (list.contains(QStringLiteral("gravityx")) || list.contains(QStringLiteral("gravityy")))
        properties.insert(QStringLiteral("gravity"), QPointF(list.value(QStringLiteral("gravityx")).toDouble(),
                                                             list.value(QStringLiteral("gravityy")).toDouble()));
    if (list.contains(QStringLiteral("sourcePositionVariancex")) || list.contains(QStringLiteral("sourcePositionVariancey")))
        properties.insert(QStringLiteral("sourcePositionVariance"),
                          QPointF(list.value(QStringLiteral("sourcePositionVariancex")).toDouble(),
                                  list.value(QStringLiteral("sourcePositionVariancey")).toDouble()));
    // Red or Alpha marks a colour as given; with neither, the property is left out instead of
    // being set to transparent black.
    for (const char *colour : {"startColor", "startColorVariance", "finishColor", "finishColorVariance"}) {
        const QString prefix = QLatin1String(colour);
        if (list.contains(prefix + QLatin1String("Red")) || list.contains(prefix + QLatin1String("Alpha")))
            properties.insert(prefix, colorFrom(list, prefix));
    }
    const QString texture = list.value(QStringLiteral("textureFileName")).toString();
    if (!texture.isEmpty())
        properties.insert(QStringLiteral("textureFileName"), texture);
    const QString imageData = list.value(QStringLiteral("textureImageData")).toString();
    // A picture that cannot be decoded leaves an empty image but does not invalidate the
    // description; the other values still count.
    if (!imageData.trimmed().isEmpty())
        description.embeddedTexture = decodeEmbeddedTexture(imageData);
    description.valid = true;
    return description;
}

QImage ParticlePropertyList::decodeEmbeddedTexture(const QString &base64)
{
    // The decoder skips characters outside the base64 alphabet, so line breaks and indentation
    // within the list do no harm.
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QByteArray picture = bytes;
    // Gzip starts with the bytes 1f 8b; a zlib header has 8, for deflate, in the low half of its
    // first byte, as in 78. PNG starts with 89 and JPEG with ff, so neither matches. The size
    // check comes first because two bytes are read.
    const bool compressed = bytes.size() > 2
        && ((uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b) || (uchar(bytes[0]) & 0x0f) == 8);
    if (compressed) {
        bool ok = false;
        // If unpacking fails, `picture` still holds the original bytes, so a picture whose first
        // byte merely looked like a zlib header is still tried as it is.
        const QByteArray expanded = inflated(bytes, &ok);
        if (ok)
            picture = expanded;
    }
    QImage image;
    // No format is named, so Qt detects it from the data itself.
    if (!image.loadFromData(picture)) {
        qWarning("ParticleItem: WARNING: the picture embedded in the particle property list cannot be decoded");
        return {};
    }
    return image;
}
