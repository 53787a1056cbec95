#pragma once

#include "engine/Label.h"

#include <QPointer>

class QQuickItem;

// Paints Qt Quick's TextInput or TextEdit from its own layout or document: the shown text (a
// password's echo included), scrolled as the item scrolls it, the selection in the selection
// colours, and the cursor while it is visible (unless a cursor delegate draws it).
class QuickTextEditingPainter : public engine::LabelPainter
{
public:
    // Null unless `item` is a TextInput or a TextEdit.
    static std::shared_ptr<QuickTextEditingPainter> create(QQuickItem *item);

    QRectF bounds() const override;
    void paint(QPainter &painter) const override;
    bool paintsInColour() const override { return true; }

private:
    explicit QuickTextEditingPainter(QQuickItem *item);
    void paintInput(QPainter &painter) const;
    void paintEdit(QPainter &painter) const;
    void paintCursor(QPainter &painter) const;

    QPointer<QQuickItem> m_item;
};
