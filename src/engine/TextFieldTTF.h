#pragma once

#include "ColorLayer.h"
#include "Label.h"

namespace engine {

class TextFieldDelegate;
class TextFieldTTF;
using TextFieldTTFPtr = std::shared_ptr<TextFieldTTF>;

// A one-line text field the input method edits: it shows its text, or its placeholder while the text
// is empty, each in its own colour, and a caret after the text while it is attached. Only appending
// and deleting the last character are possible. The delegate, when set, is told of every step and may
// take over an edit.
class TextFieldTTF : public Label
{
public:
    static TextFieldTTFPtr create(const QString &placeholder, const QString &fontName, qreal fontSize);
    TextFieldTTF(const QString &placeholder, const QString &fontName, qreal fontSize);
    ~TextFieldTTF() override;

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    Color3B textColor() const { return m_textColor; }
    void setTextColor(Color3B color);
    Color3B placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(Color3B color);

    // The delegate is not owned; it must clear itself (setDelegate(nullptr)) before it goes.
    TextFieldDelegate *delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate *delegate) { m_delegate = delegate; }

    // Takes the input method from any other field; false when this one already has it.
    bool attachWithIME();
    // False when the field was not attached.
    bool detachWithIME();
    bool isAttachedWithIME() const;

    // What the input method does to the field.
    void insertText(const QString &text);
    void deleteBackward();

    // The caret, shown while attached (inspection).
    const ColorLayerPtr &caret() const { return m_caret; }

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    void showTextOrPlaceholder();
    void placeCaret();

    QString m_text;
    QString m_placeholder;
    Color3B m_textColor;
    Color3B m_placeholderColor{127, 127, 127};
    TextFieldDelegate *m_delegate = nullptr;
    ColorLayerPtr m_caret;
};

} // namespace engine
