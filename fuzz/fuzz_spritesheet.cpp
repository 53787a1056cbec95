// Sprite sheet documents on arbitrary text, read the way an animated sprite reads its sheet: the JSON
// parsed to a map, every record under "frames" turned into a frame, and the picture name of "meta"
// checked. Nothing may overflow or crash; a frame's numbers stay within what a picture can have, and a
// picture name let through never leads out of the sheet's directory.
#include "bridge/SpriteSheetFrame.h"
#include "services/JsonReader.h"

#include <QDir>
#include <QUrl>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool inRange(qreal value)
{
    return std::isfinite(value) && std::abs(value) <= qreal(1 << 26);
}

bool climbsOut(const QString &name)
{
    const QString clean = QDir::cleanPath(name);
    return QDir::isAbsolutePath(name) || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QtJson::JsonReader reader(text);
    const QVariantMap sheet = reader.read().toMap();
    const QVariantMap frames = sheet.value(QStringLiteral("frames")).toMap();
    for (auto record = frames.cbegin(); record != frames.cend(); ++record) {
        const SpriteSheetFrame frame = SpriteSheetFrame::fromRecord(record.value().toMap(), record.key());
        for (const qreal value : {frame.inSheet.x(), frame.inSheet.y(), frame.inSheet.width(), frame.inSheet.height(),
                                  frame.offset.x(), frame.offset.y(), frame.sourceSize.width(), frame.sourceSize.height()}) {
            if (!inRange(value))
                __builtin_trap();
        }
    }
    const QString image = sheet.value(QStringLiteral("meta")).toMap().value(QStringLiteral("image")).toString();
    if (SpriteSheetFrame::isNameInsideSheetDirectory(image)
        && (climbsOut(image) || climbsOut(QUrl::fromPercentEncoding(image.toUtf8())) || image.contains(u'\\')))
        __builtin_trap();
    return 0;
}
