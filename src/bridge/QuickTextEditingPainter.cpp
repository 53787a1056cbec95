/*
 * Draws a text field from the private layout state of its Qt Quick item. create() admits just the
 * two item types, so paint() can tell them apart with one cast and the helpers can cast
 * statically. Text and selection come first, the cursor on top. The item may be destroyed before
 * the painter, so bounds() and paint() check the pointer, and the private helpers rely on that
 * check.
 */
#include "QuickTextEditingPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <private/qquicktextdocument_p.h>
#include <private/qquicktextedit_p.h>
#include <private/qquicktextedit_p_p.h>
#include <private/qquicktextinput_p.h>
#include <private/qquicktextinput_p_p.h>

std::shared_ptr<QuickTextEditingPainter> QuickTextEditingPainter::create(QQuickItem *item)
{
    if (!qobject_cast<QQuickTextInput *>(item) && !qobject_cast<QQuickTextEdit *>(item))
        return nullptr;
    return std::shared_ptr<QuickTextEditingPainter>(new QuickTextEditingPainter(item));
}

QuickTextEditingPainter::QuickTextEditingPainter(QQuickItem *item) : m_item(item) {}

QRectF QuickTextEditingPainter::bounds() const
{
    if (!m_item)
        return QRectF(0, 0, 1, 1);
    // The width is truncated but the height is not, and the final rounding goes outwards: with
    // little text, an item of 100.7 by 20.3 gets a box of 100 by 21.
    const QRectF box(0, 0, int(m_item->width()), m_item->height());
    const QRectF content(0, 0, m_item->property("contentWidth").toReal() + m_item->property("leftPadding").toReal(),
                         m_item->property("contentHeight").toReal() + m_item->property("topPadding").toReal());
    // The cursor may stand one pixel past the last letter.
    return box.united(content.adjusted(0, 0, 2, 0)).toAlignedRect();
}

void QuickTextEditingPainter::paint(QPainter &painter) const
{
    if (!m_item)
        return;
    if (qobject_cast<QQuickTextInput *>(m_item.data()))
        paintInput(painter);
    else
        paintEdit(painter);
    paintCursor(painter);
}

void QuickTextEditingPainter::paintInput(QPainter &painter) const
{
    auto *input = static_cast<QQuickTextInput *>(m_item.data());
    QQuickTextInputPrivate *d = QQuickTextInputPrivate::get(input);
    // Scrolling moves the text against the scroll offset: a left padding of 5 and a scroll of 30
    // start it at x = -25.
    const QPointF origin(input->leftPadding() - d->hscroll, input->topPadding() - d->vscroll);
    QList<QTextLayout::FormatRange> selections;
    if (d->m_selend > d->m_selstart) {
        QTextLayout::FormatRange selection;
        selection.start = d->m_selstart;
        // The end is exclusive: a selection from 2 to 5 covers 3 characters.
        selection.length = d->m_selend - d->m_selstart;
        selection.format.setBackground(d->selectionColor);
        selection.format.setForeground(d->selectedTextColor);
        selections.append(selection);
    }
    painter.setPen(d->color);
    d->m_textLayout.draw(&painter, origin, selections);
}

void QuickTextEditingPainter::paintEdit(QPainter &painter) const
{
    auto *edit = static_cast<QQuickTextEdit *>(m_item.data());
    QQuickTextEditPrivate *d = QQuickTextEditPrivate::get(edit);
    if (!d->document)
        return;
    QTextDocument *document = d->document;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, d->color);
    if (edit->selectionEnd() > edit->selectionStart()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(edit->selectionStart());
        // KeepAnchor leaves the anchor at the selection's start; without it the cursor would
        // merely move and select nothing.
        selection.cursor.setPosition(edit->selectionEnd(), QTextCursor::KeepAnchor);
        selection.format.setBackground(d->selectionColor);
        selection.format.setForeground(d->selectedTextColor);
        context.selections.append(selection);
    }
    // The document draws from the painter's origin, so the painter is shifted for it. The shift
    // must be undone before paintCursor(), whose rectangle is already in item coordinates.
    painter.save();
    painter.translate(d->xoff, d->yoff);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void QuickTextEditingPainter::paintCursor(QPainter &painter) const
{
    if (!m_item->property("cursorVisible").toBool() || m_item->property("cursorDelegate").value<QObject *>())
        return;
    const QRectF cursor = m_item->property("cursorRectangle").toRectF();
    // At least one pixel wide, as a rectangle of zero width would fill nothing.
    painter.fillRect(QRectF(cursor.x(), cursor.y(), std::max<qreal>(1, cursor.width()), cursor.height()),
                     m_item->property("color").value<QColor>());
}
