#include "GlyphAtlas.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <cmath>

namespace engine {

namespace {
// A glyph's pen position is kept to a quarter pixel: closer than that nobody sees, and four
// pictures per glyph at most.
constexpr int subpixelSteps = 4;
} // namespace

// Faces are told apart by what a raw font says of itself; the id keeps string compares off the
// per-glyph path.
int GlyphAtlas::faceId(const QRawFont &font)
{
    const QString key = font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|')
        + QString::number(font.pixelSize()) + QLatin1Char('|') + QString::number(font.weight()) + QLatin1Char('|')
        + QString::number(int(font.style())) + QLatin1Char('|') + QString::number(int(font.hintingPreference()));
    const auto found = m_faces.constFind(key);
    if (found != m_faces.constEnd())
        return *found;
    const int id = int(m_faces.size());
    m_faces.insert(key, id);
    return id;
}

GlyphAtlas::Entry GlyphAtlas::rasterise(const QRawFont &font, quint32 index, int subpixel, PictureAtlas::SlotPtr *slot)
{
    Entry entry;
    const qreal offset = qreal(subpixel) / subpixelSteps;
    const QRectF bounds = font.boundingRect(index);
    if (bounds.isEmpty())
        return entry;
    // Antialiasing reaches a pixel past the outline's box.
    const QRect pixels = bounds.translated(offset, 0).toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
        painter.setPen(Qt::white);
        QGlyphRun glyph;
        glyph.setRawFont(font);
        glyph.setGlyphIndexes({index});
        glyph.setPositions({QPointF(offset - pixels.x(), -pixels.y())});
        painter.drawGlyphRun(QPointF(), glyph);
    }
    *slot = m_pictures.insert(picture);
    entry.slot = *slot;
    entry.pixels = pixels;
    return entry;
}

bool GlyphAtlas::place(const QGlyphRun &run, const QPointF &origin, qreal scale, std::vector<PlacedGlyph> &into)
{
    QRawFont font = run.rawFont();
    if (!font.isValid())
        return true;
    if (scale != 1)
        font.setPixelSize(font.pixelSize() * scale);
    const int face = faceId(font);
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    bool complete = true;
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
        const QPointF pen = (origin + positions[i]) * scale;
        qreal whole = std::floor(pen.x());
        int subpixel = int(std::lround((pen.x() - whole) * subpixelSteps));
        if (subpixel == subpixelSteps) {
            whole += 1;
            subpixel = 0;
        }
        const Key key{face, indexes[i], subpixel};
        PictureAtlas::SlotPtr slot;
        auto found = m_glyphs.find(key);
        const bool known = found != m_glyphs.end() && (found->pixels.isEmpty() || (slot = found->slot.lock()));
        if (!known) {
            const Entry entry = rasterise(font, indexes[i], subpixel, &slot);
            if (!entry.pixels.isEmpty() && !slot) {
                complete = false;
                continue;
            }
            found = m_glyphs.insert(key, entry);
        }
        if (found->pixels.isEmpty())
            continue;
        const QPointF at(whole + found->pixels.x(), std::round(pen.y()) + found->pixels.y());
        into.push_back(PlacedGlyph{std::move(slot), QRectF(at / scale, QSizeF(found->pixels.size()) / scale),
                                   found->pixels.size()});
    }
    if (m_glyphs.size() > m_sweepAt)
        sweep();
    return complete;
}

// Glyphs no label holds any more leave the table once it has doubled, so it stays about as large as
// what is shown.
void GlyphAtlas::sweep()
{
    m_glyphs.removeIf([](const auto &entry) { return !entry.value().pixels.isEmpty() && entry.value().slot.expired(); });
    m_sweepAt = std::max<qsizetype>(1024, m_glyphs.size() * 2);
}

} // namespace engine
