#pragma once

#include "bridge/EngineNodeItem.h"
#include "engine/TextFieldTTF.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

class TextFieldDelegateQObject;

// A one-line text input that the engine draws and the platform's input method edits (the software
// keyboard on a phone, the keyboard on a desktop): it shows its text, or the placeholder while the text
// is empty. Typing reaches `text` when the field is next drawn; Enter or Return ends the input with
// accepted(). The item is as large as its text, or as large as the size set on it when that is larger.
class TextInputItem : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor placeholderColor READ placeholderColor WRITE setPlaceholderColor NOTIFY placeholderColorChanged)

public:
    explicit TextInputItem(QQuickItem *parent = nullptr);
    ~TextInputItem() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString placeholderText() const { return m_placeholderText; }
    void setPlaceholderText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);

    Q_INVOKABLE void openSoftwareInputPanel();
    Q_INVOKABLE void closeSoftwareInputPanel();

    // The engine's field, once set up (inspection).
    engine::TextFieldTTF *textField() const { return m_textField.get(); }

Q_SIGNALS:
    void textChanged();
    void placeholderTextChanged();
    void fontChanged();
    void colorChanged();
    void placeholderColorChanged();
    void accepted();

protected Q_SLOTS:
    void setup() override;

private Q_SLOTS:
    void itemSizeChanged();
    void itemOpacityChanged();
    void itemTextInputStarted();
    void itemTextInputFinished(bool ok, const QString &enteredText);
    void itemInsertText(const QString &text, int length);
    void itemDeleteText(const QString &text, int length);
    void itemUpdateText(const QString &enteredText);

private:
    void updateTextData();
    qreal scaledFontSize() const;
    QString engineFontName() const;
    void resizeToText();

    QString m_text;
    QString m_placeholderText;
    QFont m_font;
    QColor m_color{255, 255, 255, 255};
    QColor m_placeholderColor{127, 127, 127, 127};
    bool m_keyboardOpen = false;
    engine::TextFieldTTFPtr m_textField;
    TextFieldDelegateQObject *m_delegate = nullptr; // child
    QSizeF m_minimumSize;
    bool m_internalResize = false;
    qreal m_contentScale = 1;
};
