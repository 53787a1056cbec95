#pragma once

#include "engine/Label.h"

#include <QPointer>

class QQuickText;

// Paints a Qt Quick Text item from the layout Qt Quick made for it: its default font and metrics,
// wrapping, eliding, line height, alignment, StyledText formats and images, RichText documents and
// the Outline, Raised and Sunken styles, in the item's colours. Text reaching outside the item is
// painted too, as Qt Quick paints it.
class QuickTextPainter : public engine::LabelPainter
{
public:
    explicit QuickTextPainter(QQuickText *item);

    QRectF bounds() const override;
    void paint(QPainter &painter) const override;
    // Plain text is painted white and tinted with the item's colour when drawn; styled and rich text
    // and the text styles carry colours of their own.
    bool paintsInColour() const override;
    // Plain text of one colour without decorations, as Qt Quick laid it out.
    bool glyphRuns(QList<QGlyphRun> *runs) const override;

private:
    QPointF textOrigin() const;
    int shownLineCount() const;
    void paintText(QPainter &painter, const QPointF &origin, const QColor &color) const;
    void paintLayouts(QPainter &painter, const QPointF &origin, const QColor &color) const;
    void paintDocument(QPainter &painter, const QPointF &origin, const QColor &color) const;
    void paintImages(QPainter &painter, const QPointF &origin) const;

    QPointer<QQuickText> m_item;
};
