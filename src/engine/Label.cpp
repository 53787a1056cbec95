#include "Label.h"

#include "Director.h"
#include "FileAccess.h"
#include "Renderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QtDebug>
#include <cmath>

namespace engine {

namespace {

const QLatin1String BoldSuffix("-Bold");

bool isFontFile(const QString &fontName)
{
    return fontName.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
           || fontName.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
}

struct FontFace
{
    QString family;
    QString style; // the file's own style ("Bold"), so an installed face of the family is not taken instead
};

// Font files are registered with Qt's (process-wide) font database once; an empty family marks a
// file that could not be loaded, so the warning is not repeated for every label.
FontFace faceOfFontFile(const QString &path)
{
    static QHash<QString, FontFace> facesByPath;
    const QString key = FileAccess::fullPath(path);
    const auto cached = facesByPath.constFind(key);
    if (cached != facesByPath.constEnd())
        return *cached;
    FontFace face;
    bool ok = false;
    const QByteArray data = FileAccess::readAll(path, &ok);
    if (ok) {
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(data));
        if (!families.isEmpty()) {
            face.family = families.first();
            face.style = QRawFont(data, 12).styleName();
        }
    }
    if (face.family.isEmpty())
        qWarning() << "Label: cannot load the font file" << path << "- using the default font";
    facesByPath.insert(key, face);
    return face;
}

int textFlags(TextAlignment alignment, bool wrap)
{
    int flags = Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    switch (alignment) {
    case TextAlignment::Left:
        return flags | Qt::AlignLeft;
    case TextAlignment::Center:
        return flags | Qt::AlignHCenter;
    case TextAlignment::Right:
        return flags | Qt::AlignRight;
    }
    return flags;
}

// Where a picture `overflow` pixels wider than the box starts, relative to the box: the overflow goes
// to the side the alignment leaves open.
int pictureOffset(TextAlignment alignment, int overflow)
{
    switch (alignment) {
    case TextAlignment::Left:
        return 0;
    case TextAlignment::Center:
        return -overflow / 2;
    case TextAlignment::Right:
        return -overflow;
    }
    return 0;
}

} // namespace

LabelPtr Label::create(const QString &text, const QSizeF &dimensions, TextAlignment alignment,
                       const QString &fontName, qreal fontSize)
{
    return std::make_shared<Label>(text, dimensions, alignment, fontName, fontSize);
}

Label::Label(const QString &text, const QSizeF &dimensions, TextAlignment alignment, const QString &fontName,
             qreal fontSize)
    : m_text(text), m_dimensions(dimensions), m_alignment(alignment), m_fontName(fontName), m_fontSize(fontSize)
{
    setAnchorPoint({0.5, 0.5});
    markDirty();
}

Label::~Label() = default;

void Label::setString(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    markDirty();
}

void Label::setDimensions(const QSizeF &dimensions)
{
    if (dimensions == m_dimensions)
        return;
    m_dimensions = dimensions;
    markDirty();
}

void Label::setAlignment(TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    markDirty();
}

void Label::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    markDirty();
}

void Label::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode)
        return;
    m_elideMode = mode;
    markDirty();
}

void Label::setFontName(const QString &fontName)
{
    if (fontName == m_fontName)
        return;
    m_fontName = fontName;
    markDirty();
}

void Label::setFontSize(qreal pixelSize)
{
    if (pixelSize == m_fontSize)
        return;
    m_fontSize = pixelSize;
    markDirty();
}

void Label::setRenderScale(qreal scale)
{
    if (scale <= 0) {
        qWarning("Label: ignoring the render scale %f", scale);
        return;
    }
    if (scale == m_renderScale)
        return;
    m_renderScale = scale;
    markDirty();
}

QFont Label::font(qreal scale) const
{
    QFont font;
    QString name = m_fontName;
    const bool bold = name.endsWith(BoldSuffix);
    if (bold)
        name.chop(BoldSuffix.size());
    const FontFace face = isFontFile(name) ? faceOfFontFile(name) : FontFace{name, QString()};
    if (!face.family.isEmpty())
        font.setFamily(face.family);
    if (bold)
        font.setWeight(QFont::Bold);
    else if (!face.style.isEmpty())
        font.setStyleName(face.style);
    font.setPixelSize(std::max(1, int(std::lround(m_fontSize * scale))));
    return font;
}

// The content size follows the text at once; the picture is rendered when it is first needed.
void Label::markDirty()
{
    m_dirty = true;
    setContentSize(layoutSize());
}

bool Label::wrapsAtWidth() const
{
    return m_wordWrap && m_dimensions.width() > 0;
}

void Label::setPainter(std::shared_ptr<const LabelPainter> painter)
{
    m_painter = std::move(painter);
    markDirty();
}

QSizeF Label::layoutSize() const
{
    const qreal width = std::max<qreal>(0, m_dimensions.width());
    const qreal height = std::max<qreal>(0, m_dimensions.height());
    if (m_painter)
        return {width, height};
    if (width > 0 && height > 0)
        return {width, height};
    const QFontMetricsF metrics(font(1));
    if (width > 0) {
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), textFlags(m_alignment, wrapsAtWidth()), m_text);
        return {width, std::ceil(bounds.height())};
    }
    const QSizeF fitted = metrics.size(0, m_text);
    return {std::ceil(fitted.width()), height > 0 ? height : std::ceil(fitted.height())};
}

const TexturePtr &Label::texture()
{
    if (m_dirty)
        render();
    if (m_drawsGlyphs && m_picture.isNull())
        m_picture = paintedPicture();
    if (m_textureStale) {
        m_textureStale = false;
        if (m_texture)
            m_texture->setImage(m_picture);
        else
            m_texture = Texture::fromImage(m_picture);
    }
    return m_texture;
}

bool Label::drawsGlyphs()
{
    if (m_dirty)
        render();
    return m_drawsGlyphs;
}

QString Label::elidedText(const QFontMetricsF &metrics, qreal width) const
{
    if (m_elideMode == Qt::ElideNone || m_dimensions.width() <= 0)
        return m_text;
    QStringList lines = m_text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, m_elideMode, width);
    return lines.join(QLatin1Char('\n'));
}

QRectF Label::pictureRect()
{
    texture();
    return m_pictureRect;
}

void Label::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_textureStale = true;
    m_slot = Director::instance().pictureAtlas().replace(std::move(m_slot), picture);
}

// The painter's glyphs from the shared atlas; false (and nothing placed) when the painter has no
// glyph runs for this text or a glyph is too large for an atlas page.
bool Label::placeGlyphs()
{
    QList<QGlyphRun> runs;
    if (!m_painter->glyphRuns(&runs)) {
        m_glyphs.clear();
        return false;
    }
    // The old glyphs are held until the new ones are placed, so those the new text shares are not
    // rasterised again.
    std::vector<GlyphAtlas::PlacedGlyph> placed;
    GlyphAtlas &atlas = Director::instance().glyphAtlas();
    for (const QGlyphRun &run : qAsConst(runs)) {
        if (!atlas.place(run, QPointF(), m_renderScale, placed)) {
            m_glyphs.clear();
            return false;
        }
    }
    m_glyphs = std::move(placed);
    return true;
}

// The painter's drawing as one picture at the render scale; also sets where it is drawn.
QImage Label::paintedPicture()
{
    const QRectF bounds = m_painter->bounds();
    const QSize pixels(std::max(1, int(std::ceil(bounds.width() * m_renderScale))),
                       std::max(1, int(std::ceil(bounds.height() * m_renderScale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(m_renderScale, m_renderScale);
        painter.translate(-bounds.topLeft());
        m_painter->paint(painter);
    }
    m_pictureRect = QRectF(bounds.topLeft(), QSizeF(pixels) / m_renderScale);
    m_textureStale = true;
    return image;
}

void Label::render()
{
    m_dirty = false;
    ++m_renderCount;
    invalidateDrawing();
    m_glyphStamps.clear();
    if (m_painter) {
        m_drawsGlyphs = placeGlyphs();
        if (m_drawsGlyphs) {
            // The picture is painted again only if somebody asks for it.
            m_picture = QImage();
            m_slot.reset();
        } else {
            setPicture(paintedPicture());
        }
        return;
    }
    m_drawsGlyphs = false;
    const QSizeF points = contentSize();
    const QSize box(std::max(1, int(std::ceil(points.width() * m_renderScale))),
                    std::max(1, int(std::ceil(points.height() * m_renderScale))));
    const QFont renderFont = font(m_renderScale);
    const QFontMetricsF metrics(renderFont);
    const bool wraps = wrapsAtWidth();
    const QString shown = wraps ? m_text : elidedText(metrics, box.width());
    // Measured at the render scale, a line may come out wider than the box laid out in points: the
    // picture widens rather than cut the line.
    const int width = wraps ? box.width() : std::max(box.width(), int(std::ceil(metrics.size(0, shown).width())));
    QImage image(QSize(width, box.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(renderFont);
        // White text: the node's colour tints it when drawn.
        painter.setPen(Qt::white);
        painter.drawText(QRectF(QPointF(), QSizeF(image.size())), textFlags(m_alignment, wraps), shown);
    }
    const qreal pointsPerPixel = points.width() > 0 ? points.width() / box.width() : 1 / m_renderScale;
    m_pictureRect = QRectF(pictureOffset(m_alignment, width - box.width()) * pointsPerPixel, 0,
                           width * pointsPerPixel, points.height());
    setPicture(image);
}

// Glyphs that neither changed nor moved keep the quads they wrote in an earlier frame.
void Label::drawGlyphs(Renderer &renderer, const DrawState &state, Color4B color)
{
    if (drawStamp() == 0)
        std::fill(m_glyphStamps.begin(), m_glyphStamps.end(), 0);
    m_glyphStamps.resize(m_glyphs.size());
    const qreal boxHeight = contentSize().height();
    const QSizeF pixelsPerUnit = renderer.pixelsPerUnit();
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const GlyphAtlas::PlacedGlyph &glyph = m_glyphs[i];
        // Glyph rectangles are in points with y down from the box's top; the node's y points up.
        const QRectF &area = glyph.rect;
        const qreal bottom = boxHeight - area.bottom();
        const qreal top = boxHeight - area.top();
        // Glyphs are rasterised on whole pixels at the render scale: where the label lands the same
        // way, they are read texel for pixel, the same pixels for a quarter of the texture reads.
        const Sampling sampling = samplingFor(state.nodeToWorld, QRectF(area.left(), bottom, area.width(), area.height()),
                                              glyph.pixels, pixelsPerUnit);
        Quad *quad = renderer.retainQuad(glyph.slot->texture(), BlendFunc::premultiplied(),
                                         i == 0 ? drawStamp() : m_glyphStamps[i], sampling);
        if (!quad)
            continue;
        const QRectF uv = glyph.slot->textureRect();
        const QPointF corners[4] = {state.nodeToWorld.map(QPointF(area.left(), bottom)),
                                    state.nodeToWorld.map(QPointF(area.right(), bottom)),
                                    state.nodeToWorld.map(QPointF(area.left(), top)),
                                    state.nodeToWorld.map(QPointF(area.right(), top))};
        quad->corners[0] = Vertex{float(corners[0].x()), float(corners[0].y()), float(uv.left()), float(uv.bottom()), color};
        quad->corners[1] = Vertex{float(corners[1].x()), float(corners[1].y()), float(uv.right()), float(uv.bottom()), color};
        quad->corners[2] = Vertex{float(corners[2].x()), float(corners[2].y()), float(uv.left()), float(uv.top()), color};
        quad->corners[3] = Vertex{float(corners[3].x()), float(corners[3].y()), float(uv.right()), float(uv.top()), color};
    }
}

void Label::draw(Renderer &renderer, const DrawState &state)
{
    if (m_dirty)
        render();
    if (m_text.isEmpty())
        return;
    const bool coloured = !m_drawsGlyphs && m_painter && m_painter->paintsInColour();
    const Color3B tint = coloured ? Color3B{255, 255, 255} : color();
    const uint8_t opacity = coloured ? state.opacity : uint8_t(state.opacity * m_colorAlpha / 255);
    const auto premultiply = [opacity](uint8_t channel) { return uint8_t(channel * opacity / 255); };
    const Color4B vertexColor{premultiply(tint.r), premultiply(tint.g), premultiply(tint.b), opacity};
    if (m_drawsGlyphs) {
        drawGlyphs(renderer, state, vertexColor);
        return;
    }
    // A picture too large for the atlas is drawn from a texture of its own.
    Texture *picture = m_slot ? m_slot->texture() : texture().get();
    if (!picture)
        return;
    struct Corner
    {
        QPointF position;
        float u, v;
    };
    // The picture rectangle is in points with y down from the box's top; the node's y points up.
    const QRectF &area = m_pictureRect;
    const qreal boxHeight = contentSize().height();
    const qreal bottom = boxHeight - area.bottom();
    const qreal top = boxHeight - area.top();
    const QRectF uv = m_slot ? m_slot->textureRect() : QRectF(0, 0, 1, 1);
    const auto u = [](qreal x) { return float(x); };
    const Corner corners[4] = {{{area.left(), bottom}, u(uv.left()), u(uv.bottom())},
                               {{area.right(), bottom}, u(uv.right()), u(uv.bottom())},
                               {{area.left(), top}, u(uv.left()), u(uv.top())},
                               {{area.right(), top}, u(uv.right()), u(uv.top())}};
    Quad *quad = renderer.retainQuad(picture, BlendFunc::premultiplied(), drawStamp());
    if (!quad)
        return;
    for (int i = 0; i < 4; ++i) {
        const QPointF world = state.nodeToWorld.map(corners[i].position);
        quad->corners[i] = Vertex{float(world.x()), float(world.y()), corners[i].u, corners[i].v, vertexColor};
    }
}

} // namespace engine
