/*
 * Turns a parsed frame record into rectangles, a size and an offset, and judges picture names by
 * their text alone. fromRecord() reads its numbers through pixels(), which puts 0 for a missing or
 * unusable one, so a faulty record still gives a frame.
 */
#include "SpriteSheetFrame.h"

#include <QDir>
#include <QUrl>
#include <QtDebug>

namespace {

// Far beyond any picture's side, small enough that sums of a few such numbers stay exact and in range.
constexpr int kLargestCoordinate = 1 << 24;

int pixels(const QVariantMap &map, const char *key, const QString &frameName)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid())
        return 0;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Written as a negated "<=" because comparisons with NaN are false: NaN is refused this way,
    // as is infinity.
    if (!isNumber || !(qAbs(number) <= kLargestCoordinate)) {
        qWarning().noquote() << QStringLiteral("WARNING: sprite sheet frame %1 has %2 = %3, not a number of pixels; 0 is used")
                                    .arg(frameName, QLatin1String(key), value.toString());
        return 0;
    }
    return value.toInt();
}

QRect rectFromMap(const QVariantMap &map, const QString &frameName)
{
    return QRect(pixels(map, "x", frameName), pixels(map, "y", frameName), pixels(map, "w", frameName),
                 pixels(map, "h", frameName));
}

bool isPlainRelativeName(const QString &name)
{
    if (QDir::isAbsolutePath(name) || name.contains(u':') || name.contains(u'\\'))
        return false;
    // cleanPath() folds inner steps first: "a/../b.png" becomes "b.png" and passes,
    // "a/../../b.png" becomes "../b.png" and is refused.
    const QString clean = QDir::cleanPath(name);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

} // namespace

SpriteSheetFrame SpriteSheetFrame::fromRecord(const QVariantMap &record, const QString &frameName)
{
    const QRect frame = rectFromMap(record.value(QStringLiteral("frame")).toMap(), frameName);
    const bool trimmed = record.value(QStringLiteral("trimmed")).toBool();
    const QRect spriteSource = rectFromMap(record.value(QStringLiteral("spriteSourceSize")).toMap(), frameName);
    const QVariantMap sourceSizeMap = record.value(QStringLiteral("sourceSize")).toMap();
    SpriteSheetFrame result;
    // Needed before inSheet is built: a rotated frame with w 30 and h 50 gets a rectangle 50 wide
    // and 30 high.
    result.rotated = record.value(QStringLiteral("rotated")).toBool();
    result.sourceSize = QSizeF(pixels(sourceSizeMap, "w", frameName), pixels(sourceSizeMap, "h", frameName));
    if (trimmed) {
        // A 40 x 30 rectangle at (10, 20) in a 100 x 80 box gives x = 10 + 20 - 50 = -20 and y =
        // 40 - 15 - 20 = 5: left of the middle and above it. The halves are whole-number
        // divisions, so 15 / 2 counts as 7.
        result.offset = QPointF(spriteSource.x() + spriteSource.width() / 2 - int(result.sourceSize.width()) / 2,
                                int(result.sourceSize.height()) / 2 - spriteSource.height() / 2 - spriteSource.y());
    }
    // The sheet gives a rotated frame's size as shown; it lies on its side in the sheet.
    result.inSheet = QRectF(frame.x(), frame.y(), result.rotated ? frame.height() : frame.width(),
                            result.rotated ? frame.width() : frame.height());
    return result;
}

bool SpriteSheetFrame::isNameInsideSheetDirectory(const QString &name)
{
    return isPlainRelativeName(name) && isPlainRelativeName(QUrl::fromPercentEncoding(name.toUtf8()));
}
