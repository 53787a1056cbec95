/*
 * Redraws a Qt Quick Text from the layout the item has already made. textOrigin() places the text
 * for bounds(), paint() and glyphRuns() alike, so box, picture and glyphs agree. paint() goes from
 * the style's copies to the text and then to inline images; rich text is drawn from its document,
 * other text from its line layouts. glyphRuns() offers plain text as glyphs instead and refuses
 * whatever needs more than that. The private helpers expect a living item, which the public
 * functions check first.
 */
#include "QuickTextPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <private/qquickpixmapcache_p.h>
#include <private/qquickstyledtext_p.h>
#include <private/qquicktext_p.h>
#include <private/qquicktext_p_p.h>
#include <private/qquicktextdocument_p.h>
#include <cmath>
#include <vector>

namespace {

// Room for the style copies around the laid-out text.
constexpr qreal styleMargin = 1;

// A text 60 wide in an item of 100 starts at 40 when right-aligned and at 20 when centred. Text
// wider than the item gives a negative start and sticks out on the left.
qreal alignedX(qreal textWidth, qreal itemWidth, int alignment)
{
    if (alignment & Qt::AlignRight)
        return itemWidth - textWidth;
    if (alignment & Qt::AlignHCenter)
        return (itemWidth - textWidth) / 2;
    return 0;
}

qreal alignedY(qreal textHeight, qreal itemHeight, int alignment)
{
    if (alignment & Qt::AlignBottom)
        return itemHeight - textHeight;
    if (alignment & Qt::AlignVCenter)
        return (itemHeight - textHeight) / 2;
    return 0;
}

// Where the style's copies of the text go, in the style colour, below the text itself.
std::vector<QPointF> styleOffsets(QQuickText::TextStyle style)
{
    switch (style) {
    case QQuickText::Outline:
        return {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    case QQuickText::Raised:
        return {{0, 1}};
    case QQuickText::Sunken:
        return {{0, -1}};
    default:
        return {};
    }
}

} // namespace

QuickTextPainter::QuickTextPainter(QQuickText *item) : m_item(item) {}

QPointF QuickTextPainter::textOrigin() const
{
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    const qreal y = alignedY(d->layedOutTextRect.height() + d->lineHeightOffset(), d->availableHeight(), d->vAlign)
        + m_item->topPadding();
    qreal x = m_item->leftPadding();
    // Only a document is aligned sideways here; line layouts get just the padding.
    if (d->richText)
        x += alignedX(d->layedOutTextRect.width(), d->availableWidth(), m_item->effectiveHAlign());
    return {x, y};
}

QRectF QuickTextPainter::bounds() const
{
    if (!m_item)
        return QRectF(0, 0, 1, 1);
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    // The label's box: the item's width truncated, as the text manager sizes it.
    const QRectF box(0, 0, int(m_item->width()), m_item->height());
    QRectF text = d->layedOutTextRect.translated(textOrigin());
    // A document is drawn from the origin itself, so its box starts exactly there, whatever offset
    // the laid-out rectangle has.
    if (d->richText)
        text.moveTopLeft(textOrigin());
    // The margin matches the one-pixel offsets of the style copies, which would otherwise be cut
    // off at the edge.
    if (d->style != QQuickText::Normal)
        text.adjust(-styleMargin, -styleMargin, styleMargin, styleMargin);
    return box.united(text).toAlignedRect();
}

void QuickTextPainter::paint(QPainter &painter) const
{
    if (!m_item)
        return;
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    const QPointF origin = textOrigin();
    const QColor styleColor = QColor::fromRgba(d->styleColor);
    // The copies go first, so that the text proper covers them where they overlap.
    for (const QPointF &offset : styleOffsets(d->style))
        paintText(painter, origin + offset, styleColor);
    // Text that needs no colours of its own is drawn white; paintsInColour() tells the caller
    // which of the two it gets.
    paintText(painter, origin, paintsInColour() ? QColor::fromRgba(d->color) : QColor(Qt::white));
    paintImages(painter, origin);
}

bool QuickTextPainter::paintsInColour() const
{
    if (!m_item)
        return false;
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    // A style brings in a second colour, so even plain text then needs a coloured picture.
    return d->richText || d->styledText || d->style != QQuickText::Normal;
}

// Only the lines Qt Quick shows: beyond maximumLineCount the layout may hold lines it never placed,
// and an elided last line is drawn from the elide layout instead.
int QuickTextPainter::shownLineCount() const
{
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    // With three lines shown and the last one elided, two come from the layout and the third from
    // the elide layout, even if the layout holds five.
    return std::min(d->layout.lineCount(), d->lineCount - (d->elideLayout ? 1 : 0));
}

bool QuickTextPainter::glyphRuns(QList<QGlyphRun> *runs) const
{
    if (!m_item || paintsInColour())
        return false;
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    const QFont &font = d->font;
    // Lines drawn under, over or through the text are not glyphs, and formats may vary within it;
    // such text is left to paint(). The list is untouched when the answer is false.
    if (font.underline() || font.strikeOut() || font.overline() || !d->layout.formats().isEmpty())
        return false;
    const QPointF origin = textOrigin();
    const auto append = [&](const QList<QGlyphRun> &found, const QPointF &offset) {
        for (QGlyphRun run : found) {
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions)
                position += offset;
            // positions() returns a copy, so the shifted list has to be set back on the run.
            run.setPositions(positions);
            runs->append(run);
        }
    };
    const int shown = shownLineCount();
    for (int i = 0; i < shown; ++i)
        append(d->layout.lineAt(i).glyphRuns(), origin + d->layout.position());
    if (d->elideLayout)
        append(d->elideLayout->glyphRuns(), origin + d->elideLayout->position());
    return true;
}

void QuickTextPainter::paintText(QPainter &painter, const QPointF &origin, const QColor &color) const
{
    if (QQuickTextPrivate::get(m_item.data())->richText)
        paintDocument(painter, origin, color);
    else
        paintLayouts(painter, origin, color);
}

void QuickTextPainter::paintLayouts(QPainter &painter, const QPointF &origin, const QColor &color) const
{
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    painter.setPen(color);
    const int shown = shownLineCount();
    // The layout can draw itself whole only if each of its lines is shown and none is replaced by
    // the elide layout.
    if (shown == d->layout.lineCount() && !d->elideLayout) {
        d->layout.draw(&painter, origin);
    } else if (d->layout.formats().isEmpty()) {
        for (int i = 0; i < shown; ++i)
            d->layout.lineAt(i).draw(&painter, origin);
    } else if (shown > 0) {
        const QTextLine last = d->layout.lineAt(shown - 1);
        painter.save();
        // Formatted text is drawn whole and cut off below the last shown line: two lines of height
        // 20 leave a clip 40 high. Sideways the clip is wide enough not to matter.
        painter.setClipRect(QRectF(origin.x() - 1e5, origin.y(), 2e5, last.y() + last.height()));
        d->layout.draw(&painter, origin);
        painter.restore();
    }
    if (d->elideLayout)
        d->elideLayout->draw(&painter, origin);
}

void QuickTextPainter::paintDocument(QPainter &painter, const QPointF &origin, const QColor &color) const
{
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    // The extra data is allocated on first access, so this asks whether it exists before reading
    // it.
    if (!d->extra.isAllocated() || !d->extra->doc)
        return;
    QTextDocument *document = d->extra->doc;
    painter.save();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    // The palette colour reaches only text to which the document gives no colour itself.
    context.palette.setColor(QPalette::Text, color);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void QuickTextPainter::paintImages(QPainter &painter, const QPointF &origin) const
{
    QQuickTextPrivate *d = QQuickTextPrivate::get(m_item.data());
    if (!d->extra.isAllocated())
        return;
    for (const QQuickStyledTextImgTag *image : qAsConst(d->extra->visibleImgTags)) {
        // Images still loading are left out. Positions count from the text's origin, so images
        // move with its alignment and padding.
        if (image->pix && image->pix->isReady())
            painter.drawImage(QRectF(origin + image->pos, QSizeF(image->size)), image->pix->image());
    }
}
