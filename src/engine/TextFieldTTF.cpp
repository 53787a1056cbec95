/*
 * Shows an editable line of text as a label, or a placeholder while the text is empty, with a thin
 * colour layer as caret. Changes to text, placeholder or colours go through
 * showTextOrPlaceholder(), which also moves the caret. The director's input method records which
 * field is attached; attaching and detaching show and hide the caret and then tell the delegate,
 * if there is one.
 */
#include "TextFieldTTF.h"

#include "Director.h"
#include "TextFieldDelegate.h"

#include <algorithm>

namespace engine {

TextFieldTTFPtr TextFieldTTF::create(const QString &placeholder, const QString &fontName, qreal fontSize)
{
    return std::make_shared<TextFieldTTF>(placeholder, fontName, fontSize);
}

TextFieldTTF::TextFieldTTF(const QString &placeholder, const QString &fontName, qreal fontSize)
    : Label(placeholder, QSizeF(), TextAlignment::Left, fontName, fontSize)
    , m_placeholder(placeholder)
    , m_caret(ColorLayer::create(Color4B{255, 255, 255, 255}, QSizeF()))
{
    // Hidden until attachWithIME(). The caret has to exist before showTextOrPlaceholder(), which
    // colours and places it.
    m_caret->setVisible(false);
    addChild(m_caret);
    showTextOrPlaceholder();
}

TextFieldTTF::~TextFieldTTF()
{
    // Uses the existing director only, so that destroying a field late does not ask for a new one.
    if (Director *director = Director::existingInstance())
        director->inputMethod().release(this);
}

void TextFieldTTF::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    showTextOrPlaceholder();
}

void TextFieldTTF::setPlaceholder(const QString &placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    showTextOrPlaceholder();
}

void TextFieldTTF::setTextColor(Color3B color)
{
    m_textColor = color;
    showTextOrPlaceholder();
}

void TextFieldTTF::setPlaceholderColor(Color3B color)
{
    m_placeholderColor = color;
    showTextOrPlaceholder();
}

void TextFieldTTF::showTextOrPlaceholder()
{
    const bool empty = m_text.isEmpty();
    setString(empty ? m_placeholder : m_text);
    setColor(empty ? m_placeholderColor : m_textColor);
    m_caret->setColor(m_textColor);
    // Comes after setString(), since the caret's place and height are taken from the label's
    // content size.
    placeCaret();
}

// After the text, or at the start while the placeholder shows; a line high.
void TextFieldTTF::placeCaret()
{
    const QSizeF size = contentSize();
    // A twelfth of the font size, but at least 1: size 24 gives 2, size 10 gives 1.
    const qreal width = std::max<qreal>(1, fontSize() / 12);
    m_caret->setContentSize(QSizeF(width, size.height()));
    m_caret->setPosition(QPointF(m_text.isEmpty() ? 0 : size.width(), 0));
}

bool TextFieldTTF::isAttachedWithIME() const
{
    const Director *director = Director::existingInstance();
    return director && director->inputMethod().attachedField() == this;
}

bool TextFieldTTF::attachWithIME()
{
    InputMethod &inputMethod = Director::instance().inputMethod();
    TextFieldTTF *previous = inputMethod.attachedField();
    if (previous == this)
        return false;
    // The previous field is detached while it is still the attached one; after attach(this) its
    // detachWithIME() would return early, leaving its caret visible and its delegate untold.
    if (previous)
        previous->detachWithIME();
    inputMethod.attach(this);
    m_caret->setVisible(true);
    if (m_delegate)
        m_delegate->onTextFieldAttachWithIME(*this);
    return true;
}

bool TextFieldTTF::detachWithIME()
{
    if (!isAttachedWithIME())
        return false;
    Director::instance().inputMethod().release(this);
    m_caret->setVisible(false);
    if (m_delegate)
        m_delegate->onTextFieldDetachWithIME(*this);
    return true;
}

void TextFieldTTF::insertText(const QString &text)
{
    // One line: a line break ends the input instead of entering the text.
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    // For "ab\ncd" only "ab" is inserted, then the field detaches and "cd" is dropped. A lone line
    // break detaches without asking the delegate to insert anything.
    const QString inserted = lineBreak < 0 ? text : text.left(lineBreak);
    if (!inserted.isEmpty() && !(m_delegate && m_delegate->onTextFieldInsertText(*this, inserted, int(inserted.size()))))
        setText(m_text + inserted);
    if (lineBreak >= 0)
        detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    if (m_text.isEmpty())
        return;
    // A surrogate pair is one character to the user.
    const int length = m_text.size() > 1 && m_text.back().isLowSurrogate() ? 2 : 1;
    // The delegate sees the characters while they are still in the text; if it returns true,
    // nothing is removed here.
    const QString deleted = m_text.right(length);
    if (m_delegate && m_delegate->onTextFieldDeleteBackward(*this, deleted, length))
        return;
    setText(m_text.left(m_text.size() - length));
}

void TextFieldTTF::draw(Renderer &renderer, const DrawState &state)
{
    if (m_delegate)
        m_delegate->onDraw(*this);
    Label::draw(renderer, state);
}

} // namespace engine
