#pragma once

#include "BlendFunc.h"
#include "Node.h"
#include "Texture.h"

#include <QFont>
#include <QString>

namespace engine {

class Label;
using LabelPtr = std::shared_ptr<Label>;

enum class TextAlignment { Left, Center, Right };

// TrueType text drawn with QPainter into a texture of its own. The texture is re-rendered only when
// the text, the dimensions, the font or the render scale change; colour and opacity only tint it.
// Dimensions 0x0 fit the text on one line; otherwise the text wraps at the width, is aligned inside
// it and is cut at the height. The content size is the dimensions (or the fitted size) in points.
// Fonts need a QGuiApplication.
class Label : public Node
{
public:
    // `fontName` is a family name or the path of a .ttf/.otf file (resource paths too), loaded once;
    // a font that cannot be loaded logs a warning and falls back to the default family.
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
    const QString &fontName() const { return m_fontName; }
    void setFontName(const QString &fontName);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal pixelSize);

    // Pixels per point of the texture (for example the screen's device pixel ratio): text stays crisp
    // when the label is shown enlarged. The content size does not change.
    qreal renderScale() const { return m_renderScale; }
    void setRenderScale(qreal scale);

    // The rendered text, rendering first if a change is pending. Works without a GL context.
    const TexturePtr &texture();
    // How many times the text was rendered.
    int renderCount() const { return m_renderCount; }

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void markDirty();
    void render();
    QSizeF layoutSize() const;
    QFont font(qreal scale) const;
    QString resolveFontFamily() const;

    QString m_text;
    QSizeF m_dimensions;
    TextAlignment m_alignment;
    QString m_fontName;
    qreal m_fontSize;
    qreal m_renderScale = 1;
    TexturePtr m_texture;
    bool m_dirty = true;
    int m_renderCount = 0;
};

} // namespace engine
