#pragma once

#include "engine/TextFieldDelegate.h"

#include <QObject>
#include <QString>

// Turns an engine text field's calls into signals. It leaves every edit to the field itself and reports
// the field's text when it is drawn with a text different from the one reported last.
class TextFieldDelegateQObject : public QObject, public engine::TextFieldDelegate
{
    Q_OBJECT

public:
    // `removeOnDetach`: the field leaves its parent node when the input method lets it go.
    explicit TextFieldDelegateQObject(bool removeOnDetach, QObject *parent = nullptr);

    void onTextFieldAttachWithIME(engine::TextFieldTTF &field) override;
    void onTextFieldDetachWithIME(engine::TextFieldTTF &field) override;
    bool onTextFieldInsertText(engine::TextFieldTTF &field, const QString &text, int length) override;
    bool onTextFieldDeleteBackward(engine::TextFieldTTF &field, const QString &deleted, int length) override;
    void onDraw(engine::TextFieldTTF &field) override;

Q_SIGNALS:
    void textInputStarted();
    void textInputFinished(bool ok, const QString &enteredText);
    void insertText(const QString &text, int length);
    void deleteText(const QString &delText, int length);
    void updateText(const QString &enteredText);

private:
    QString m_reportedText;
    bool m_removeOnDetach;
};
