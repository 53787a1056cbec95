#pragma once

#include "BlendFunc.h"
#include "GlyphAtlas.h"
#include "Node.h"
#include "PictureAtlas.h"
#include "Quad.h"
#include "Texture.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace engine {

class Label;
using LabelPtr = std::shared_ptr<Label>;

enum class TextAlignment { Left, Center, Right };

// Draws a label's text in place of the label's own layout, for example a UI toolkit laying out
// its text item itself. Coordinates are points with y down, origin at the label's top-left corner.
class LabelPainter
{
public:
    virtual ~LabelPainter() = default;
    // Everything painted lies inside; it may reach outside the label's box.
    virtual QRectF bounds() const = 0;
    virtual void paint(QPainter &painter) const = 0;
    // True: the picture is in the text's own colours. False: it is white, and the label's colour and
    // colour alpha tint it, so a colour change needs no new picture.
    virtual bool paintsInColour() const = 0;
    // The text as positioned glyphs (points, y down, from the box's top-left corner) when it is one
    // colour and nothing but glyphs: the label then draws it from the shared glyph atlas, and a new
    // text costs its glyphs' quads only. False: the label paints a picture of it.
    virtual bool glyphRuns(QList<QGlyphRun> *runs) const
    {
        Q_UNUSED(runs);
        return false;
    }
};

// TrueType text drawn with QPainter into a picture placed in the director's shared atlas, so labels
// batch with each other. The texture is re-rendered only when
// the text, the layout, the font or the render scale change; colour and opacity only tint it.
// Dimensions 0x0 fit the text on one line; otherwise the text is aligned inside the width, wraps at
// it unless word wrap is off, and is cut at the height. Without wrapping, a line wider than the width
// keeps all its words and overflows the box on the side its alignment leaves open (or is elided).
// The content size is the dimensions (or the fitted size) in points. Fonts need a QGuiApplication.
class Label : public Node
{
public:
    // `fontName` is a family name or the path of a .ttf/.otf file (resource paths too), loaded once;
    // a font that cannot be loaded logs a warning and falls back to the default family. A family name
    // ending in "-Bold" means that family in bold.
    static LabelPtr create(const QString &text, const QSizeF &dimensions, TextAlignment alignment,
                           const QString &fontName, qreal fontSize);
    Label(const QString &text, const QSizeF &dimensions, TextAlignment alignment, const QString &fontName,
          qreal fontSize);
    ~Label() override;

    const QString &string() const { return m_text; }
    void setString(const QString &text);
    QSizeF dimensions() const { return m_dimensions; }
    void setDimensions(const QSizeF &dimensions);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);
    // On by default: text with a width wraps at it.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    // How a line wider than the width is shortened when the text does not wrap; Qt::ElideNone (the
    // default) lets it overflow.
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);
    // The text colour's own alpha, on top of the node's opacity.
    uint8_t colorAlpha() const { return m_colorAlpha; }
    void setColorAlpha(uint8_t alpha)
    {
        m_colorAlpha = alpha;
        invalidateDrawing();
    }
    const QString &fontName() const { return m_fontName; }
    void setFontName(const QString &fontName);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal pixelSize);

    // Pixels per point of the texture (for example the screen's device pixel ratio): text stays crisp
    // when the label is shown enlarged. The content size does not change.
    qreal renderScale() const { return m_renderScale; }
    void setRenderScale(qreal scale);

    // Hands the drawing to `painter` (none: the label lays out its text itself). The content size is
    // then the dimensions as given.
    void setPainter(std::shared_ptr<const LabelPainter> painter);
    // Renders again before the next draw: what the painter draws has changed.
    void invalidate() { m_dirty = true; }
    const LabelPainter *painter() const { return m_painter.get(); }

    // The rendered text as one picture, rendering first if a change is pending. Works without a GL
    // context. A label drawn glyph by glyph paints this picture only when asked for it.
    const TexturePtr &texture();
    // Where the texture is drawn, in points of the content box: wider than the box where a line that
    // does not wrap overflows it. Renders first if a change is pending.
    QRectF pictureRect();
    // How many times the text was rendered (laid out into glyphs or painted).
    int renderCount() const { return m_renderCount; }
    // True when the text is drawn from the shared glyph atlas rather than a picture of its own.
    bool drawsGlyphs();

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void markDirty();
    void render();
    bool placeGlyphs();
    QImage paintedPicture();
    void setPicture(const QImage &picture);
    void drawGlyphs(Renderer &renderer, const DrawState &state, Color4B color);
    bool wrapsAtWidth() const;
    QSizeF layoutSize() const;
    QFont font(qreal scale) const;
    QString elidedText(const QFontMetricsF &metrics, qreal width) const;

    QString m_text;
    QSizeF m_dimensions;
    TextAlignment m_alignment;
    bool m_wordWrap = true;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
    QString m_fontName;
    qreal m_fontSize;
    qreal m_renderScale = 1;
    uint8_t m_colorAlpha = 255;
    TexturePtr m_texture;
    QImage m_picture;           // what m_texture shows, made into it only when asked for
    bool m_textureStale = false;
    std::shared_ptr<const LabelPainter> m_painter;
    std::vector<GlyphAtlas::PlacedGlyph> m_glyphs; // while drawn glyph by glyph
    bool m_drawsGlyphs = false;
    // What the renderer knows each glyph's quad by; the first glyph's is the node's own draw stamp,
    // so that a move or a new colour of the node makes every glyph write its quad again.
    std::vector<uint64_t> m_glyphStamps;
    PictureAtlas::SlotPtr m_slot; // where the picture is drawn from, unless it is too large for the atlas
    QRectF m_pictureRect; // where the texture is drawn, in points of the content box
    bool m_dirty = true;
    int m_renderCount = 0;
};

} // namespace engine
