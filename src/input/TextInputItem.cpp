/*
 * Keeps the item's text, font, colours and size in step with an engine text field. Setters store
 * their value and push it through updateTextData(), which does nothing until setup() has made the
 * field. Edits come back through the delegate's signals to setText(), which stops when the text is
 * already known. m_keyboardOpen tells an input ended by the user from one ended by
 * closeSoftwareInputPanel(), and m_internalResize tells the item's own resizing from one asked for
 * outside.
 */
#include "TextInputItem.h"

#include "TextFieldDelegateQObject.h"

#include "bridge/EngineWrapper.h"

#include <QFontInfo>
#include <QUrl>
#include <QtDebug>

namespace {

bool isFontFile(const QString &name)
{
    return name.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive);
}

// Alpha is dropped; the field's transparency is set in itemOpacityChanged() instead.
engine::Color3B color3B(const QColor &color)
{
    return {uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue())};
}

} // namespace

TextInputItem::TextInputItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
}

TextInputItem::~TextInputItem()
{
    if (!m_textField)
        return;
    // The delegate goes first, so that detaching does not signal back into an item that is being
    // destroyed.
    m_textField->setDelegate(nullptr);
    m_textField->detachWithIME();
}

void TextInputItem::setup()
{
    if (!getEngineNode()) {
        qWarning("TextInputItem: The node of this item was not available. The function createBaseNodeAndAddToParent() "
                 "may not be called before.");
        return;
    }
    createBaseNodeAndAddToParent();
    connectOpacityChangedSignals();
    m_contentScale = EngineWrapper::getSceneContentScaleFactorForItem(this);
    // updateTextData() and resizeToText() divide by the scale, so it must not be zero.
    if (m_contentScale <= 0)
        m_contentScale = 1;

    m_textField = engine::TextFieldTTF::create(m_placeholderText, engineFontName(), scaledFontSize());
    m_textField->setAnchorPoint(QPointF(0, 1));
    m_delegate = new TextFieldDelegateQObject(false, this);
    connect(m_delegate, &TextFieldDelegateQObject::textInputStarted, this, &TextInputItem::itemTextInputStarted);
    connect(m_delegate, &TextFieldDelegateQObject::textInputFinished, this, &TextInputItem::itemTextInputFinished);
    connect(m_delegate, &TextFieldDelegateQObject::insertText, this, &TextInputItem::itemInsertText);
    connect(m_delegate, &TextFieldDelegateQObject::deleteText, this, &TextInputItem::itemDeleteText);
    connect(m_delegate, &TextFieldDelegateQObject::updateText, this, &TextInputItem::itemUpdateText);
    m_textField->setDelegate(m_delegate);
    getEngineNode()->addChild(m_textField);

    connect(this, &QQuickItem::widthChanged, this, &TextInputItem::itemSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &TextInputItem::itemSizeChanged);
    // Taken before updateTextData() resizes the item to its text.
    m_minimumSize = size();
    updateTextData();
}

// A font file is named by its path; a family in bold is the family's bold face.
QString TextInputItem::engineFontName() const
{
    const QString family = m_font.family();
    if (isFontFile(family))
        return EngineWrapper::getPlatformUrlString(QUrl(family));
    // Any weight above Normal counts as bold, Medium included.
    if (m_font.weight() > QFont::Normal)
        return family + QLatin1String("-Bold");
    return family;
}

// A font set in points has a pixelSize() of -1, so QFontInfo supplies the size then. At a content
// scale of 2, 20 pixels become 40 here, and updateTextData() scales the field by 0.5 to make up
// for it.
qreal TextInputItem::scaledFontSize() const
{
    const int pixelSize = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontInfo(m_font).pixelSize();
    return pixelSize * m_contentScale;
}

void TextInputItem::updateTextData()
{
    if (!m_textField)
        return;
    m_textField->setPlaceholderColor(color3B(m_placeholderColor));
    m_textField->setTextColor(color3B(m_color));
    m_textField->setFontSize(scaledFontSize());
    m_textField->setText(m_text);
    m_textField->setScale(1 / m_contentScale);
    resizeToText();
    itemOpacityChanged();
}

// A size set on the item is a minimum in each direction: a field given only a width is still a line high.
void TextInputItem::resizeToText()
{
    const QSizeF content = m_textField->contentSize() / m_contentScale;
    // setSize() reaches itemSizeChanged() through the width and height signals. Without the flag,
    // a width of 160 for a long text would become the minimum, and the item could not shrink back
    // to 100 afterwards.
    m_internalResize = true;
    setSize(content.expandedTo(m_minimumSize));
    m_internalResize = false;
}

void TextInputItem::itemSizeChanged()
{
    if (m_internalResize || !m_textField)
        return;
    m_minimumSize = size();
    if (scaledFontSize() != m_textField->fontSize())
        m_textField->setFontSize(scaledFontSize());
    updateTextData();
}

// The field carries the opacity of the item and its ancestors; a nearly transparent item is hidden.
void TextInputItem::itemOpacityChanged()
{
    const engine::NodePtr node = getEngineNode();
    if (!node || !m_textField)
        return;
    qreal opacity = 1;
    for (const QQuickItem *item = this; item; item = item->parentItem())
        opacity *= item->opacity();
    m_textField->setOpacity(uint8_t(opacity * 255));
    // An item that is opaque enough but not visible matches neither case, so its node is not shown
    // by an opacity change.
    if (opacity <= 0.01)
        node->setVisible(false);
    else if (isVisible())
        node->setVisible(true);
}

void TextInputItem::openSoftwareInputPanel()
{
    // Reopening ends the running input first, without accepted().
    if (m_keyboardOpen)
        closeSoftwareInputPanel();
    if (!m_textField)
        return;
    m_keyboardOpen = true;
    m_textField->attachWithIME();
}

void TextInputItem::closeSoftwareInputPanel()
{
    if (!m_keyboardOpen)
        return;
    // Cleared before detaching, because itemTextInputFinished() reads it to decide whether to emit
    // accepted().
    m_keyboardOpen = false;
    if (m_textField)
        m_textField->detachWithIME();
}

void TextInputItem::itemTextInputStarted()
{
    setText(m_textField->text());
}

void TextInputItem::itemTextInputFinished(bool, const QString &enteredText)
{
    setText(enteredText);
    // Still open: the user ended the input (Enter), not closeSoftwareInputPanel().
    if (!m_keyboardOpen)
        return;
    // Cleared before the signal, so that a handler of accepted() can open the input again and the
    // flag it sets stays.
    m_keyboardOpen = false;
    Q_EMIT accepted();
}

void TextInputItem::itemInsertText(const QString &, int) {}

void TextInputItem::itemDeleteText(const QString &, int) {}

void TextInputItem::itemUpdateText(const QString &enteredText)
{
    setText(enteredText);
}

void TextInputItem::setText(const QString &text)
{
    if (m_text == text)
        return;
    // Stored before updateTextData() copies it into the field. A later draw may report the same
    // text back, and the comparison above ends that round trip.
    m_text = text;
    updateTextData();
    Q_EMIT textChanged();
}

void TextInputItem::setPlaceholderText(const QString &text)
{
    if (m_placeholderText == text)
        return;
    m_placeholderText = text;
    if (m_textField)
        m_textField->setPlaceholder(text);
    updateTextData();
    Q_EMIT placeholderTextChanged();
}

void TextInputItem::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    if (m_textField)
        m_textField->setFontName(engineFontName());
    updateTextData();
    Q_EMIT fontChanged();
}

void TextInputItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    updateTextData();
    Q_EMIT colorChanged();
}

void TextInputItem::setPlaceholderColor(const QColor &color)
{
    if (m_placeholderColor == color)
        return;
    m_placeholderColor = color;
    updateTextData();
    Q_EMIT placeholderColorChanged();
}
