#include "Label.h"

#include "FileAccess.h"
#include "Renderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QtDebug>
#include <cmath>

namespace engine {

namespace {

bool isFontFile(const QString &fontName)
{
    return fontName.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
           || fontName.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
}

// Font files are registered with Qt's (process-wide) font database once; an empty family marks a
// file that could not be loaded, so the warning is not repeated for every label.
QString familyOfFontFile(const QString &path)
{
    static QHash<QString, QString> familiesByPath;
    const QString key = FileAccess::fullPath(path);
    const auto cached = familiesByPath.constFind(key);
    if (cached != familiesByPath.constEnd())
        return *cached;
    QString family;
    bool ok = false;
    const QByteArray data = FileAccess::readAll(path, &ok);
    if (ok) {
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(data));
        if (!families.isEmpty())
            family = families.first();
    }
    if (family.isEmpty())
        qWarning() << "Label: cannot load the font file" << path << "- using the default font";
    familiesByPath.insert(key, family);
    return family;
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

QString Label::resolveFontFamily() const
{
    if (m_fontName.isEmpty())
        return QString();
    return isFontFile(m_fontName) ? familyOfFontFile(m_fontName) : m_fontName;
}

QFont Label::font(qreal scale) const
{
    QFont font;
    const QString family = resolveFontFamily();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(std::max(1, int(std::lround(m_fontSize * scale))));
    return font;
}

// The content size follows the text at once; the picture is rendered when it is first needed.
void Label::markDirty()
{
    m_dirty = true;
    setContentSize(layoutSize());
}

QSizeF Label::layoutSize() const
{
    const qreal width = std::max<qreal>(0, m_dimensions.width());
    const qreal height = std::max<qreal>(0, m_dimensions.height());
    if (width > 0 && height > 0)
        return {width, height};
    const QFontMetricsF metrics(font(1));
    if (width > 0) {
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), textFlags(m_alignment, true), m_text);
        return {width, std::ceil(bounds.height())};
    }
    const QSizeF fitted = metrics.size(0, m_text);
    return {std::ceil(fitted.width()), height > 0 ? height : std::ceil(fitted.height())};
}

const TexturePtr &Label::texture()
{
    if (m_dirty)
        render();
    return m_texture;
}

void Label::render()
{
    m_dirty = false;
    ++m_renderCount;
    const QSizeF points = contentSize();
    const QSize pixels(std::max(1, int(std::ceil(points.width() * m_renderScale))),
                       std::max(1, int(std::ceil(points.height() * m_renderScale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font(m_renderScale));
        // White text: the node's colour tints it when drawn.
        painter.setPen(Qt::white);
        painter.drawText(QRectF(QPointF(), QSizeF(pixels)), textFlags(m_alignment, m_dimensions.width() > 0), m_text);
    }
    if (m_texture)
        m_texture->setImage(image);
    else
        m_texture = Texture::fromImage(image);
}

void Label::draw(Renderer &renderer, const DrawState &state)
{
    const TexturePtr &picture = texture();
    if (!picture || m_text.isEmpty())
        return;
    const QSizeF size = contentSize();
    const Color3B tint = color();
    const auto premultiply = [&state](uint8_t channel) { return uint8_t(channel * state.opacity / 255); };
    const Color4B vertexColor{premultiply(tint.r), premultiply(tint.g), premultiply(tint.b), state.opacity};
    struct Corner
    {
        QPointF position;
        float u, v;
    };
    const Corner corners[4] = {{{0, 0}, 0, 1},
                               {{size.width(), 0}, 1, 1},
                               {{0, size.height()}, 0, 0},
                               {{size.width(), size.height()}, 1, 0}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const QPointF world = state.nodeToWorld.map(corners[i].position);
        quad.corners[i] = Vertex{float(world.x()), float(world.y()), corners[i].u, corners[i].v, vertexColor};
    }
    renderer.drawQuad(picture.get(), BlendFunc::premultiplied(), quad);
}

} // namespace engine
