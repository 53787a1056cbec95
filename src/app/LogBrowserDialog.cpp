/*
 * Collects log messages in a text view that the user can clear or save to a file. Each message is
 * appended with a prefix for its severity, and saving writes whatever the view holds at that
 * moment, so cleared messages are gone from the file as well. Closing asks for confirmation and,
 * once confirmed, also ends the routing of log messages.
 */
#include "app/LogBrowserDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>

LogBrowserDialog::LogBrowserDialog(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    layout->addWidget(m_browser);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    // The stretch takes up the spare width and keeps both buttons at the right edge.
    buttons->addStretch(10);

    m_clearButton = new QPushButton(this);
    m_clearButton->setText(QStringLiteral("clear"));
    buttons->addWidget(m_clearButton);
    connect(m_clearButton, &QPushButton::clicked, m_browser, &QTextBrowser::clear);

    m_saveButton = new QPushButton(this);
    m_saveButton->setText(QStringLiteral("save output"));
    buttons->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &LogBrowserDialog::save);

    resize(800, 600);
}

QString LogBrowserDialog::text() const
{
    return m_browser->toPlainText();
}

void LogBrowserDialog::outputMessage(QtMsgType type, const QString &msg)
{
    // Debug and info messages stay unmarked, while a warning "low memory" is shown as "-- WARNING:
    // low memory".
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        m_browser->append(msg);
        break;
    case QtWarningMsg:
        m_browser->append(tr("-- WARNING: %1").arg(msg));
        break;
    case QtCriticalMsg:
        m_browser->append(tr("-- CRITICAL: %1").arg(msg));
        break;
    case QtFatalMsg:
        m_browser->append(tr("-- FATAL: %1").arg(msg));
        break;
    }
}

void LogBrowserDialog::save()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Log Output"),
                                                          tr("%1/logfile.txt").arg(QDir::homePath()),
                                                          tr("Text Files (*.txt);;All Files (*)"));
    // The name is empty when the user cancels the file dialog, and then nothing is written.
    if (!fileName.isEmpty())
        saveTo(fileName);
}

bool LogBrowserDialog::saveTo(const QString &fileName)
{
    QFile file(fileName);
    // Truncate replaces an existing file's contents; Text writes line ends in the platform's form.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QMessageBox::warning(this, tr("Error"),
                             tr("<nobr>File '%1'<br/>cannot be opened for writing.<br/><br/>"
                                "The log output could <b>not</b> be saved!</nobr>")
                                 .arg(fileName),
                             QMessageBox::Ok);
        return false;
    }
    QTextStream stream(&file);
    // The stream is destroyed before the file, so its buffered text is flushed while the file is
    // still open.
    stream << m_browser->toPlainText();
    return true;
}

void LogBrowserDialog::closeEvent(QCloseEvent *event)
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Close Log Browser?"), tr("Do you really want to close the log browser?"),
                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // Restores Qt's default handler, so later messages go to the standard output again.
        // Answering No leaves both the window and the routing as they were.
        qInstallMessageHandler(nullptr);
        event->accept();
    } else {
        event->ignore();
    }
}

// Applies to every key that reaches the dialog, not just Escape. QDialog's own handling, including
// Enter pressing a default button, is skipped because the base class is not called.
void LogBrowserDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would otherwise close the dialog without the confirmation.
    event->ignore();
}
