#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// One frame of a sprite sheet's document, read from its parsed record ("frame", "rotated", "trimmed",
// "spriteSourceSize", "sourceSize"). Sheets come from outside the game, so every number is checked:
// one that is not a number of pixels a picture can have reads as 0, with a warning.
struct SpriteSheetFrame
{
    QRectF inSheet;    // where the frame lies in the sheet's picture (a rotated frame on its side)
    bool rotated = false;
    QPointF offset;    // the trimmed rectangle's centre minus the untrimmed box's centre, y up
    QSizeF sourceSize; // untrimmed

    static SpriteSheetFrame fromRecord(const QVariantMap &record, const QString &frameName);

    // Whether a sheet's picture name stays in the sheet's directory: relative, without backslashes or
    // a scheme, climbing out neither as written nor once its escapes are decoded ("%2e%2e/").
    static bool isNameInsideSheetDirectory(const QString &name);
};
