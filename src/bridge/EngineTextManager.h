#pragma once

#include "AbstractEngineNodeManager.h"
#include "engine/Label.h"

#include <QFont>

class QQuickItem;

// Draws a text item as a TrueType label below a plain base node. The label is rendered at the
// device resolution (the item's scale on screen) and shown at the item's logical size; it is
// re-rendered only when the text, its dimensions, the font size, the wrapping or eliding, or that
// resolution change. The label wraps only where the item wraps, and elides only where the item has
// elided its text: measured with the engine's font, a line may come out a little wider than the item.
class EngineTextManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    // Children of the text item hang below the base node too; the tag tells the label apart.
    static constexpr int labelTag = 0;

    EngineTextManager(EngineWrapper &wrapper, QObject *parent);

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    void updateTextItem(QQuickItem *item);
    void updateOpacityFromItem(QObject *item);
    static int getWidthForEngine(const QQuickItem *item);
    // Qt's horizontal alignment flags: left and right map to themselves, anything else centres.
    static engine::TextAlignment qtToEngineAlignment(int flags);
    // The engine's font name: a family, or the engine path of a .ttf file; bold families get "-Bold".
    static QString engineFontName(const QFont &font);

    void textChanged(QQuickItem *item, const QString &text);
    void fontChanged(QQuickItem *item);
    void colorChanged(QQuickItem *item);
    void itemPositionChanged(MirroredItem &mirrored) override;
    void itemSizeChanged(QQuickItem *item) override;
    void itemOpacityChanged(QQuickItem *item) override;
    void textLayoutChanged(QQuickItem *item);
    void pictureChanged(QQuickItem *item);

private:
    engine::LabelPtr labelFor(QObject *item) const;
    static qreal fontPixelSize(const QQuickItem *item);
    static QSizeF dimensionsFor(const QQuickItem *item);
    static void applyTextLayout(const QQuickItem *item, engine::Label &label);
    void connectTextSignals(QQuickItem *item);
};
