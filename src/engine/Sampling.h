#pragma once

#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QtMath>

namespace engine {

// How a texture is read where it is drawn. Smooth filters between texels (linear); TexelForPixel takes
// the nearest texel, which gives the same pixels where the texture lands on the frame unscaled and on
// whole pixels, for a quarter of the texel reads.
enum class Sampling { Smooth, TexelForPixel };

// TexelForPixel where `area` (in node units, y up) with `texels` of texture reaches the frame only moved,
// by whole pixels, at the texture's own size; Smooth anywhere else. The tolerance is far below what a
// rasteriser resolves or a linear filter weighs.
inline Sampling samplingFor(const QTransform &toWorld, const QRectF &area, const QSize &texels, const QSizeF &pixelsPerUnit)
{
    constexpr qreal pixelTolerance = 1.0 / 1024;
    const auto isWhole = [](qreal pixels) { return qAbs(pixels - qRound(pixels)) < pixelTolerance; };
    if (toWorld.type() > QTransform::TxTranslate)
        return Sampling::Smooth;
    const QPointF corner = toWorld.map(area.topLeft());
    const bool lands = isWhole(corner.x() * pixelsPerUnit.width()) && isWhole(corner.y() * pixelsPerUnit.height())
                       && qAbs(area.width() * pixelsPerUnit.width() - texels.width()) < pixelTolerance
                       && qAbs(area.height() * pixelsPerUnit.height() - texels.height()) < pixelTolerance;
    return lands ? Sampling::TexelForPixel : Sampling::Smooth;
}

} // namespace engine
