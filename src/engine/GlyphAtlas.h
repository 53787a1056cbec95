#pragma once

#include "PictureAtlas.h"

#include <QGlyphRun>
#include <QHash>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

namespace engine {

// Single glyphs rasterised once per face, pixel size and quarter-pixel offset, white on transparent,
// kept in the shared picture atlas: every label showing an "e" of one font and size draws the same
// pixels, and a label whose text changes only picks other glyphs. A glyph stays while a label holds it.
class GlyphAtlas
{
public:
    // One glyph of a label: its picture, and where it goes in points (y down).
    struct PlacedGlyph
    {
        PictureAtlas::SlotPtr slot;
        QRectF rect;
        QSize pixels; // the glyph picture's size in texels
    };

    explicit GlyphAtlas(PictureAtlas &pictures) : m_pictures(pictures) {}

    // Appends the glyphs of `run` (positions in points, relative to `origin`) drawn `scale` pixels per
    // point. Glyphs without pixels (spaces) are left out. False when a glyph does not fit in an atlas page.
    bool place(const QGlyphRun &run, const QPointF &origin, qreal scale, std::vector<PlacedGlyph> &into);
    int glyphCount() const { return int(m_glyphs.size()); }

private:
    struct Key
    {
        int face;
        quint32 index;
        int subpixel;
        friend bool operator==(const Key &a, const Key &b)
        {
            return a.face == b.face && a.index == b.index && a.subpixel == b.subpixel;
        }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.face, key.index, key.subpixel); }
    };
    struct Entry
    {
        std::weak_ptr<PictureAtlas::Slot> slot;
        QRect pixels; // relative to the pen position; empty for a glyph without pixels
    };

    int faceId(const QRawFont &font);
    Entry rasterise(const QRawFont &font, quint32 index, int subpixel, PictureAtlas::SlotPtr *slot);
    void sweep();

    PictureAtlas &m_pictures;
    QHash<QString, int> m_faces;
    QHash<Key, Entry> m_glyphs;
    qsizetype m_sweepAt = 1024;
};

} // namespace engine
