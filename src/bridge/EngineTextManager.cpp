/*
 * Mirrors Qt Quick text items as engine labels. createNodeFromItem builds a base node with one
 * label below it, copies the item's font, colour, size and layout, and connects the item's
 * signals. After that each change arrives at a handler that finds the label again through labelFor
 * and touches just what the change affects: the colour, the layout, the measurements or the
 * painted picture. No label pointer is kept here, so the handlers depend on the node being
 * registered under its item.
 */
#include "EngineTextManager.h"

#include "EngineWrapper.h"
#include "ItemSignalRelay.h"
#include "MirroredItem.h"
#include "QuickTextEditingPainter.h"
#include "QuickTextPainter.h"

#include <QColor>
#include <QFontInfo>
#include <QQuickItem>
#include <private/qquicktext_p.h>
#include <QTextOption>
#include <QUrl>

namespace {

engine::Color3B color3B(const QColor &color)
{
    return {uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue())};
}

// Case is ignored, so a family of "Title.TTF" counts as a file too.
bool namesFontFile(const QString &fontName)
{
    return fontName.toLower().endsWith(QLatin1String(".ttf"));
}

// The item's elide mode, only while the item has shortened its text.
Qt::TextElideMode elideModeOf(const QQuickItem *item)
{
    // An item without a "truncated" property yields an invalid variant, which reads as false, so
    // its label is never elided.
    if (!item->property("truncated").toBool())
        return Qt::ElideNone;
    return Qt::TextElideMode(item->property("elide").toInt());
}

} // namespace

EngineTextManager::EngineTextManager(EngineWrapper &wrapper, QObject *parent)
    : AbstractEngineNodeManager(wrapper, parent)
{
}

// Text, and the editable TextInput and TextEdit, which are drawn the same way from their own layouts.
bool EngineTextManager::canCreateNodeFromItem(QObject *item)
{
    // inherits() also accepts subclasses, such as the Label and TextField of Qt Quick Controls.
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

int EngineTextManager::getWidthForEngine(const QQuickItem *item)
{
    // The fraction is cut off: a width of 100.7 becomes 100. dimensionsFor keeps the height's
    // fraction.
    return int(item->width());
}

engine::TextAlignment EngineTextManager::qtToEngineAlignment(int flags)
{
    // The flags are compared whole, not masked: Qt::AlignJustify, or AlignLeft combined with a
    // vertical flag, falls through to Center.
    if (flags == Qt::AlignLeft)
        return engine::TextAlignment::Left;
    if (flags == Qt::AlignRight)
        return engine::TextAlignment::Right;
    return engine::TextAlignment::Center;
}

QString EngineTextManager::engineFontName(const QFont &font)
{
    QString name = font.family();
    if (namesFontFile(name))
        return EngineWrapper::getPlatformUrlString(QUrl(name));
    // Any weight above Normal counts, so Medium and DemiBold get the suffix as well. A font file
    // has already returned above and never gets it.
    if (font.weight() > QFont::Normal)
        name += QLatin1String("-Bold");
    return name;
}

qreal EngineTextManager::fontPixelSize(const QQuickItem *item)
{
    const QFont font = item->property("font").value<QFont>();
    // Qt reports -1 for a font sized in points; QFontInfo then gives the pixel size it resolves
    // to.
    if (font.pixelSize() != -1)
        return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

QSizeF EngineTextManager::dimensionsFor(const QQuickItem *item)
{
    return {qreal(getWidthForEngine(item)), item->height()};
}

engine::NodePtr EngineTextManager::createNodeFromItem(QObject *object, engine::Node *parentNode)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    const qreal factor = EngineWrapper::getSceneContentScaleFactorForItem(item);
    // Without a base node nothing has been connected or registered yet, and the wrapper leaves the
    // item unmirrored.
    engine::NodePtr base = createBaseNodeAndAddToParent(object, parentNode);
    if (!base)
        return {};

    const QFont font = item->property("font").value<QFont>();
    const QColor color = item->property("color").isValid() ? item->property("color").value<QColor>() : QColor(Qt::black);
    engine::LabelPtr label = engine::Label::create(item->property("text").toString(), dimensionsFor(item),
                                                   qtToEngineAlignment(item->property("horizontalAlignment").toInt()),
                                                   engineFontName(font), fontPixelSize(item));
    // An item squeezed to nothing has no device resolution; its text still gets rendered once.
    label->setRenderScale(factor > 0 ? factor : 1);
    label->setColor(color3B(color));
    label->setColorAlpha(uint8_t(color.alpha()));
    label->setAnchorPoint(QPointF(0, 1));
    applyTextLayout(item, *label);
    // Text has its own painter; the editable items get one only if create() returns it. A label
    // may therefore have no painter, which is why colorChanged tests for one.
    if (auto *text = qobject_cast<QQuickText *>(item))
        label->setPainter(std::make_shared<QuickTextPainter>(text));
    else if (std::shared_ptr<QuickTextEditingPainter> editing = QuickTextEditingPainter::create(item))
        label->setPainter(std::move(editing));
    base->addChild(label, 0, labelTag);

    applyItemPropertiesToNode(object, base.get());
    applyTransformOriginToNode(object, base.get());

    wrapper.connectItemSignals(object, this);
    connectTextSignals(item);
    insertNodeWithObjectAsKey(object, base);
    connectOpacityChangedSignals(item);
    // Looks up the base node and the label through the item, so it has to follow
    // insertNodeWithObjectAsKey.
    updateOpacityFromItem(object);
    return base;
}

void EngineTextManager::applyTextLayout(const QQuickItem *item, engine::Label &label)
{
    label.setWordWrap(item->property("wrapMode").toInt() != QTextOption::NoWrap);
    label.setElideMode(elideModeOf(item));
}

void EngineTextManager::connectTextSignals(QQuickItem *item)
{
    const ItemSignalRelay relay(item, this);
    relay.connectSignal("textChanged(QString)", [this, item] { textChanged(item, item->property("text").toString()); });
    // A new family or weight at the same size makes updateTextItem return early; the "font" entry
    // in the list below still invalidates the label then.
    relay.connectSignal("fontChanged(QFont)", [this, item] { fontChanged(item); });
    relay.connectSignal("colorChanged()", [this, item] { colorChanged(item); });
    // "truncated" belongs here because elideModeOf depends on it: the elide mode reaches the label
    // only once the item has really shortened its text.
    for (const char *property : {"wrapMode", "elide", "truncated"})
        relay.connectNotifySignal(property, [this, item] { textLayoutChanged(item); });
    // What Qt Quick lays out and paints: any of these changes the picture.
    for (const char *property : {"contentWidth", "contentHeight", "lineCount", "style", "styleColor",
                                 "linkColor", "textFormat", "effectiveHorizontalAlignment", "verticalAlignment",
                                 "lineHeight", "lineHeightMode", "maximumLineCount", "padding", "topPadding",
                                 "leftPadding", "font", "displayText", "selectionStart", "selectionEnd",
                                 "selectionColor", "selectedTextColor", "cursorVisible", "cursorRectangle"})
        relay.connectNotifySignal(property, [this, item] { pictureChanged(item); });
}

void EngineTextManager::pictureChanged(QQuickItem *item)
{
    if (const engine::LabelPtr label = labelFor(item))
        label->invalidate();
}

void EngineTextManager::textLayoutChanged(QQuickItem *item)
{
    if (const engine::LabelPtr label = labelFor(item))
        applyTextLayout(item, *label);
}

// Null if the item has no base node or the tagged child is no label; the change handlers then do
// nothing.
engine::LabelPtr EngineTextManager::labelFor(QObject *item) const
{
    const engine::NodePtr base = getNodeFromObject(item);
    if (!base)
        return {};
    return std::dynamic_pointer_cast<engine::Label>(base->childByTag(labelTag));
}

// Has no early return for equal measurements, unlike updateTextItem: new text often leaves the
// size, font and scale as they were.
void EngineTextManager::textChanged(QQuickItem *item, const QString &text)
{
    const engine::LabelPtr label = labelFor(item);
    if (!label)
        return;
    const qreal factor = EngineWrapper::getSceneContentScaleFactorForItem(item);
    if (factor <= 0)
        return;
    label->setFontSize(fontPixelSize(item));
    label->setRenderScale(factor);
    label->setDimensions(dimensionsFor(item));
    label->setString(text);
}

void EngineTextManager::fontChanged(QQuickItem *item)
{
    updateTextItem(item);
}

void EngineTextManager::itemSizeChanged(QQuickItem *item)
{
    updateTextItem(item);
}

void EngineTextManager::updateTextItem(QQuickItem *item)
{
    const engine::LabelPtr label = labelFor(item);
    if (!label)
        return;
    const qreal factor = EngineWrapper::getSceneContentScaleFactorForItem(item);
    if (factor <= 0)
        return;
    const qreal fontSize = fontPixelSize(item);
    const QSizeF dimensions = dimensionsFor(item);
    // Skips needless rendering. Going from scale 1 to 2 keeps the dimensions but doubles the
    // factor, so the label is updated; a width going from 100.2 to 100.7 at the same height
    // compares equal, both being cut to 100.
    if (label->dimensions() == dimensions && label->fontSize() == fontSize && label->renderScale() == factor)
        return;
    label->setFontSize(fontSize);
    label->setDimensions(dimensions);
    label->setRenderScale(factor);
    // The base node cannot be null here, since labelFor found the label below it.
    applyItemPropertiesToNode(item, getNodeFromObject(item).get());
    label->setString(item->property("text").toString());
    updateOpacityFromItem(item);
}

void EngineTextManager::colorChanged(QQuickItem *item)
{
    if (const engine::LabelPtr label = labelFor(item)) {
        const QColor color = item->property("color").value<QColor>();
        label->setColor(color3B(color));
        label->setColorAlpha(uint8_t(color.alpha()));
        // A painter that paints in colour has the old colour in its picture, so tinting the label
        // is not enough and it must be painted again.
        if (label->painter() && label->painter()->paintsInColour())
            label->invalidate();
        // Follows setColorAlpha, the same order as at creation.
        updateOpacityFromItem(item);
    }
}

void EngineTextManager::itemPositionChanged(MirroredItem &mirrored)
{
    // Placed at once, not through the wrapper's queue of modified items. The label hangs below the
    // base node and moves along without being rendered again.
    if (const engine::NodePtr base = getNodeFromObject(mirrored.item()))
        base->setPosition(enginePositionForItem(mirrored.item()));
}

void EngineTextManager::itemOpacityChanged(QQuickItem *item)
{
    updateOpacityFromItem(item);
}

void EngineTextManager::updateOpacityFromItem(QObject *item)
{
    applyEffectiveOpacity(qobject_cast<QQuickItem *>(item), getNodeFromObject(item).get(), labelFor(item).get());
}
