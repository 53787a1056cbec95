#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QTextBrowser;
class QPushButton;

// A window listing the application's log messages, with clearing and saving to a text file.
class LogBrowserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LogBrowserDialog(QWidget *parent = nullptr);

    QString text() const;
    // Writes what the browser shows; false (with a warning box) if the file cannot be written.
    bool saveTo(const QString &fileName);

public Q_SLOTS:
    void outputMessage(QtMsgType type, const QString &msg);

protected Q_SLOTS:
    void save();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextBrowser *m_browser = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};
